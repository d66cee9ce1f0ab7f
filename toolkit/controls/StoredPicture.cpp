#include "toolkit/controls/StoredPicture.h"

#include <QByteArray>
#include <QDataStream>
#include <QFile>
#include <QImageReader>

#include <atomic>
#include <memory>

namespace toolkit {
namespace {

constexpr quint32 readyMagic = 0x4d4e5250; // "MNRP"
constexpr quint32 readyVersion = 1;

std::atomic<int> decodedCount = 0;

// The stored names carry no suffix, so the format is told from the first bytes. Naming it, with
// detection off, spares QImageReader from loading every image plugin to ask each one about the data.
QByteArray formatOf(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray start = file.read(8);
    if (start.startsWith("\x89PNG"))
        return "png";
    if (start.startsWith("\xFF\xD8\xFF"))
        return "jpeg";
    return {};
}

std::unique_ptr<QImageReader> readerFor(const QString& path) {
    const QByteArray format = formatOf(path);
    auto reader = std::make_unique<QImageReader>(path, format);
    if (!format.isEmpty())
        reader->setAutoDetectImageFormat(false);
    return reader;
}

} // namespace

QSize storedPictureSize(const QString& path) { return readerFor(path)->size(); }

QImage decodeStoredPicture(const QString& path, QSize size) {
    ++decodedCount;
    const auto reader = readerFor(path);
    // A JPEG decodes straight at the smaller size; other formats are decoded whole, then scaled.
    if (size != reader->size())
        reader->setScaledSize(size);
    reader->setQuality(100);
    return reader->read();
}

int storedPicturesDecoded() { return decodedCount; }

QByteArray writeReadyPicture(const ReadyPicture& ready) {
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_6_4);
    out << readyMagic << readyVersion << ready.storedSize << quint32(ready.copies.size());
    for (const QImage& decoded : ready.copies) {
        // A colour table is not kept, so an indexed picture is written with its colours spelled out.
        const QImage copy =
            decoded.colorCount() > 0 ? decoded.convertToFormat(QImage::Format_ARGB32) : decoded;
        out << copy.size() << qint32(copy.format()) << qint32(copy.bytesPerLine());
        out.writeRawData(reinterpret_cast<const char*>(copy.constBits()), int(copy.sizeInBytes()));
    }
    return bytes;
}

std::optional<ReadyPicture> readReadyPicture(const QByteArray& bytes) {
    QDataStream in(bytes);
    in.setVersion(QDataStream::Qt_6_4);
    quint32 magic = 0, version = 0, count = 0;
    ReadyPicture ready;
    in >> magic >> version >> ready.storedSize >> count;
    if (in.status() != QDataStream::Ok || magic != readyMagic || version != readyVersion)
        return std::nullopt;
    for (quint32 i = 0; i < count; ++i) {
        QSize size;
        qint32 format = 0, bytesPerLine = 0;
        in >> size >> format >> bytesPerLine;
        if (in.status() != QDataStream::Ok || size.isEmpty() || format <= QImage::Format_Invalid ||
            format >= QImage::NImageFormats)
            return std::nullopt;
        QImage copy(size, QImage::Format(format));
        if (copy.isNull() || copy.bytesPerLine() != bytesPerLine)
            return std::nullopt;
        if (in.readRawData(reinterpret_cast<char*>(copy.bits()), int(copy.sizeInBytes())) !=
            copy.sizeInBytes())
            return std::nullopt;
        ready.copies.append(copy);
    }
    return ready;
}

} // namespace toolkit
