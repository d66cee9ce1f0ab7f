#include "toolkit/io/StreamReader.h"

#include "toolkit/base/Exceptions.h"
#include "toolkit/io/Resources.h"
#include "toolkit/platform/Memory.h"
#include "toolkit/viewer/LineEnds.h"

#include <QFile>
#include <QStringDecoder>

#include <algorithm>
#include <limits>
#include <utility>

namespace toolkit {
namespace {

QString decodeUtf8(const QByteArray& bytes) {
    // Qt's UTF-8 decoder skips a leading byte-order mark and replaces invalid bytes with U+FFFD.
    QStringDecoder decoder(QStringDecoder::Utf8);
    return decoder.decode(bytes);
}

// A reader keeps the bytes it read, and the viewer's line index takes up to a sixth as much again at its
// peak, while it grows (measured for a file of nothing but line ends, one start kept per 64 lines): a
// quarter leaves a margin.
qint64 fileBytesFitting(qint64 memory) { return memory / 5 * 4; }
// A plain file that reports no size is made by the kernel as it is read (/proc, /sys), and some never end:
// /proc/self/pagemap gives 8 bytes for each page of the address space. The largest such text in use, a big
// process's smaps, takes some tens of MiB.
constexpr qint64 sizeLessFileBound = qint64(256) << 20;
// How much a file of no known size is read at a time at first; each step doubles it.
constexpr qint64 firstChunk = qint64(64) << 10;

[[noreturn]] void fail(const QString& path, const char* what) {
    throw IOException(("StreamReader: " + path + ": " + what).toStdString());
}

} // namespace

StreamReader::StreamReader(std::unique_ptr<Stream> stream) {
    if (!stream)
        throw ArgumentNullException("StreamReader: the stream is null");
    text_ = decodeUtf8(stream->bytes());
}

StreamReader::StreamReader(const QString& path) : path_(path) {
    if (path.isEmpty())
        throw ArgumentException("StreamReader: the path is empty");
    platform::Descriptor file = platform::openForReading(path, reportedSize_);
    const qint64 memoryBound = fileBytesFitting(platform::allocatableMemory());
    if (reportedSize_ > memoryBound)
        fail(path, "is too large for the memory left");
    readBound_ = reportedSize_ > 0 ? memoryBound : std::min(memoryBound, sizeLessFileBound);
    file_ = std::move(file);
}

QByteArray StreamReader::readFile() const {
    // A file that reports its size is read as far as that size, what it held when it was opened: a log
    // that is being written would otherwise be read on as long as it grows.
    qint64 capacity = std::min(reportedSize_ > 0 ? reportedSize_ : firstChunk, readBound_ + 1);
    QByteArray bytes(capacity, Qt::Uninitialized);
    qint64 size = 0;
    for (;;) {
        if (size == capacity && reportedSize_ > 0)
            break;
        if (size == capacity) {
            // The file has no size it knows of.
            if (size > readBound_)
                fail(path_, "is too large for the memory left");
            capacity = std::min(capacity * 2, readBound_ + 1);
            bytes.resize(capacity);
        }
        const qint64 got = platform::readSome(file_, bytes.data() + size, capacity - size);
        if (got == 0)
            break;
        size += got;
    }
    file_.close();
    bytes.resize(size);
    if (reportedSize_ == 0)
        bytes.squeeze();
    return bytes;
}

const QString& StreamReader::text() const {
    if (file_) {
        const QByteArray bytes = readFile();
        // Decoded, the text takes two bytes of memory per byte more while the bytes are still held.
        if (qint64(bytes.size()) * 2 > platform::allocatableMemory())
            fail(path_, "is too large for the memory left");
        text_ = decodeUtf8(bytes);
    }
    return text_;
}

void StreamReader::checkOpen() const {
    if (closed_)
        throw ObjectDisposedException("StreamReader: the reader is closed");
}

int StreamReader::Peek() const {
    checkOpen();
    const QString& all = text();
    return position_ < all.size() ? all.at(position_).unicode() : -1;
}

QString StreamReader::ReadLine() {
    const QStringView line = readLineView();
    return line.isNull() ? QString() : line.toString();
}

QStringView StreamReader::readLineView() {
    checkOpen();
    const QString& all = text();
    if (position_ >= all.size())
        return QStringView();
    const char16_t* const text = QStringView(all).utf16();
    const qsizetype size = all.size();
    const qsizetype end = findLineEnd(text, position_, size);
    const QStringView line(text + position_, end - position_);
    position_ = end;
    if (position_ < size) {
        const bool carriageReturn = text[position_] == u'\r';
        ++position_;
        if (carriageReturn && position_ < size && text[position_] == u'\n')
            ++position_;
    }
    return line;
}

bool StreamReader::skipPastLine(QStringView line) {
    checkOpen();
    const QStringView text(this->text());
    // A line holds no line end, and an empty one has no first character to look for.
    if (line.isEmpty() || line.contains(u'\r') || line.contains(u'\n')) {
        for (QStringView next = readLineView(); !next.isNull(); next = readLineView()) {
            if (next == line)
                return true;
        }
        return false;
    }
    for (qsizetype at = text.indexOf(line.front(), position_); at >= 0;
         at = text.indexOf(line.front(), at + 1)) {
        const bool startsLine = at == position_ || text[at - 1] == u'\n' || text[at - 1] == u'\r';
        const qsizetype end = at + line.size();
        if (startsLine && text.sliced(at).startsWith(line) &&
            (end == text.size() || text[end] == u'\r' || text[end] == u'\n')) {
            position_ = at;
            readLineView();
            return true;
        }
    }
    position_ = text.size();
    return false;
}

QString StreamReader::ReadToEnd() {
    checkOpen();
    QString rest = text().mid(position_);
    position_ = text_.size();
    return rest;
}

QByteArray StreamReader::readToEndUtf8() {
    checkOpen();
    // A file not read yet is handed over as read, without decoding it.
    if (file_)
        return readFile();
    QByteArray rest = text_.sliced(std::min(position_, text_.size())).toUtf8();
    position_ = text_.size();
    return rest;
}

bool StreamReader::handOver(platform::Descriptor& file, qint64& size) {
    checkOpen();
    if (!file_ || reportedSize_ == 0)
        return false;
    file = std::move(file_);
    size = reportedSize_;
    Close();
    return true;
}

void StreamReader::Close() {
    closed_ = true;
    file_.close();
    text_ = QString();
    position_ = 0;
}

} // namespace toolkit
