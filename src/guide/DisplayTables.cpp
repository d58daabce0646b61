#include "guide/DisplayTables.h"

#include "engine/core/Log.h"
#include "guide/DataTable.h"

namespace Tarnwick {

void DisplayTables::SelfCheck() {
    // The record at index 0 must exist: an empty table ends the listing here.
    if (!DataTable::GetByIndex(0)) return;
    DataTable::GetByKey("test 12");
    Log::Info(" < ---DataTable Dictionary --->");
    for (auto& [key, info] : DataTable::GetAll()) Log::Info("Key = " + key + ", ");
    Log::Info(" < ---DataTable Dictionary Index --->");
    Log::Info("");
    Log::Info(" < ---DataTable Dictionary Key --->");
    Log::Info("");
    Log::Info(" < ---DataTable List --->");
    for (size_t i = 0; i < DataTable::GetAllList().size(); ++i) Log::Info("");
}

}  // namespace Tarnwick
