#pragma once
#include "engine/content/Fields.h"
#include "engine/core/Component.h"
#include "guide/DataTable.h"

namespace Tarnwick {

// Hands the guide viewer the text table.
class ExcelReader : public Component {
public:
    static void Describe(Fields<ExcelReader>&) {}
    const DataTable::Map& GetAllData() const { return DataTable::GetAll(); }
};

}  // namespace Tarnwick
