#pragma once
#include <memory>
#include <string>
#include <string_view>

namespace Tarnwick {

class PlayerData;

// The save file's bytes: the player record as an MS-NRBF object graph, laid out as .NET's binary
// formatter lays out the same classes, so that either side reads the other's files.
class SaveFormat {
public:
    // The name of the game's library in the stream.
    static constexpr const char* kLibrary = "Tarnwick, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null";

    static std::string Write(const PlayerData& data);
    // The same bytes into `out`, replacing what it held. Its memory is written over as it stands,
    // so a caller that saves again and again into one buffer touches no fresh pages.
    static void Write(const PlayerData& data, std::string& out);
    // Reads untrusted bytes. Only the known record classes are built; a root of another class, a
    // value of the wrong kind or any fault of the stream gives none and a reason. Maps missing in
    // the file stay missing (FixData fills them in).
    static std::shared_ptr<PlayerData> Read(std::string_view bytes, std::string& error);
    // The quick way Read takes first: straight from the bytes into the record, for a stream laid
    // out as the writers lay out a save; none for any other stream (even a sound one).
    static std::shared_ptr<PlayerData> ReadUsualLayout(std::string_view bytes);
    // The same reading, always through the whole parsed stream graph (the way Read takes for a
    // stream laid out otherwise than the writers lay out a save); tests and the fuzzer compare.
    static std::shared_ptr<PlayerData> ReadThroughGraph(std::string_view bytes, std::string& error);
};

}  // namespace Tarnwick
