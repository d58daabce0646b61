// libFuzzer target: the save file reader on arbitrary bytes. Anything it accepts must write and
// read back to the same bytes, and repairing and printing it must hold up too. What the quick
// reading accepts, the graph reading must accept as the same record.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "state/NrbfReader.h"
#include "state/PlayerData.h"
#include "state/SaveFormat.h"
#include "state/SaveJson.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace Tarnwick;
    std::string bytes(reinterpret_cast<const char*>(data), size);
    std::string error;
    if (auto quick = SaveFormat::ReadUsualLayout(bytes)) {
        auto graph = SaveFormat::ReadThroughGraph(bytes, error);
        if (!graph || SaveFormat::Write(*graph) != SaveFormat::Write(*quick)) std::abort();
    }
    auto record = SaveFormat::Read(bytes, error);
    if (!record) {
        if (error.empty()) std::abort();  // every refusal has a reason
        return 0;
    }
    std::string written = SaveFormat::Write(*record);
    auto again = SaveFormat::Read(written, error);
    if (!again) std::abort();
    if (SaveFormat::Write(*again) != written) std::abort();
    record->FixData();
    SaveJson::ToJson(*record).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    NrbfGraph graph;
    if (!NrbfReader::Parse(written, graph, error)) std::abort();
    return 0;
}
