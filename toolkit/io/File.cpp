/*
 * Checks and resolves paths and opens files for appending, with one shared test for malformed
 * paths.
 */
#include "toolkit/io/File.h"

#include "toolkit/base/Exceptions.h"
#include "toolkit/io/StreamWriter.h"

#include <QDir>
#include <QFileInfo>

namespace toolkit {

bool isMalformedPath(const QString& path) { return path.isEmpty() || path.contains(QChar(u'\0')); }

bool File::Exists(const QString& path) { return !isMalformedPath(path) && QFileInfo(path).isFile(); }

std::unique_ptr<StreamWriter> File::AppendText(const QString& path) {
    return std::make_unique<StreamWriter>(path, true);
}

QString Path::GetFullPath(const QString& path) {
    if (isMalformedPath(path))
        throw ArgumentException("Path.GetFullPath: the path is empty or malformed");
    // Works on the text alone, so the file need not exist: "b/../c.txt" in /home/a gives
    // "/home/a/c.txt".
    return QDir::cleanPath(QDir::current().absoluteFilePath(path));
}

} // namespace toolkit
