#include "toolkit/controls/SessionEnd.h"

#include <QGuiApplication>
#include <QSessionManager>
#include <QWidget>

namespace toolkit {

void askBeforeSessionEnds(QWidget& window, std::function<bool()> askToClose, std::function<void()> ending) {
    QObject::connect(
        qApp, &QGuiApplication::commitDataRequest, &window,
        [&window, askToClose = std::move(askToClose), ending = std::move(ending)](QSessionManager& manager) {
            if (window.isHidden() || !manager.allowsInteraction())
                return;
            // On X11 release() tells the session manager that the user let the session end, which a desktop
            // takes as the answer; Qt ends a cancelled interaction itself, and says it was cancelled.
            if (askToClose()) {
                ending();
                manager.release();
            } else {
                manager.cancel();
            }
        });
}

} // namespace toolkit
