/*
 * Decodes a whole stream or file as UTF-8 once, up front, and then serves text from that string,
 * so input failures surface in the constructors and not while reading. The reading calls share one
 * position, which rests at the start of a line or at the end of the text, and each of them first
 * checks that the reader is open. Before a file is read, its size is weighed against the memory
 * the process may still use.
 */
#include "toolkit/StreamReader.h"

#include "toolkit/Exceptions.h"
#include "toolkit/LineEnds.h"
#include "toolkit/Resources.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <limits>

namespace toolkit {
namespace {

QString decodeUtf8(const QByteArray& bytes) {
    // Qt's UTF-8 decoder skips a leading byte-order mark and replaces invalid bytes with U+FFFD.
    QStringDecoder decoder(QStringDecoder::Utf8);
    return decoder.decode(bytes);
}

// Gives -1 when the field is missing or no number follows it. "SwapFree:   2048 kB" is cut after
// the colon, trimmed and split at blanks, which leaves 2048.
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
        // statm counts in pages. When it could not be read, value() gives an empty entry, so used
        // is 0 and the full limit counts as left.
        const qint64 used = pages.value(usedField).toLongLong() * pageSize;
        left = std::min(left, std::max<qint64>(0, qint64(limit.rlim_cur) - used));
    }
    return left;
}

QByteArray readFile(const QString& path) {
    if (path.isEmpty())
        throw ArgumentException("StreamReader: the path is empty");
    QFile file(path);
    if (QFileInfo(file).isDir())
        throw IOException(("StreamReader: " + path + " is a folder").toStdString());
    if (!file.open(QIODevice::ReadOnly))
        throw IOException(("StreamReader: cannot open " + path + ": " + file.errorString()).toStdString());
    // The bytes and the text decoded from them are held at once: up to three bytes of memory per byte.
    if (file.size() > allocatable() / 3)
        throw IOException(("StreamReader: " + path + " is too large for the memory left").toStdString());
    QByteArray bytes = file.readAll();
    // readAll returns what it got before a failure, so only error() tells a cut-off read from a
    // complete one.
    if (file.error() != QFileDevice::NoError)
        throw IOException(("StreamReader: cannot read " + path + ": " + file.errorString()).toStdString());
    return bytes;
}

} // namespace

StreamReader::StreamReader(std::unique_ptr<Stream> stream) {
    if (!stream)
        throw ArgumentNullException("StreamReader: the stream is null");
    text_ = decodeUtf8(stream->bytes());
}

StreamReader::StreamReader(const QString& path) : text_(decodeUtf8(readFile(path))) {}

void StreamReader::checkOpen() const {
    if (closed_)
        throw ObjectDisposedException("StreamReader: the reader is closed");
}

// Gives one UTF-16 unit, 0 to 65535, so -1 cannot be mistaken for text; U+1F600 is peeked as its
// first half, 0xD83D.
int StreamReader::Peek() const {
    checkOpen();
    return position_ < text_.size() ? text_.at(position_).unicode() : -1;
}

QString StreamReader::ReadLine() {
    const QStringView line = readLineView();
    return line.isNull() ? QString() : line.toString();
}

// A line end closes a line and opens no further one: "ab\n" gives "ab" and then null. An empty
// line is a non-null view of length 0, so loops must test isNull, not isEmpty.
QStringView StreamReader::readLineView() {
    checkOpen();
    if (position_ >= text_.size())
        return QStringView();
    const char16_t* const text = QStringView(text_).utf16();
    const qsizetype size = text_.size();
    const qsizetype end = findLineEnd(text, position_, size, false);
    const QStringView line(text + position_, end - position_);
    position_ = end;
    if (position_ < size) {
        const bool carriageReturn = text[position_] == u'\r';
        ++position_;
        // CR LF counts as one line end: in "ab\r\ncd" position_ goes from 2 to 4, where stopping
        // at 3 would yield an extra empty line.
        if (carriageReturn && position_ < size && text[position_] == u'\n')
            ++position_;
    }
    return line;
}

bool StreamReader::skipPastLine(QStringView line) {
    checkOpen();
    const QStringView text(text_);
    // A line holds no line end, and an empty one has no first character to look for.
    if (line.isEmpty() || line.contains(u'\r') || line.contains(u'\n')) {
        for (QStringView next = readLineView(); !next.isNull(); next = readLineView()) {
            if (next == line)
                return true;
        }
        return false;
    }
    // Jumps between occurrences of the first character. With position_ 3 in "ab\nabc\nab", a
    // search for "ab" rejects 3, where c follows, and accepts 7, where the match ends at size 9.
    for (qsizetype at = text.indexOf(line.front(), position_); at >= 0;
         at = text.indexOf(line.front(), at + 1)) {
        // position_ is itself a line start, and testing it first keeps at - 1 from falling below
        // 0.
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
    QString rest = text_.mid(position_);
    position_ = text_.size();
    return rest;
}

// Clearing the text invalidates the views readLineView handed out; a second Close changes nothing.
void StreamReader::Close() {
    closed_ = true;
    text_.clear();
    position_ = 0;
}

} // namespace toolkit
