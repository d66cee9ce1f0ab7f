#pragma once

#include <QImage>
#include <QList>
#include <QSize>
#include <QString>

#include <optional>

class QByteArray;

namespace toolkit {

// Reading a picture as the resource set stores it. The window reads its pictures through here, and so does
// the build step that makes ready-made copies of them, so both draw exactly the same pixels.

// The picture's size in pixels; empty when nothing readable is stored under the path.
QSize storedPictureSize(const QString& path);

// The picture decoded at a size in device pixels.
QImage decodeStoredPicture(const QString& path, QSize size);

// How many pictures were decoded since the program started; tests use it to tell a ready-made copy served.
int storedPicturesDecoded();

// A picture made ready at build time: its stored size and copies of it already decoded at the sizes the
// window draws it at. The resource set keeps it under the picture's key and "@ready".
struct ReadyPicture {
    QSize storedSize;
    QList<QImage> copies;
};

QByteArray writeReadyPicture(const ReadyPicture& ready);
// Nothing when the bytes are not a ready-made picture as written above.
std::optional<ReadyPicture> readReadyPicture(const QByteArray& bytes);

} // namespace toolkit
