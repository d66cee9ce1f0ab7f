#include "toolkit/platform/Process.h"

#include <QObject>
#include <QThread>

namespace toolkit::platform {

// A write past a file size limit fails as a write; Windows sends no signal for it.
void keepRunningAtFileSizeLimit() {}

// A QThread, not std::thread: linked statically with mingw-w64's threads, a program with std::thread in
// it crashed under Wine at its first exception, before any thread had started.
void runDetached(std::function<void()> work) {
    QThread* thread = QThread::create(std::move(work));
    QObject::connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    thread->start();
}

} // namespace toolkit::platform
