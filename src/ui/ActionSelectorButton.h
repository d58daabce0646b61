#pragma once
#include "engine/content/Fields.h"
#include "engine/core/Component.h"
#include "engine/core/Hook.h"
#include "engine/ui/Text.h"

namespace Tarnwick {

class SAction;

// One button of an action menu: shows an action's title and hands the action on when pressed.
class ActionSelectorButton : public Component {
public:
    static void Describe(Fields<ActionSelectorButton>& f) { f.Field("title", &ActionSelectorButton::title); }

    Ref<Text> title;
    Hook<const SAction*> onClick;
    const SAction* action = nullptr;

    void SetButton(const SAction* a);
    void Hide();
    const SAction* GetAction() const { return action; }
    void OnClick();

protected:
    void OnCreate() override;
};

}  // namespace Tarnwick
