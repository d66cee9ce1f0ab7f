#include "toolkit/controls/ComboBox.h"

#include "toolkit/base/Exceptions.h"
#include "toolkit/base/SpokenText.h"
#include "toolkit/controls/EventLoop.h"

#include <QAbstractItemView>
#include <QAbstractListModel>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QComboBox>
#include <QCoreApplication>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QWheelEvent>
#include <QLineEdit>
#include <QSignalBlocker>

#include <algorithm>

namespace toolkit {
namespace {

// A list's entries as plain texts. Qt's default model keeps an item object per entry, which costs more
// than reading the whole section the entries come from.
class Entries : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent) const override {
        return parent.isValid() ? 0 : int(texts_.size());
    }

    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid() || index.row() >= texts_.size())
            return {};
        if (role == Qt::AccessibleTextRole)
            return spokenText(texts_.at(index.row()));
        if (role != Qt::DisplayRole && role != Qt::EditRole)
            return {};
        return texts_.at(index.row());
    }

    bool setData(const QModelIndex& index, const QVariant& value, int role) override {
        if (!index.isValid() || index.row() >= texts_.size() ||
            (role != Qt::DisplayRole && role != Qt::EditRole))
            return false;
        texts_[index.row()] = value.toString();
        emit dataChanged(index, index, {role});
        return true;
    }

    bool insertRows(int row, int count, const QModelIndex& parent) override {
        if (parent.isValid() || row < 0 || row > texts_.size() || count < 1)
            return false;
        beginInsertRows(parent, row, row + count - 1);
        texts_.insert(row, count, QString());
        endInsertRows();
        return true;
    }

    bool removeRows(int row, int count, const QModelIndex& parent) override {
        if (parent.isValid() || row < 0 || count < 1 || row + count > texts_.size())
            return false;
        beginRemoveRows(parent, row, row + count - 1);
        texts_.remove(row, count);
        endRemoveRows();
        return true;
    }

    void append(const QStringList& texts) {
        if (texts.isEmpty())
            return;
        beginInsertRows({}, int(texts_.size()), int(texts_.size() + texts.size() - 1));
        texts_ += texts;
        endInsertRows();
    }

private:
    QStringList texts_;
};

class ListWidget : public QComboBox {
    Q_OBJECT

public:
    // A closed drop-down's highlighted entry, cleared: also after a choice the program makes while it is
    // closed, which Qt 6.8 marks there too.
    void forgetHighlight() {
        if (!view()->isVisible())
            view()->selectionModel()->clear();
    }

protected:
    // The drop-down of a list without a choice opens on its first entry, highlighted. QComboBox leaves
    // nothing highlighted but makes the first entry current, so that Down would skip it. A list with a
    // choice opens on it: Qt 6.11 takes the highlight from the view, which forgetHighlight cleared.
    void showPopup() override {
        QComboBox::showPopup();
        if (count() > 0)
            view()->selectionModel()->setCurrentIndex(
                model()->index(std::max(currentIndex(), 0), modelColumn()),
                QItemSelectionModel::ClearAndSelect);
    }

    // The closed drop-down keeps its current and selected entry, which a screen reader then hears as
    // focused beside the list itself; the list holds the choice anyway. Cleared once QComboBox has taken
    // the entry, which it reads after closing the drop-down.
    void hidePopup() override {
        QComboBox::hidePopup();
        QMetaObject::invokeMethod(
            this,
            [this] {
                forgetHighlight();
            },
            Qt::QueuedConnection);
    }

    // A closed QComboBox takes the next entry on an arrow key, a typed letter or a turn of the wheel, and
    // each such step is a pick the window acts on at once. A closed list opens instead, its choice or else
    // its first entry highlighted, and a typed letter moves the highlight there; only Enter or a click in
    // the drop-down picks.
    void keyPressEvent(QKeyEvent* event) override {
        if (isEditable() || !movesTheSelection(*event)) {
            QComboBox::keyPressEvent(event);
            return;
        }
        showPopup();
        if (!event->text().isEmpty() && event->text().at(0).isPrint())
            QCoreApplication::sendEvent(view(), event);
        event->accept();
    }

    void wheelEvent(QWheelEvent* event) override {
        if (isEditable())
            QComboBox::wheelEvent(event);
        else
            event->ignore();
    }

private:
    // QComboBox moves on the navigation keys whatever modifier is held (Ctrl+End, Alt+Up); a letter with
    // Ctrl, Alt or Meta is a shortcut and goes on.
    static bool movesTheSelection(const QKeyEvent& event) {
        switch (event.key()) {
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_Left:
        case Qt::Key_Right:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
        case Qt::Key_Home:
        case Qt::Key_End:
            return true;
        default:
            if (event.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
                return false;
            return !event.text().isEmpty() && event.text().at(0).isPrint() && event.key() != Qt::Key_Space;
        }
    }
};

// Qt announces a list on Linux by the text of its choice, as it is shown; a screen reader gets it as a
// speech engine reads it. The drop-down and, for a list the user can type into, the line edit are its
// children, as in Qt's own interface.
class ListAccessible : public QAccessibleWidget {
public:
    explicit ListAccessible(QComboBox* list) : QAccessibleWidget(list, QAccessible::ComboBox) {}

