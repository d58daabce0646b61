#pragma once
#include <string>

#include "state/NrbfGraph.h"

namespace Tarnwick {

// Parses an MS-NRBF stream from untrusted bytes into an NrbfGraph. Every length and count is
// checked against the bytes left, nesting is limited, and every reference must name a record
// of the stream. Any fault gives false and a message with the byte offset; never more memory
// than a small multiple of the input.
class NrbfReader {
public:
    static constexpr int kMaxDepth = 64;
    static bool Parse(std::string bytes, NrbfGraph& out, std::string& error);
};

}  // namespace Tarnwick
