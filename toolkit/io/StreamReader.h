#pragma once

#include "toolkit/platform/Files.h"

#include <QByteArray>
#include <QString>

#include <memory>

namespace toolkit {

class Stream;

// Reads text as UTF-8 only: a UTF-8 byte-order mark at the start is skipped, no other encoding is
// recognised, and bytes that are not valid UTF-8 read as U+FFFD.
class StreamReader {
public:
    // Fails for a null stream.
    explicit StreamReader(std::unique_ptr<Stream> stream);
    // Opens the file without reading it and without waiting: fails at once for a path that does not exist
    // or cannot be read, for anything but a plain file (a FIFO, a socket, a device, a folder), and for a
    // file too large for the memory left. The file is read on first use, and that read fails for a read
    // error and for more bytes than the memory left holds.
    explicit StreamReader(const QString& path);

    // The next character's code without consuming it, or -1 at the end.
    int Peek() const;
    // The next line without its line end (CR LF, LF or CR); a null string at the end.
    QString ReadLine();
    // The next line as ReadLine gives it, as a view into the reader's text that holds until Close; a null
    // view at the end. A caller that keeps few of the lines it reads copies only those.
    QStringView readLineView();
    // Reads past the next line that is exactly line, as ReadLine would one by one; false, at the end,
    // when there is none. The lines in between are passed over without looking at each.
    bool skipPastLine(QStringView line);
    QString ReadToEnd();
    // The rest as the bytes it is made of, a byte-order mark included: for a reader that decodes only
    // what it shows, so that the text is never held twice.
    QByteArray readToEndUtf8();
    // Hands a file of a known size that has not been read over to a reader of its own, with the size it
    // had when opened, and closes this one; false, and nothing changes, for anything else.
    bool handOver(platform::Descriptor& file, qint64& size);
    void Close();

private:
    void checkOpen() const;
    QByteArray readFile() const;
    // The text from the reader's position on; a file is read and decoded when first asked for.
    const QString& text() const;

    QString path_;
    // Open until the file is read: reading waits for the first call that needs the text, so a caller
    // knows the file opened before any of it is read.
    mutable platform::Descriptor file_;
    qint64 reportedSize_ = 0;
    qint64 readBound_ = 0;
    mutable QString text_;
    qsizetype position_ = 0;
    bool closed_ = false;
};

} // namespace toolkit
