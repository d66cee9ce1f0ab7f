#pragma once

#include <QByteArray>
#include <QString>

#include <memory>

namespace toolkit::platform {

// One text saved into a path the user picked, in one piece. Opening looks at the path at once, so a path
// that cannot take the text fails before anything is formed, and never waits for anything (a FIFO, a
// socket, a device or a folder fails at once). Committing writes the whole text and checks every step up
// to the disk: a replacement takes the old file's place only once it is complete, an extension holds the
// file's exclusive lock from taking its length to its last byte and, failing, removes only its own bytes,
// and a holder that keeps the lock for more than three seconds fails the save.
class FileSave {
public:
    enum class Mode { Replace, Append };

    // Replace creates the file or replaces it, following a symbolic link; Append writes after its last
    // byte and creates it when it does not exist. Throws IOException.
    FileSave(const QString& path, Mode mode);
    // Never committed: the file keeps what it held, and an unfinished copy is gone.
    ~FileSave();
    FileSave(const FileSave&) = delete;
    FileSave& operator=(const FileSave&) = delete;

    // Once only. Throws IOException; the file is then as it was.
    void commit(const QByteArray& bytes);

    // What the save holds open, each system's own.
    struct Target;

private:
    std::unique_ptr<Target> target_;
};

} // namespace toolkit::platform
