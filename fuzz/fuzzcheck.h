#pragma once

#include <cstdio>
#include <cstdlib>

// Stops the fuzzer with a finding when a property of a reader does not hold.
// libFuzzer keeps the input that caused it.
#define fuzzCheck(condition)                                                         \
    do {                                                                             \
        if (!(condition)) {                                                          \
            std::fprintf(stderr, "property failed: %s (%s:%d)\n", #condition,        \
                         __FILE__, __LINE__);                                        \
            std::abort();                                                            \
        }                                                                            \
    } while (false)
