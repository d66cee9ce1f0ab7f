#pragma once

#include <QByteArray>
#include <QString>

#include <memory>

namespace toolkit {

// Writes UTF-8 without a byte-order mark; WriteLine ends a line with CR LF. The text is kept until
// Close, which writes it in one piece and checks every step up to the disk, so a failure never leaves
// half a text behind and never harms what the file held: a replacement takes the old file's place only
// once it is complete, and an extended file loses only the bytes this writer added. A path that is not
// a plain file (a FIFO, a socket, a device, a folder) fails at once without waiting for anything.
class StreamWriter {
public:
    // append false creates the file or replaces it; append true writes after its last byte and creates
    // it when it does not exist. Fails when the file cannot be opened for writing.
    StreamWriter(const QString& path, bool append);
    ~StreamWriter();
    StreamWriter(const StreamWriter&) = delete;
    StreamWriter& operator=(const StreamWriter&) = delete;

    void Write(const QString& text);
    void WriteLine(const QString& text);
    void Close();

private:
    struct Target;

    void openForAppending();
    void openForReplacing();
    void append(Target& target);
    void replaceWithCopy(Target& target);
    void replaceInPlace(Target& target);
    [[noreturn]] void fail(const QString& what, const QString& reason);
    [[noreturn]] void fail(const QString& what, int error);

    QString path_;
    std::unique_ptr<Target> target_;
    QByteArray pending_;
};

class File {
public:
    // True for an existing file, not a folder; false for "" and for a malformed path. Never fails.
    static bool Exists(const QString& path);
    static std::unique_ptr<StreamWriter> AppendText(const QString& path);
};

class Path {
public:
    // The absolute, cleaned form of the path, resolved against the working directory.
    static QString GetFullPath(const QString& path);
};

} // namespace toolkit
