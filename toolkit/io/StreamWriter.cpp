#include "toolkit/io/StreamWriter.h"

#include "toolkit/base/Exceptions.h"
#include "toolkit/io/File.h"
#include "toolkit/io/FileSave.h"

#include <utility>

namespace toolkit {

StreamWriter::StreamWriter(const QString& path, bool append) {
    if (isMalformedPath(path))
        throw ArgumentException("StreamWriter: the path is empty or malformed");
    save_ = std::make_unique<FileSave>(path, append ? FileSave::Mode::Append : FileSave::Mode::Replace);
}

// Text that was never closed is dropped; the file keeps what it held when it was opened.
StreamWriter::~StreamWriter() = default;

void StreamWriter::Write(const QString& text) {
    if (!save_)
        throw ObjectDisposedException("StreamWriter: the writer is closed");
    pending_ += text.toUtf8();
}

void StreamWriter::WriteLine(const QString& text) {
    Write(text);
    pending_ += "\r\n";
}

void StreamWriter::Close() {
    if (!save_)
        return;
    // Whatever happens, the writer is closed afterwards.
    const std::unique_ptr<FileSave> save = std::move(save_);
    save->commit(std::exchange(pending_, QByteArray()));
}

} // namespace toolkit
