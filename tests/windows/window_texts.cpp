// Prints the texts of the visible controls of the top-level window with the caption given, one a line in
// UTF-8, as Windows gives them to a screen reader: the words of a dialog that another program shows, such
// as the installer's, whose controls are no windows of the X server. Fails if there is no such window.
#include <cstdio>
#include <iterator>
#include <string>

#include <windows.h>

namespace {

void printText(HWND control) {
    wchar_t text[1024];
    DWORD_PTR length = 0;
    // The window belongs to another program, which gets the question as a message.
    if (!SendMessageTimeoutW(control, WM_GETTEXT, std::size(text), reinterpret_cast<LPARAM>(text), SMTO_BLOCK,
                             5000, &length) ||
        length == 0)
        return;
    std::string utf8(WideCharToMultiByte(CP_UTF8, 0, text, int(length), nullptr, 0, nullptr, nullptr), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, int(length), utf8.data(), int(utf8.size()), nullptr, nullptr);
    std::printf("%s\n", utf8.c_str());
}

BOOL CALLBACK printIfVisible(HWND control, LPARAM) {
    if (IsWindowVisible(control))
        printText(control);
    return TRUE;
}

} // namespace

int wmain(int argc, wchar_t* argv[]) {
    if (argc != 2)
        return 2;
    const HWND window = FindWindowW(nullptr, argv[1]);
    if (!window || !IsWindowVisible(window))
        return 1;
    EnumChildWindows(window, printIfVisible, 0);
    return 0;
}
