// SPDX-License-Identifier: MIT
// The address space that the test process has mapped, for tests that lower its limit.
#pragma once

#include <cstddef>
#include <cstdio>
#include <unistd.h>

// The address space the process has mapped, in bytes (VmSize).
inline std::size_t MappedBytes() {
    unsigned long pages = 0;
    FILE* statm = std::fopen("/proc/self/statm", "r");
    if (statm) {
        if (std::fscanf(statm, "%lu", &pages) != 1) {
            pages = 0;
        }
        std::fclose(statm);
    }
    return static_cast<std::size_t>(pages) * static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
}
