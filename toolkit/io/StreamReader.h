#pragma once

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
    void Close();

private:
    void checkOpen() const;
    const QString& text() const { return text_; }

    QString text_;
    qsizetype position_ = 0;
    bool closed_ = false;
};

} // namespace toolkit
