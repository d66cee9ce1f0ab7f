#pragma once

#include <QString>

#include <windows.h>

// A named pipe that waits for a client, kept until the end of the test.
class NamedPipe {
public:
    explicit NamedPipe(const QString& path)
        : pipe_(CreateNamedPipeW(reinterpret_cast<const wchar_t*>(path.utf16()), PIPE_ACCESS_DUPLEX,
                                 PIPE_TYPE_BYTE | PIPE_NOWAIT, 1, 4096, 4096, 0, nullptr)) {}
    ~NamedPipe() {
        if (made())
            CloseHandle(pipe_);
    }
    NamedPipe(const NamedPipe&) = delete;
    NamedPipe& operator=(const NamedPipe&) = delete;

    bool made() const { return pipe_ != INVALID_HANDLE_VALUE; }
    // True once a client opened the pipe; a pipe that does not wait answers at once.
    bool connected() const {
        return !ConnectNamedPipe(pipe_, nullptr) && GetLastError() == ERROR_PIPE_CONNECTED;
    }

private:
    HANDLE pipe_;
};
