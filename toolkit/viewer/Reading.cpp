#include "toolkit/viewer/Reading.h"

#include "toolkit/base/Exceptions.h"

#include <QElapsedTimer>
#include <QMetaObject>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <thread>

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
    // Read and written under the mutex; once null, the thread neither writes to the bytes nor hands
    // anything over any more.
    Reading* receiver = nullptr;
    char* bytes = nullptr;
};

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
        // Calls back on the window's thread; called under the mutex, which keeps the receiver from going
        // while the call is queued, and a receiver that goes takes its queued calls along.
        const auto handOver = [&shared](std::function<void(Reading*)> call) {
            Reading* receiver = shared->receiver;
            QMetaObject::invokeMethod(
                receiver,
                [receiver, call = std::move(call)] {
                    call(receiver);
                },
                Qt::QueuedConnection);
        };
        const auto found = [](LineIndex::Found found) {
            return [found = std::make_shared<LineIndex::Found>(std::move(found))](Reading* receiver) {
                receiver->arrived_(std::move(*found));
            };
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
                    handOver(found(scanner.scan(shared->bytes, got, true)));
                    return;
                }
                std::memcpy(shared->bytes + got, buffer.get(), size_t(read));
                got += read;
                if (got == room && !file.sized())
                    throw IOException("Reading: the file is too large for the memory left");
                if (got == room) {
                    handOver(found(scanner.scan(shared->bytes, got, true)));
                    return;
                }
                if (first || sinceHandOver.elapsed() >= handOverMilliseconds) {
                    handOver(found(scanner.scan(shared->bytes, got, false)));
                    sinceHandOver.start();
                }
            }
        } catch (...) {
            // A read error, or no memory left for the index: no exception leaves the thread.
            const std::lock_guard lock(shared->mutex);
            if (shared->receiver)
                handOver([](Reading* receiver) {
                    receiver->failed_();
                });
        }
    };
    // A thread of the system's, not a QThread: it needs no event loop, and a QThread's would hold a
    // descriptor of its own for as long as a read is stuck.
    std::thread(std::move(work)).detach();
}

Reading::~Reading() {
    const std::lock_guard lock(shared_->mutex);
    shared_->receiver = nullptr;
    shared_->bytes = nullptr;
}

} // namespace toolkit
