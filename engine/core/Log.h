#pragma once
#include <functional>
#include <string>

namespace Tarnwick {

// Debug log: stderr by default; tests install a sink to capture lines.
class Log {
public:
    using Sink = std::function<void(const std::string& line)>;
    static void Info(const std::string& line);
    static void Error(const std::string& line);
    // Replaces the output; returns the previous sink. An empty sink restores stderr.
    static Sink SetSink(Sink sink);
    static void SetVerbose(bool verbose);
    static bool Verbose();
};

}  // namespace Tarnwick
