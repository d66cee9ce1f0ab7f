#pragma once

#include <windows.h>

// Wine's ntdll has an entry point of its own, which Windows' lacks.
inline bool runsUnderWine() {
    return GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr;
}
