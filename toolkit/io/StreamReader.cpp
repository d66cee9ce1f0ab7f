#include "toolkit/io/StreamReader.h"

#include "toolkit/base/Exceptions.h"
#include "toolkit/viewer/LineEnds.h"
#include "toolkit/io/Resources.h"

#include <QFile>
#include <QStringDecoder>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <utility>

namespace toolkit {
namespace {

QString decodeUtf8(const QByteArray& bytes) {
    // Qt's UTF-8 decoder skips a leading byte-order mark and replaces invalid bytes with U+FFFD.
    QStringDecoder decoder(QStringDecoder::Utf8);
    return decoder.decode(bytes);
}

qint64 kibibytesIn(const QByteArray& meminfo, const char* field) {
    const qsizetype at = meminfo.indexOf(field);
    if (at < 0)
        return -1;
    bool ok = false;
    const qint64 value = meminfo.mid(at + qstrlen(field)).trimmed().split(' ').value(0).toLongLong(&ok);
    return ok ? value : -1;
}

// How many bytes the program can still allocate and use: what the system has free, and what is left
// under the process's limits. Linux grants more than that and ends the program when it is used.
qint64 allocatable() {
    qint64 left = std::numeric_limits<qint64>::max();
    QFile meminfo(QStringLiteral("/proc/meminfo"));
    if (meminfo.open(QIODevice::ReadOnly)) {
        const QByteArray text = meminfo.readAll();
        const qint64 available = kibibytesIn(text, "MemAvailable:");
        const qint64 swap = kibibytesIn(text, "SwapFree:");
        if (available >= 0)
            left = (available + std::max<qint64>(0, swap)) * 1024;
    }
    QFile statm(QStringLiteral("/proc/self/statm"));
    const QList<QByteArray> pages =
        statm.open(QIODevice::ReadOnly) ? statm.readAll().split(' ') : QList<QByteArray>();
    const qint64 pageSize = sysconf(_SC_PAGESIZE);
    for (const auto& [resource, usedField] : {std::pair(RLIMIT_AS, 0), std::pair(RLIMIT_DATA, 5)}) {
        rlimit limit{};
        if (getrlimit(resource, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
            continue;
        const qint64 used = pages.value(usedField).toLongLong() * pageSize;
        left = std::min(left, std::max<qint64>(0, qint64(limit.rlim_cur) - used));
    }
    return left;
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

[[noreturn]] void failWithError(const QString& path, const char* what) {
    const int error = errno;
    throw IOException(("StreamReader: " + path + ": " + what + ": " + std::strerror(error)).toStdString());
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
    struct stat status {};
    Descriptor file(openPlainFile(QFile::encodeName(path), O_RDONLY, &status));
    if (!file) {
        if (errno == EISDIR)
            fail(path, "is a folder");
        if (errno == ENODEV)
            fail(path, "is not a plain file");
        failWithError(path, "cannot open");
    }
    const qint64 memoryBound = fileBytesFitting(allocatable());
    if (status.st_size > memoryBound)
        fail(path, "is too large for the memory left");
    reportedSize_ = status.st_size;
    readBound_ = reportedSize_ > 0 ? memoryBound : std::min(memoryBound, sizeLessFileBound);
    file_ = std::move(file);
}

QByteArray StreamReader::readFile() const {
    // One byte past the size the file reported, so that its end is seen without growing the bytes.
    qint64 capacity = std::min(reportedSize_ > 0 ? reportedSize_ + 1 : firstChunk, readBound_ + 1);
    QByteArray bytes(capacity, Qt::Uninitialized);
    qint64 size = 0;
    for (;;) {
        if (size == capacity) {
            // The file has grown since it was opened, or it has no size it knows of.
            if (size > readBound_)
                fail(path_, "is too large for the memory left");
            capacity = std::min(capacity * 2, readBound_ + 1);
            bytes.resize(capacity);
        }
        const ssize_t got = ::read(file_.get(), bytes.data() + size, size_t(capacity - size));
        if (got == 0)
            break;
        if (got < 0) {
            if (errno == EINTR)
                continue;
            failWithError(path_, "cannot read");
        }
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
        if (qint64(bytes.size()) * 2 > allocatable())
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

void StreamReader::Close() {
    closed_ = true;
    file_.close();
    text_ = QString();
    position_ = 0;
}

} // namespace toolkit
