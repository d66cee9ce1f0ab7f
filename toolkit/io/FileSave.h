#pragma once

#include <QByteArray>
#include <QString>

#include <memory>

namespace toolkit {

namespace platform {
class FilePrimitives;
}

// One text saved into a path the user picked, in one piece: how, and why so, stands at the top of
// FileSave.cpp. Opening looks at the path at once, so a path that cannot take the text fails before
// anything is formed, and never waits for anything (a FIFO, a socket, a device or a folder fails at once).
class FileSave {
public:
    enum class Mode { Replace, Append };

    // Replace creates the file or replaces it, following a symbolic link; Append writes after its last
    // byte and creates it when it does not exist. Throws IOException.
    FileSave(const QString& path, Mode mode);
    // The same over other primitives than the system's, as a test injects faults through.
    FileSave(const QString& path, Mode mode, platform::FilePrimitives& files);
    // Never committed: the file keeps what it held, and an unfinished copy is gone.
    ~FileSave();
    FileSave(const FileSave&) = delete;
    FileSave& operator=(const FileSave&) = delete;

    // Once only. Throws IOException; the file is then as it was.
    void commit(const QByteArray& bytes);

    struct Target;

private:
    std::unique_ptr<Target> target_;
};

} // namespace toolkit
