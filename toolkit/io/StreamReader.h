#pragma once

#include <QByteArray>
#include <QString>

#include <memory>

namespace toolkit {

class Stream;
class UserFile;

// Reads text as UTF-8 only: a UTF-8 byte-order mark at the start is skipped, no other encoding is
// recognised, and bytes that are not valid UTF-8 read as U+FFFD.
class StreamReader {
public:
    // Fails for a null stream.
    explicit StreamReader(std::unique_ptr<Stream> stream);
    // Opens a user's file as UserFile does; it is read on first use.
    explicit StreamReader(const QString& path);
    ~StreamReader();
    StreamReader(const StreamReader&) = delete;
    StreamReader& operator=(const StreamReader&) = delete;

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
    void Close();

private:
    void checkOpen() const;
    // The text from the reader's position on; a file is read and decoded when first asked for.
    const QString& text() const;

    QString path_;
    // Open until the file is read: reading waits for the first call that needs the text, so a caller
    // knows the file opened before any of it is read.
    mutable std::unique_ptr<UserFile> file_;
    mutable QString text_;
    qsizetype position_ = 0;
    bool closed_ = false;
};

} // namespace toolkit
