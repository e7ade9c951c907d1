#pragma once

#include <cstdlib>

// Aborts when a result breaks a promise, so that libFuzzer stops and keeps
// the input that broke it.
inline void Check(bool condition)
{
    if (!condition)
        std::abort();
}
