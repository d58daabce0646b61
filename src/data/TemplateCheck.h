#pragma once
#include <initializer_list>
#include <string>

#include "engine/content/Fields.h"

namespace Tarnwick {

class Template;

// Checks of the templates that definitions name, run once every asset is read.
class TemplateCheck {
public:
    // Reports (without failing the definition) each of `components` that the template's root
    // object lacks. `field` and `line` say where the definition names the template.
    static void RequireRootComponents(const Template* tmpl, std::initializer_list<const char*> components,
                                      const std::string& field, int line, ReadContext& ctx);
    // Reports a root `component` whose settings do not give `setting`.
    static void RequireRootSetting(const Template* tmpl, const char* component, const char* setting,
                                   const std::string& field, int line, ReadContext& ctx);
};

}  // namespace Tarnwick
