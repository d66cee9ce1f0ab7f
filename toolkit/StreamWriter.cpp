#include "toolkit/StreamWriter.h"

#include "toolkit/Exceptions.h"

#include <QDir>
#include <QFileInfo>

#include <unistd.h>

namespace toolkit {
namespace {

bool isMalformed(const QString& path) { return path.isEmpty() || path.contains(QChar(u'\0')); }

} // namespace

StreamWriter::StreamWriter(const QString& path, bool append) : file_(path) {
    if (isMalformed(path))
        throw ArgumentException("StreamWriter: the path is empty or malformed");
    if (QFileInfo(path).isDir())
        throw IOException(("StreamWriter: " + path + " is a folder").toStdString());
    const QIODevice::OpenMode mode =
        QIODevice::WriteOnly | QIODevice::Unbuffered | (append ? QIODevice::Append : QIODevice::Truncate);
    if (!file_.open(mode))
        throw IOException(("StreamWriter: cannot open " + path + ": " + file_.errorString()).toStdString());
    originalSize_ = append ? file_.size() : 0;
}

StreamWriter::~StreamWriter() {
    // Text that was never closed is dropped; what the file held when it was opened stays as it was.
    if (file_.isOpen())
        file_.close();
}

void StreamWriter::Write(const QString& text) {
    if (!file_.isOpen())
        throw ObjectDisposedException("StreamWriter: the writer is closed");
    pending_ += text.toUtf8();
}

void StreamWriter::WriteLine(const QString& text) {
    Write(text);
    pending_ += "\r\n";
}

void StreamWriter::Close() {
    if (!file_.isOpen())
        return;
    if (file_.write(pending_) != pending_.size())
        fail("write");
    if (!file_.flush() || ::fsync(file_.handle()) != 0)
        fail("flush");
    pending_.clear();
    file_.close();
    if (file_.error() != QFileDevice::NoError)
        throw IOException(
            ("StreamWriter: cannot close " + file_.fileName() + ": " + file_.errorString()).toStdString());
}

void StreamWriter::fail(const QString& what) {
    const QString reason = file_.errorString();
    file_.resize(originalSize_);
    file_.close();
    pending_.clear();
    throw IOException(
        ("StreamWriter: cannot " + what + " " + file_.fileName() + ": " + reason).toStdString());
}

bool File::Exists(const QString& path) { return !isMalformed(path) && QFileInfo(path).isFile(); }

std::unique_ptr<StreamWriter> File::AppendText(const QString& path) {
    return std::make_unique<StreamWriter>(path, true);
}

QString Path::GetFullPath(const QString& path) {
    if (isMalformed(path))
        throw ArgumentException("Path.GetFullPath: the path is empty or malformed");
    return QDir::cleanPath(QDir::current().absoluteFilePath(path));
}

} // namespace toolkit
