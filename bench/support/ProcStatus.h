#pragma once
// The process's own memory figures, from /proc/self (Linux).
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

namespace ProcStatus {

// A "<field>: <n> kB" line of /proc/self/status, in kB (0 when missing).
inline int64_t StatusKB(const char* field) {
    std::ifstream in("/proc/self/status");
    std::string line;
    const std::string key = std::string(field) + ":";
    while (std::getline(in, line))
        if (line.compare(0, key.size(), key) == 0)
            return std::atoll(line.c_str() + key.size());
    return 0;
}

// Resets the peak resident size to the present one.
inline void ResetPeak() {
    std::ofstream("/proc/self/clear_refs") << "5";
}

} // namespace ProcStatus
