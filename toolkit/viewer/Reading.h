#pragma once

#include "toolkit/io/UserFile.h"
#include "toolkit/viewer/LineIndex.h"

#include <QByteArray>
#include <QObject>

#include <functional>
#include <memory>
#include <utility>

namespace toolkit {

// Reads a user's file and indexes its lines on a thread of its own, so that a file system whose reads are
// slow or stall never holds up the window. It is the one thread besides the window's, and it touches
// nothing but the file, a buffer of its own it reads into, and the room for the bytes while the reading
// lasts: what it finds arrives on the window's thread through arrived, in parts of about a frame's worth,
// the first as soon as the first bytes are in. The first read is the window thread's own where the system
// has those bytes at hand and promises not to wait for them.
class Reading : public QObject {
    Q_OBJECT

public:
    // Reads what the file holds, up to its room. A file that reported no size and fills its room is too
    // large, and fails. Making room for the bytes may throw std::bad_alloc; nothing has started then.
    // With counted, the index also counts the text's UTF-16 units as it goes, as a screen reader does.
    Reading(UserFile file, bool counted, std::function<void(LineIndex::Found)> arrived,
            std::function<void()> failed, QObject* parent);
    // Cancels at once: nothing more arrives, and the bytes are the caller's alone, to let go of. A thread
    // that still waits for a read to return holds on to its own buffer and the file until it does.
    ~Reading() override;
    Q_DISABLE_COPY(Reading)

    // Room for all the bytes, filled as far as what has arrived says, for the caller to hold: the reading
    // keeps no share of it, so that the bytes go as soon as the caller lets them go, cancelled or not.
    // Cancel before letting go of them.
    QByteArray takeBytes() { return std::exchange(bytes_, QByteArray()); }
    // What the file reported it holds; for one that reported nothing, its room.
    qint64 size() const { return size_; }

private:
    struct Shared;
    struct Steps;

    static bool take(Shared& shared, Steps& steps, qint64 read);
    // Under the mutex: the window's thread hears of it, unless the reading is cancelled.
    static void fail(Shared& shared);

    // On the window's thread: hands on what the reading thread found since it was last asked.
    void takeWhatArrived();

    QByteArray bytes_;
    qint64 size_ = 0;
    std::shared_ptr<Shared> shared_;
    std::function<void(LineIndex::Found)> arrived_;
    std::function<void()> failed_;
};

} // namespace toolkit
