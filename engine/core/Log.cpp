/*
 * Sends both log levels through one replaceable sink, or to stderr when none is set.
 */
#include "engine/core/Log.h"

#include <cstdio>

namespace Tarnwick {
namespace {
Log::Sink& CurrentSink() {
    // Built on first use, so logging during static initialisation finds a constructed sink.
    static Log::Sink sink;
    return sink;
}
bool g_verbose = false;

void Write(const std::string& line) {
    if (auto& sink = CurrentSink()) {
        sink(line);
    } else {
        std::fprintf(stderr, "%s\n", line.c_str());
    }
}
}  // namespace

void Log::Info(const std::string& line) {
    Write(line);
}
void Log::Error(const std::string& line) {
    Write(line);
}

Log::Sink Log::SetSink(Sink sink) {
    Sink old = std::move(CurrentSink());
    // Assigning also overwrites the moved-from sink.
    CurrentSink() = std::move(sink);
    return old;
}

void Log::SetVerbose(bool verbose) {
    g_verbose = verbose;
}
bool Log::Verbose() {
    return g_verbose;
}

}  // namespace Tarnwick
