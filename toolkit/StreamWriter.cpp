/*
 * Gathers text in memory and writes it out only on Close, so a writer that is never closed saves
 * nothing. Replacing goes through a QSaveFile, appending through a plain file opened at its end,
 * and failed steps meet in one routine that undoes and throws.
 */
#include "toolkit/StreamWriter.h"

#include "toolkit/Exceptions.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <unistd.h>

namespace toolkit {
namespace {

// The system's C calls end a path at the first NUL, so such a path could name a different file.
bool isMalformed(const QString& path) { return path.isEmpty() || path.contains(QChar(u'\0')); }

} // namespace

StreamWriter::StreamWriter(const QString& path, bool append) {
    if (isMalformed(path))
        throw ArgumentException("StreamWriter: the path is empty or malformed");
    if (QFileInfo(path).isDir())
        throw IOException(("StreamWriter: " + path + " is a folder").toStdString());
    if (append) {
        file_ = std::make_unique<QFile>(path);
        // Unbuffered keeps a failed write out of Qt's buffer, which close() would otherwise flush
        // after fail has cut the file back.
        if (!file_->open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered))
            fail("open");
        originalSize_ = file_->size();
    } else {
        auto replacement = std::make_unique<QSaveFile>(path);
        // A folder that takes no new files still lets an existing file be rewritten in place.
        replacement->setDirectWriteFallback(true);
        file_ = std::move(replacement);
        if (!file_->open(QIODevice::WriteOnly))
            fail("open");
    }
}

StreamWriter::~StreamWriter() {
    // Text that was never closed is dropped; the file keeps what it held when it was opened.
    if (auto* replacement = dynamic_cast<QSaveFile*>(file_.get()); replacement && replacement->isOpen())
        replacement->cancelWriting();
}

void StreamWriter::Write(const QString& text) {
    if (!file_->isOpen())
        throw ObjectDisposedException("StreamWriter: the writer is closed");
    pending_ += text.toUtf8();
}

void StreamWriter::WriteLine(const QString& text) {
    Write(text);
    pending_ += "\r\n";
}

void StreamWriter::Close() {
    if (!file_->isOpen())
        return;
    if (file_->write(pending_) != pending_.size() || !file_->flush())
        fail("write");
    // flush only hands the bytes to the system; fsync waits for the disk, and must come before
    // commit puts the new file in place of the old.
    if (::fsync(file_->handle()) != 0)
        fail("write");
    pending_.clear();
    if (auto* replacement = dynamic_cast<QSaveFile*>(file_.get())) {
        if (!replacement->commit())
            fail("write");
        return;
    }
    file_->close();
    if (file_->error() != QFileDevice::NoError)
        fail("close");
}

void StreamWriter::fail(const QString& what) {
    // Taken first, because the undoing below can replace the error text.
    const QString reason = file_->errorString();
    if (auto* replacement = dynamic_cast<QSaveFile*>(file_.get())) {
        replacement->cancelWriting();
    } else if (file_->isOpen()) {
        // A 120-byte file that a partial write left at 135 goes back to 120. After a failed open
        // originalSize_ is still 0, and the isOpen test keeps that from emptying the file.
        file_->resize(originalSize_);
        file_->close();
    }
    pending_.clear();
    throw IOException(
        ("StreamWriter: cannot " + what + " " + file_->fileName() + ": " + reason).toStdString());
}

bool File::Exists(const QString& path) { return !isMalformed(path) && QFileInfo(path).isFile(); }

std::unique_ptr<StreamWriter> File::AppendText(const QString& path) {
    return std::make_unique<StreamWriter>(path, true);
}

QString Path::GetFullPath(const QString& path) {
    if (isMalformed(path))
        throw ArgumentException("Path.GetFullPath: the path is empty or malformed");
    // Works on the text alone: from /home, "a/../b.txt" gives "/home/b.txt" whether or not a
    // exists.
    return QDir::cleanPath(QDir::current().absoluteFilePath(path));
}

} // namespace toolkit