    QAccessibleInterface* child(int index) const override {
        if (index == 0)
            return QAccessible::queryAccessibleInterface(list()->view());
        if (index == 1 && list()->isEditable())
            return QAccessible::queryAccessibleInterface(list()->lineEdit());
        return nullptr;
    }

    int childCount() const override { return list()->isEditable() ? 2 : 1; }

    int indexOfChild(const QAccessibleInterface* child) const override {
        if (child->object() == list()->view())
            return 0;
        if (list()->isEditable() && child->object() == list()->lineEdit())
            return 1;
        return -1;
    }

    QString text(QAccessible::Text kind) const override {
        QString text;
        if (kind == QAccessible::Name || kind == QAccessible::Value)
            text = spokenText(list()->isEditable() ? list()->lineEdit()->text() : list()->currentText());
        return text.isEmpty() ? QAccessibleWidget::text(kind) : text;
    }

    QStringList actionNames() const override { return {showMenuAction(), pressAction()}; }

    void doAction(const QString& action) override {
        if (action != showMenuAction() && action != pressAction())
            return;
        if (list()->view()->isVisible())
            list()->hidePopup();
        else
            list()->showPopup();
    }

private:
    QComboBox* list() const { return static_cast<QComboBox*>(widget()); }
};

ListWidget* newListWidget() {
    installAccessibleFactory(accessibleAs<ListWidget, ListAccessible>);
    return new ListWidget;
}

} // namespace

ComboBox::ComboBox() : Control(newListWidget()) {
    combo()->setModel(new Entries(combo()));
    // QComboBox selects the first entry when an empty list gets entries, unless it has a placeholder; a
    // blank one keeps a list without a selection and shows nothing in its place.
    combo()->setPlaceholderText(QStringLiteral(" "));
    combo()->setMaxVisibleItems(30);
    // Only a user's pick reaches this connection; the program's own changes are made with signals blocked.
    QObject::connect(combo(), &QComboBox::currentIndexChanged, combo(),
                     raiseFromEventLoop(this, SelectedIndexChanged));
}

QComboBox* ComboBox::combo() const { return static_cast<QComboBox*>(widget()); }

void ComboBox::ObjectCollection::Add(const QString& item) { AddRange({item}); }

void ComboBox::ObjectCollection::AddRange(const QStringList& items) {
    for (const QString& item : items) {
        if (item.isNull())
            throw ArgumentNullException("ComboBox.Items.Add: an item is null");
    }
    QComboBox* combo = owner_.combo();
    const QSignalBlocker blocker(combo);
    const int selected = combo->currentIndex();
    static_cast<Entries*>(combo->model())->append(items);
    // The blank placeholder already keeps QComboBox from selecting the first entry of a list that was
    // empty; this keeps the rule should a style or a later Qt select it all the same.
    if (combo->currentIndex() != selected)
        combo->setCurrentIndex(selected);
}

void ComboBox::ObjectCollection::Clear() {
    // QComboBox::clear announces the lost selection; emptying a list is silent.
    QComboBox* combo = owner_.combo();
    const QSignalBlocker blocker(combo);
    combo->clear();
    if (combo->isEditable())
        combo->clearEditText();
}

int ComboBox::ObjectCollection::Count() const { return owner_.combo()->count(); }

QString ComboBox::ObjectCollection::operator[](int index) const {
    if (index < 0 || index >= Count())
        throw ArgumentOutOfRangeException("ComboBox.Items: index out of range");
    return owner_.combo()->itemText(index);
}

void ComboBox::setDropDownStyle(ComboBoxStyle style) {
    const QSignalBlocker blocker(combo());
    combo()->setEditable(style == ComboBoxStyle::DropDown);
}

int ComboBox::SelectedIndex() const { return combo()->currentIndex(); }

void ComboBox::setSelectedIndex(int index) {
    // QComboBox takes an index out of range as -1; the list refuses it instead.
    if (index < -1 || index >= combo()->count())
        throw ArgumentOutOfRangeException("ComboBox.SelectedIndex: index out of range");
    if (index == combo()->currentIndex())
        return;
    {
        const QSignalBlocker blocker(combo());
        combo()->setCurrentIndex(index);
    }
    static_cast<ListWidget*>(combo())->forgetHighlight();
    SelectedIndexChanged.Raise(this);
}

QString ComboBox::Text() const {
    if (combo()->isEditable())
        return combo()->currentText();
    return combo()->currentIndex() < 0 ? QString("") : combo()->currentText();
}

void ComboBox::setText(const QString& text) {
    const int match = combo()->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (match >= 0) {
        setSelectedIndex(match);
    } else if (combo()->isEditable()) {
        const QSignalBlocker blocker(combo());
        combo()->setEditText(text);
    } else {
        setSelectedIndex(-1);
    }
}

void ComboBox::setAccessibleName(const QString& name) {
    Control::setAccessibleName(name);
    combo()->view()->setAccessibleName(widget()->accessibleName());
}

void ComboBox::setBackColor(const QColor& color) {
    // A list the user cannot type into is drawn as a button, so its face takes the colour too.
    setPaletteColor(*combo(), {QPalette::Base, QPalette::Button}, color);
}

} // namespace toolkit

#include "ComboBox.moc"
