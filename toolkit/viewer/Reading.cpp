#include "toolkit/viewer/Reading.h"

#include <QElapsedTimer>
#include <QThread>

#include <algorithm>
#include <mutex>

namespace toolkit {
namespace {

// The first read is small, so that the first screen shows as soon as a slow file system gives it; the
// others are large enough that a fast one reads at its own speed.
constexpr qint64 firstRead = qint64(64) << 10;
constexpr qint64 laterRead = qint64(1) << 20;
// What was found is handed over about once a frame.
constexpr qint64 handOverMilliseconds = 16;

} // namespace

struct Reading::Shared {
    std::mutex mutex;
    // Read and written under the mutex; once set, the thread hands nothing over any more.
    Reading* receiver = nullptr;
};

Reading::Reading(platform::Descriptor file, qint64 size, std::function<void(LineIndex::Found)> arrived,
                 std::function<void()> failed, QObject* parent)
    : QObject(parent)
    , bytes_(size, Qt::Uninitialized)
    , size_(size)
    , shared_(std::make_shared<Shared>())
    , arrived_(std::move(arrived))
    , failed_(std::move(failed)) {
    shared_->receiver = this;
    // Taken here, before the bytes are shared, so that writing to them never copies them.
    char* const data = bytes_.data();
    // Both hold the bytes, so that they outlive the view when it goes first.
    auto work = [shared = shared_, file = std::make_shared<platform::Descriptor>(std::move(file)),
                 bytes = bytes_, data, size] {
        // Calls back on the window's thread unless cancelled; the mutex keeps the receiver from going
        // while the call is queued, and a receiver that goes takes its queued calls along.
        const auto handOver = [&shared](std::function<void(Reading*)> call) {
            const std::lock_guard lock(shared->mutex);
            Reading* receiver = shared->receiver;
            if (receiver)
                QMetaObject::invokeMethod(
                    receiver,
                    [receiver, call = std::move(call)] {
                        call(receiver);
                    },
                    Qt::QueuedConnection);
            return receiver != nullptr;
        };
        const auto found = [](LineIndex::Found found) {
            return [found = std::make_shared<LineIndex::Found>(std::move(found))](Reading* receiver) {
                receiver->arrived_(std::move(*found));
            };
        };
        try {
            LineIndex::Scanner scanner;
            QElapsedTimer sinceHandOver;
            sinceHandOver.start();
            qint64 got = 0;
            for (bool first = true; got < size; first = false) {
                const qint64 read = platform::readSome(*file, data + got,
                                                       std::min(first ? firstRead : laterRead, size - got));
                // The file is shorter now than it was when opened.
                if (read == 0)
                    break;
                got += read;
                if (first || sinceHandOver.elapsed() >= handOverMilliseconds) {
                    if (!handOver(found(scanner.scan(data, got, false))))
                        return;
                    sinceHandOver.start();
                }
            }
            file->close();
            handOver(found(scanner.scan(data, got, true)));
        } catch (...) {
            // A read error, or no memory left for the index: no exception leaves the thread.
            handOver([](Reading* receiver) {
                receiver->failed_();
            });
        }
    };
    QThread* thread = QThread::create(std::move(work));
    QObject::connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    thread->start();
}

Reading::~Reading() {
    const std::lock_guard lock(shared_->mutex);
    shared_->receiver = nullptr;
}

} // namespace toolkit
