#pragma once

#include <windows.h>

// The moment the flushed frame is the system's, as nanoseconds since 1970 on the wall clock, which Wine
// takes from the host's, so the script that started the program can tell how long the start took from
// its own clock. Windows has no display server to wait for: GDI batches drawing calls per thread, and
// the frame is the system's once they are flushed.
inline long long frameStamp() {
    GdiFlush();
    FILETIME now {};
    GetSystemTimePreciseAsFileTime(&now);
    const unsigned long long ticks =
        (static_cast<unsigned long long>(now.dwHighDateTime) << 32) | now.dwLowDateTime;
    // FILETIME counts 100 ns from 1601; the Unix epoch is 11644473600 s later.
    return static_cast<long long>((ticks - 116444736000000000ULL) * 100ULL);
}
