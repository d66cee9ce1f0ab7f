#include "toolkit/io/StreamReader.h"

#include "toolkit/base/Exceptions.h"
#include "toolkit/io/Resources.h"
#include "toolkit/base/LineEnds.h"

#include <QStringDecoder>

#include <algorithm>
#include <utility>

namespace toolkit {
namespace {

QString decodeUtf8(const QByteArray& bytes) {
    // Qt's UTF-8 decoder skips a leading byte-order mark and replaces invalid bytes with U+FFFD.
    QStringDecoder decoder(QStringDecoder::Utf8);
    return decoder.decode(bytes);
}

} // namespace

StreamReader::StreamReader(std::unique_ptr<Stream> stream) {
    if (!stream)
        throw ArgumentNullException("StreamReader: the stream is null");
    text_ = decodeUtf8(stream->bytes());
}

StreamReader::~StreamReader() = default;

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

void StreamReader::Close() {
    closed_ = true;
    text_ = QString();
    position_ = 0;
}

} // namespace toolkit
