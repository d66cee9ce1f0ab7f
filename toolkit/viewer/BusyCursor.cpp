#include "toolkit/viewer/BusyCursor.h"

#include <QAbstractScrollArea>
#include <QEvent>
#include <QGuiApplication>
#include <QWidget>

namespace toolkit {
namespace {

constexpr qint64 momentMilliseconds = 200;

BusyCursor* current = nullptr;

// Takes the busy cursor away at the result's next paint, or when the result goes before it paints.
class UntilPainted : public QObject {
public:
    explicit UntilPainted(QWidget* result) : QObject(result) { result->installEventFilter(this); }
    ~UntilPainted() override { QGuiApplication::restoreOverrideCursor(); }

    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint || event->type() == QEvent::Hide)
            deleteLater();
        return false;
    }
};

} // namespace

BusyCursor::BusyCursor(QWidget* result) : result_(result) {
    // A scroll area paints its content in its viewport.
    if (auto* area = qobject_cast<QAbstractScrollArea*>(result))
        result_ = area->viewport();
    started_.start();
    current = this;
}

BusyCursor::~BusyCursor() {
    current = nullptr;
    if (shown_)
        new UntilPainted(result_);
}

void BusyCursor::poll() {
    if (!current || current->shown_ || current->started_.elapsed() < momentMilliseconds)
        return;
    current->shown_ = true;
    // The X11 platform sends the cursor to the server at once, while the work goes on.
    QGuiApplication::setOverrideCursor(Qt::BusyCursor);
}

} // namespace toolkit
