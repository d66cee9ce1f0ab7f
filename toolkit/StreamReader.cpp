#include "toolkit/StreamReader.h"

#include "toolkit/Exceptions.h"
#include "toolkit/Resources.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

namespace toolkit {
namespace {

QString decodeUtf8(const QByteArray& bytes) {
    // Qt's UTF-8 decoder skips a leading byte-order mark and replaces invalid bytes with U+FFFD.
    QStringDecoder decoder(QStringDecoder::Utf8);
    return decoder.decode(bytes);
}

QByteArray readFile(const QString& path) {
    if (path.isEmpty())
        throw ArgumentException("StreamReader: the path is empty");
    QFile file(path);
    if (QFileInfo(file).isDir())
        throw IOException(("StreamReader: " + path + " is a folder").toStdString());
    if (!file.open(QIODevice::ReadOnly))
        throw IOException(("StreamReader: cannot open " + path + ": " + file.errorString()).toStdString());
    QByteArray bytes = file.readAll();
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

int StreamReader::Peek() const {
    checkOpen();
    return position_ < text_.size() ? text_.at(position_).unicode() : -1;
}

QString StreamReader::ReadLine() {
    checkOpen();
    if (position_ >= text_.size())
        return QString();
    qsizetype end = position_;
    while (end < text_.size() && text_.at(end) != u'\r' && text_.at(end) != u'\n')
        ++end;
    QString line = text_.mid(position_, end - position_);
    position_ = end;
    if (position_ < text_.size()) {
        const bool carriageReturn = text_.at(position_) == u'\r';
        ++position_;
        if (carriageReturn && position_ < text_.size() && text_.at(position_) == u'\n')
            ++position_;
    }
    return line;
}

QString StreamReader::ReadToEnd() {
    checkOpen();
    QString rest = text_.mid(position_);
    position_ = text_.size();
    return rest;
}

void StreamReader::Close() {
    closed_ = true;
    text_.clear();
    position_ = 0;
}

} // namespace toolkit
