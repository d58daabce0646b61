// tarnwick-save: look into and repair save files.
//   tarnwick-save dump FILE            print the save as JSON
//   tarnwick-save pack FILE.json OUT   write a save from that JSON
#include <cstdio>
#include <iostream>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/platform/Platform.h"
#include "state/PlayerData.h"
#include "state/SaveFormat.h"
#include "state/SaveJson.h"

using namespace Tarnwick;

namespace {

// Returns 1 so that main can hand it straight back as the exit status; the text goes to stderr
// because stdout is kept for the JSON.
int Usage() {
    std::cerr << "usage: tarnwick-save dump FILE\n"
                 "       tarnwick-save pack FILE.json OUT.data\n"
                 "dump prints a save file (also a set-aside \".data.bad\" one) as JSON; pack writes\n"
                 "a save file from such JSON.\n";
    return 1;
}

int Dump(const std::string& file) {
    std::string bytes;
    if (!Platform::ReadFile(file, bytes)) {
        std::cerr << "tarnwick-save: cannot read " << file << "\n";
        return 1;
    }
    std::string error;
    // The bytes are moved into the reader, so nothing below may use them again.
    auto data = SaveFormat::Read(std::move(bytes), error);
    if (!data) {
        std::cerr << "tarnwick-save: " << file << ": " << error << "\n";
        return 1;
    }
    // With the default handler, dump throws on a string that is not valid UTF-8. Replacing the bad
    // bytes lets a damaged save still print, but packing that output does not bring the original
    // bytes back.
    std::cout << SaveJson::ToJson(*data).dump(2, ' ', false, nlohmann::json::error_handler_t::replace)
              << "\n";
    return 0;
}

int Pack(const std::string& file, const std::string& out) {
    std::string text;
    if (!Platform::ReadFile(file, text)) {
        std::cerr << "tarnwick-save: cannot read " << file << "\n";
        return 1;
    }
    std::string error;
    auto data = SaveJson::FromText(text, error);
    if (!data) {
        std::cerr << "tarnwick-save: " << file << ": " << error << "\n";
        return 1;
    }
    // Reached only once the JSON has been accepted, so input that fails to parse leaves an
    // existing OUT file untouched.
    if (!Platform::WriteFileAtomic(out, SaveFormat::Write(*data), &error)) {
        std::cerr << "tarnwick-save: " << error << "\n";
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::string command = argc > 1 ? argv[1] : "";
    // argc counts the program name too, so dump with one file makes 3; a missing or extra argument
    // falls through to the usage text.
    if (command == "dump" && argc == 3) return Dump(argv[2]);
    if (command == "pack" && argc == 4) return Pack(argv[2], argv[3]);
    return Usage();
}
