#pragma once

#include <QByteArray>
#include <QString>

#include <memory>

namespace toolkit {

class FileSave;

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
    std::unique_ptr<FileSave> save_;
    QByteArray pending_;
};

} // namespace toolkit
