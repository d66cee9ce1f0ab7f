#include "toolkit/viewer/Reading.h"

#include "toolkit/base/Exceptions.h"
#include "toolkit/platform/Process.h"

#include <QElapsedTimer>
#include <QMetaObject>

#include <algorithm>
#include <cstring>
#include <deque>
#include <mutex>
#include <utility>

namespace toolkit {
namespace {

// The first read is small, so that the first screen shows as soon as a slow file system gives it; the
// others are large enough that a fast one reads at its own speed, and small enough that a read stuck in a
// file system that never answers holds little.
constexpr qint64 firstRead = qint64(64) << 10;
constexpr qint64 laterRead = qint64(256) << 10;
// What was found is handed over about once a frame.
constexpr qint64 handOverMilliseconds = 16;

} // namespace

struct Reading::Shared {
    // Held by the thread while it writes to the bytes and scans them, and by the window's thread only to
    // cancel. Once the receiver is null, the thread neither writes to the bytes nor hands anything over.
    std::mutex mutex;
    Reading* receiver = nullptr;
    char* bytes = nullptr;
    // Held only to put in or take out what was found, so that the window's thread never waits for a scan:
    // on busy cores the reading thread often lost its core in the middle of one, and the window waited
    // 10 to 20 ms for it to get another.
    std::mutex handOverMutex;
    std::deque<LineIndex::Found> found;
    bool failed = false;
};

void Reading::takeWhatArrived() {
    std::deque<LineIndex::Found> found;
    bool failed = false;
    {
        const std::lock_guard lock(shared_->handOverMutex);
        found.swap(shared_->found);
        std::swap(failed, shared_->failed);
    }
    // Either call may end the reading; it goes later, once this has returned.
    for (LineIndex::Found& each : found)
        arrived_(std::move(each));
    if (failed)
        failed_();
}

// The reading's own side, which the reading thread takes over from the window's thread.
struct Reading::Steps {
    Steps(UserFile from, bool counted)
        : file(std::move(from))
        , scanner(counted)
        , buffer(std::make_unique<char[]>(size_t(std::min(file.room(), laterRead)))) {
        sinceHandOver.start();
    }

    UserFile file;
    LineIndex::Scanner scanner;
    std::unique_ptr<char[]> buffer;
    QElapsedTimer sinceHandOver;
    qint64 got = 0;
    bool first = true;

    qint64 wanted() const { return std::min(first ? firstRead : laterRead, file.room() - got); }
};

// Called under the mutex, with what one read of the file gave into the steps' buffer: copies it into the
// bytes and hands over what was found, at the end, after the first read and about once a frame after. What
// is found waits in the shared queue, which the window's thread empties under the hand-over's mutex too, so
// that all it reads was written before; one queued call wakes it. Whether the read is at its end.
bool Reading::take(Shared& shared, Steps& steps, qint64 read) {
    const auto handOver = [&shared](LineIndex::Found found) {
        bool waking = false;
        {
            const std::lock_guard lock(shared.handOverMutex);
            waking = shared.found.empty() && !shared.failed;
            shared.found.push_back(std::move(found));
        }
        if (waking)
            QMetaObject::invokeMethod(shared.receiver, &Reading::takeWhatArrived, Qt::QueuedConnection);
    };
    const bool first = std::exchange(steps.first, false);
    // At the end, or the file is shorter now than it was when opened.
    if (read == 0) {
        handOver(steps.scanner.scan(shared.bytes, steps.got, true));
        return true;
    }
    std::memcpy(shared.bytes + steps.got, steps.buffer.get(), size_t(read));
    steps.got += read;
    if (steps.got == steps.file.room() && !steps.file.sized())
        throw IOException("Reading: the file is too large for the memory left");
    if (steps.got == steps.file.room()) {
        handOver(steps.scanner.scan(shared.bytes, steps.got, true));
        return true;
    }
    if (first || steps.sinceHandOver.elapsed() >= handOverMilliseconds) {
        handOver(steps.scanner.scan(shared.bytes, steps.got, false));
        steps.sinceHandOver.start();
    }
    return false;
}

void Reading::fail(Shared& shared) {
    if (!shared.receiver)
        return;
    bool waking = false;
    {
        const std::lock_guard lock(shared.handOverMutex);
        waking = shared.found.empty() && !shared.failed;
        shared.failed = true;
    }
    if (waking)
        QMetaObject::invokeMethod(shared.receiver, &Reading::takeWhatArrived, Qt::QueuedConnection);
}

Reading::Reading(UserFile file, bool counted, std::function<void(LineIndex::Found)> arrived,
                 std::function<void()> failed, QObject* parent)
    : QObject(parent)
    , bytes_(file.room(), Qt::Uninitialized)
    , size_(bytes_.size())
    , shared_(std::make_shared<Shared>())
    , arrived_(std::move(arrived))
    , failed_(std::move(failed)) {
    shared_->receiver = this;
    // Taken here, before the bytes are shared, so that writing to them never copies them.
    shared_->bytes = bytes_.data();
    // The thread holds no share of the bytes: a read stuck in the system writes into the thread's own
    // buffer, so that cancelling can let the bytes go at once.
    auto steps = std::make_shared<Steps>(std::move(file), counted);
    // The first step is the window's own where the system has the bytes at hand, as it has a local file
    // read lately: its first screen then waits for no other thread to get its turn on a core, which on
    // busy cores took several times as long as the read. Where the read would wait, the thread does it.
    try {
        const qint64 read = steps->file.readWithoutWaiting(steps->buffer.get(), steps->wanted());
        const std::lock_guard lock(shared_->mutex);
        // An end is left to a read that waits, to be sure of it.
        if (read > 0 && take(*shared_, *steps, read))
            return;
    } catch (...) {
        const std::lock_guard lock(shared_->mutex);
        fail(*shared_);
        return;
    }
    auto work = [shared = shared_, steps = std::move(steps)] {
        try {
            for (;;) {
                const qint64 read = steps->file.read(steps->buffer.get(), steps->wanted());
                const std::lock_guard lock(shared->mutex);
                if (!shared->receiver || take(*shared, *steps, read))
                    return;
            }
        } catch (...) {
            // A read error, or no memory left for the index: no exception leaves the thread.
            const std::lock_guard lock(shared->mutex);
            fail(*shared);
        }
    };
    platform::runDetached(std::move(work));
}

Reading::~Reading() {
    const std::lock_guard lock(shared_->mutex);
    shared_->receiver = nullptr;
    shared_->bytes = nullptr;
}

} // namespace toolkit
