#include "toolkit/controls/UnshownFocus.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QEvent>
#include <QItemSelectionModel>
#include <QObject>
#include <QPersistentModelIndex>
#include <QSignalBlocker>
#include <QWidget>

namespace toolkit {

UnshownFocusUnheard::UnshownFocusUnheard() {
    if (living_++ == 0)
        previous_ = QAccessible::installUpdateHandler(&UnshownFocusUnheard::hear);
}

UnshownFocusUnheard::~UnshownFocusUnheard() {
    if (--living_ == 0)
        QAccessible::installUpdateHandler(previous_);
}

void UnshownFocusUnheard::hear(QAccessibleEvent* event) {
    if (event->type() == QAccessible::Focus) {
        const auto* widget = qobject_cast<const QWidget*>(event->object());
        if (widget && !widget->window()->isVisible())
            return;
    }
    if (previous_) {
        previous_(event);
        return;
    }
    // Without a handler of its own Qt hands the event to the platform's accessibility, which it does
    // only while no handler is installed.
    QAccessible::installUpdateHandler(nullptr);
    QAccessible::updateAccessibility(event);
    QAccessible::installUpdateHandler(&UnshownFocusUnheard::hear);
}

namespace {

// Takes the closed list's view off its entry when the list closes.
class ClosedListUnfocused : public QObject {
public:
    explicit ClosedListUnfocused(QComboBox& list) : QObject(&list), list_(list) {}

    void unfocus() const {
        QAbstractItemView* view = list_.view();
        if (!view->isVisible() && view->selectionModel() && view->selectionModel()->currentIndex().isValid())
            view->selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Hide)
            unfocus();
        return QObject::eventFilter(watched, event);
    }

private:
    QComboBox& list_;
};

// Takes an unfocused view off its entry, and gives it the entry back as the focus comes in.
class UnfocusedViewOffItsEntry : public QObject {
public:
    explicit UnfocusedViewOffItsEntry(QAbstractItemView& view) : QObject(&view), view_(view) {}

    void unfocus() {
        QItemSelectionModel* selection = view_.selectionModel();
        if (view_.hasFocus() || !selection || !selection->currentIndex().isValid())
            return;
        entry_ = selection->currentIndex();
        const QSignalBlocker unheard(selection);
        selection->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        QItemSelectionModel* selection = view_.selectionModel();
        if (event->type() == QEvent::FocusIn && selection && !selection->currentIndex().isValid() &&
            entry_.isValid()) {
            const QSignalBlocker unheard(selection);
            selection->setCurrentIndex(entry_, QItemSelectionModel::NoUpdate);
        } else if (event->type() == QEvent::FocusOut || event->type() == QEvent::Show) {
            unfocus();
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QAbstractItemView& view_;
    QPersistentModelIndex entry_;
};

} // namespace

void keepUnfocusedViewOffItsEntry(QAbstractItemView& view) {
    auto* unfocused = new UnfocusedViewOffItsEntry(view);
    view.installEventFilter(unfocused);
    if (view.selectionModel())
        QObject::connect(view.selectionModel(), &QItemSelectionModel::currentChanged, unfocused,
                         &UnfocusedViewOffItsEntry::unfocus, Qt::QueuedConnection);
    unfocused->unfocus();
}

void keepClosedListUnfocused(QComboBox& list) {
    auto* unfocused = new ClosedListUnfocused(list);
    list.view()->window()->installEventFilter(unfocused);
    // The program's own choices move the view too, and a user's pick after the list has closed.
    QObject::connect(&list, &QComboBox::currentIndexChanged, unfocused, &ClosedListUnfocused::unfocus);
    unfocused->unfocus();
}

} // namespace toolkit
