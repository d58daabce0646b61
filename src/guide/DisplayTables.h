#pragma once
#include "engine/content/Fields.h"
#include "engine/core/Component.h"
#include "engine/core/MathUtil.h"

namespace Tarnwick {

// The guide table's debug listing: at start it writes the table's keys to the debug log.
class DisplayTables : public Component {
public:
    static void Describe(Fields<DisplayTables>& f) {
        f.Field("canShowData", &DisplayTables::canShowData).Method("Init", &DisplayTables::Init);
    }

    Vec2 m_scrollPosSheet{0.f}, m_scrollPosTable{0.f};
    Vec4 m_rectSheet{0.f, 35.f, 980.f, 80.f};    // x, y, width, height
    Vec4 m_rectTable{0.f, 120.f, 980.f, 500.f};
    bool canShowData = false;

    void Init() { canShowData = false; }
    // The log lines of the listing; stops at the first lookup when the table is empty.
    static void SelfCheck();

protected:
    void Start() override { SelfCheck(); }
};

}  // namespace Tarnwick
