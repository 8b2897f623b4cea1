#pragma once
// The system's id of the calling thread, as trace lines show it.
#include <cstdint>

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/syscall.h>
#include <unistd.h>
#endif

namespace veskaro::worker {

inline std::uint64_t CurrentThreadId() {
#ifdef _WIN32
    return GetCurrentThreadId();
#else
    return static_cast<std::uint64_t>(syscall(SYS_gettid));
#endif
}

}  // namespace veskaro::worker
