#pragma once

#include <QString>
#include <cstdio>
#include <cstdlib>

namespace kzr::fuzz {

// A promise of the code under test that an input broke: say which and stop, so that libFuzzer
// keeps the input as a crash.
inline void require(bool holds, const char *promise, const QString &detail = {})
{
    if (holds)
        return;
    std::fprintf(stderr, "broken promise: %s\n%s\n", promise, qPrintable(detail));
    std::abort();
}

} // namespace kzr::fuzz
