#pragma once

#include "toolkit/platform/Files.h"
#include "toolkit/viewer/LineIndex.h"

#include <QByteArray>
#include <QObject>

#include <functional>
#include <memory>

namespace toolkit {

// Reads a file and indexes its lines on a thread of its own, so that a file system whose reads are slow or
// stall never holds up the window. It is the one thread besides the window's, and it touches nothing but
// the file, the bytes it reads them into and its own scanner: what it finds arrives on the window's thread
// through arrived, in parts of about a frame's worth, the first as soon as the first bytes are in.
class Reading : public QObject {
    Q_OBJECT

public:
    // Reads size bytes, the size the file had when it was opened: what it gains after that is not read.
    // Reserving room for them may throw std::bad_alloc; nothing has started then.
    Reading(platform::Descriptor file, qint64 size, std::function<void(LineIndex::Found)> arrived,
            std::function<void()> failed, QObject* parent);
    // Cancels at once: nothing more arrives, even while the thread still waits for a read to return; it
    // then ends by itself and lets the bytes go.
    ~Reading() override;
    Q_DISABLE_COPY(Reading)

    // Room for all the bytes, filled as far as what has arrived says.
    const QByteArray& bytes() const { return bytes_; }
    qint64 size() const { return size_; }

private:
    struct Shared;

    QByteArray bytes_;
    qint64 size_ = 0;
    std::shared_ptr<Shared> shared_;
    std::function<void(LineIndex::Found)> arrived_;
    std::function<void()> failed_;
};

} // namespace toolkit
