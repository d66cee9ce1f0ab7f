#include "toolkit/controls/StoredPicture.h"

#include <QCoreApplication>
#include <QDir>
#include <QSaveFile>
#include <QStringList>

#include <cstdio>

using namespace toolkit;

namespace {

int fail(const QString& message) {
    std::fprintf(stderr, "mensurio_prepare_pictures: %s\n", qPrintable(message));
    return 1;
}

} // namespace

// A build step: for each argument key=WxH[,WxH...] it writes <folder>/<key>@ready, the picture stored
// under the key with copies of it decoded at those sizes in device pixels.
int main(int argc, char* argv[]) {
    // The image plugins are found through the application.
    QCoreApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() < 3)
        return fail("usage: mensurio_prepare_pictures <folder> <key>=<W>x<H>[,<W>x<H>...]...");
    const QDir folder(arguments[1]);
    if (!folder.mkpath("."))
        return fail("cannot make " + arguments[1]);
    for (const QString& argument : arguments.mid(2)) {
        const qsizetype equals = argument.indexOf('=');
        if (equals <= 0)
            return fail("not key=sizes: " + argument);
        const QString key = argument.left(equals);
        const QString path = ":/Mensurio.MyForm.resources/" + key;
        ReadyPicture ready {storedPictureSize(path), {}};
        if (ready.storedSize.isEmpty())
            return fail("no picture is stored under " + key);
        for (const QString& size : argument.mid(equals + 1).split(',', Qt::SkipEmptyParts)) {
            const QStringList sides = size.split('x');
            bool wide = false, high = false;
            const QSize pixels =
                sides.size() == 2 ? QSize(sides[0].toInt(&wide), sides[1].toInt(&high)) : QSize();
            if (!wide || !high || pixels.isEmpty())
                return fail("not a size: " + size);
            const QImage copy = decodeStoredPicture(path, pixels);
            if (copy.size() != pixels)
                return fail("cannot decode " + key + " at " + size);
            ready.copies.append(copy);
        }
        QSaveFile file(folder.filePath(key + "@ready"));
        if (!file.open(QIODevice::WriteOnly) || file.write(writeReadyPicture(ready)) < 0 || !file.commit())
            return fail("cannot write " + file.fileName() + ": " + file.errorString());
    }
    return 0;
}
