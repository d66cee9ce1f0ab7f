#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <memory>

namespace toolkit {

// Writes UTF-8 without a byte-order mark; WriteLine ends a line with CR LF. The text is kept until
// Close, which writes it in one piece and checks every step; when any step fails the file is put back to
// the length it had when it was opened, so a failure never leaves half a text behind.
class StreamWriter {
public:
    // append false creates the file or empties it; append true writes after its last byte and creates
    // it when it does not exist. Fails when the file cannot be opened for writing.
    StreamWriter(const QString& path, bool append);
    ~StreamWriter();
    StreamWriter(const StreamWriter&) = delete;
    StreamWriter& operator=(const StreamWriter&) = delete;

    void Write(const QString& text);
    void WriteLine(const QString& text);
    void Close();

private:
    void fail(const QString& what);

    QFile file_;
    qint64 originalSize_ = 0;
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
