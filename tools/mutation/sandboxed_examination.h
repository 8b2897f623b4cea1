#pragma once
// One workbook examined by the real engine and worker in a forked child with a CPU
// time and an address-space limit, so a hang, a blow-up or a crash is an answer
// instead of the end of the run.
#include <string>

namespace mutation {

struct Limits {
    int cpuSeconds = 10;
    int wallSeconds = 30;
    long memoryMiB = 1024;
};

struct Examined {
    enum class Kind { Found, Reported, Quiet, Crash, Timeout, OverMemory };
    Kind kind = Kind::Quiet;
    std::string detail;  // the problems or unreadable parts, or the signal
};

Examined examineForked(const std::string& path, const std::string& keyword, const Limits& limits);
const char* kindName(Examined::Kind kind);

}  // namespace mutation
