#include "toolkit/controls/EventLoop.h"

#include "toolkit/controls/Application.h"
#include "toolkit/controls/MessageBox.h"

#include <QString>

#include <exception>

namespace toolkit {
namespace {

QString describe(const std::exception_ptr& failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("unknown failure");
    }
}

} // namespace

void runFromEventLoop(const std::function<void()>& call) {
    // Qt is not built to carry exceptions, so a failure stops here, where Qt called into the program.
    try {
        call();
    } catch (...) {
        if (!askToContinue(describe(std::current_exception())))
            Application::Exit();
    }
}

} // namespace toolkit
