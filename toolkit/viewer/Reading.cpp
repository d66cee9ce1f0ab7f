#include "toolkit/viewer/Reading.h"

#include "toolkit/base/Exceptions.h"
#include "toolkit/platform/Process.h"

#include <QElapsedTimer>
#include <QMetaObject>

#include <algorithm>
#include <cstring>
#include <deque>
#include <mutex>
#include <optional>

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
    std::mutex mutex;
    // All read and written under the mutex. Once the receiver is null, the thread neither writes to the
    // bytes nor hands anything over any more.
    Reading* receiver = nullptr;
    char* bytes = nullptr;
    std::deque<LineIndex::Found> found;
    bool failed = false;
};

void Reading::takeWhatArrived() {
    std::deque<LineIndex::Found> found;
    bool failed = false;
    {
        const std::lock_guard lock(shared_->mutex);
        found.swap(shared_->found);
        std::swap(failed, shared_->failed);
    }
    // Either call may end the reading; it goes later, once this has returned.
    for (LineIndex::Found& each : found)
        arrived_(std::move(each));
    if (failed)
        failed_();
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
    auto work = [shared = shared_, file = std::move(file), counted] {
        // Called under the mutex. What is found waits in the shared queue, which the window's thread
        // empties under the mutex too, so that all it reads was written before; one queued call wakes it.
        const auto handOver = [&shared](std::optional<LineIndex::Found> found) {
            const bool waking = shared->found.empty() && !shared->failed;
            if (found)
                shared->found.push_back(std::move(*found));
            else
                shared->failed = true;
            if (waking)
                QMetaObject::invokeMethod(shared->receiver, &Reading::takeWhatArrived, Qt::QueuedConnection);
        };
        try {
            const qint64 room = file.room();
            const std::unique_ptr<char[]> buffer(new char[size_t(std::min(room, laterRead))]);
            LineIndex::Scanner scanner(counted);
            QElapsedTimer sinceHandOver;
            sinceHandOver.start();
            qint64 got = 0;
            for (bool first = true; got < room; first = false) {
                const qint64 read =
                    file.read(buffer.get(), std::min(first ? firstRead : laterRead, room - got));
                const std::lock_guard lock(shared->mutex);
                if (!shared->receiver)
                    return;
                // At the end, or the file is shorter now than it was when opened.
                if (read == 0) {
                    handOver(scanner.scan(shared->bytes, got, true));
                    return;
                }
                std::memcpy(shared->bytes + got, buffer.get(), size_t(read));
                got += read;
                if (got == room && !file.sized())
                    throw IOException("Reading: the file is too large for the memory left");
                if (got == room) {
                    handOver(scanner.scan(shared->bytes, got, true));
                    return;
                }
                if (first || sinceHandOver.elapsed() >= handOverMilliseconds) {
                    handOver(scanner.scan(shared->bytes, got, false));
                    sinceHandOver.start();
                }
            }
        } catch (...) {
            // A read error, or no memory left for the index: no exception leaves the thread.
            const std::lock_guard lock(shared->mutex);
            if (shared->receiver)
                handOver(std::nullopt);
        }
    };
    platform::runDetached([work = std::make_shared<decltype(work)>(std::move(work))] {
        (*work)();
    });
}

Reading::~Reading() {
    const std::lock_guard lock(shared_->mutex);
    shared_->receiver = nullptr;
    shared_->bytes = nullptr;
}

} // namespace toolkit
