#include "support/ScriptedResponder.h"
#include "toolkit/base/Drawing.h"
#include "toolkit/base/Exceptions.h"
#include "toolkit/base/Fonts.h"
#include "toolkit/controls/Button.h"
#include "toolkit/controls/ComboBox.h"
#include "toolkit/controls/Form.h"
#include "toolkit/controls/Label.h"
#include "toolkit/controls/MenuStrip.h"
#include "toolkit/controls/PictureBox.h"
#include "toolkit/controls/RadioButton.h"
#include "toolkit/controls/TextBox.h"
#include "toolkit/controls/ToolStripMenuItem.h"

#include <QAbstractItemView>
#include <QAction>
#include <QComboBox>
#include <QEnterEvent>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>
#include <QWidget>

#include <stdexcept>

using namespace toolkit;

// Lets the button table below carry a FlatStyle as a column. The macro has to stand outside any
// namespace.
Q_DECLARE_METATYPE(toolkit::FlatStyle)

namespace {

// Counts the events a control raises, and records the order in which several controls raise theirs.
struct EventLog {
    // Entries in the order raised, either "name" or "name:state", such as "a:on".
    QStringList entries;
    // The state is asked for when the event is raised, not when the watch is set up, so an entry
    // shows what a handler would read at that moment. The handler keeps a pointer to this log,
    // which therefore must stay at its address while the events can still fire.
    void watch(Event<>& event, const QString& name, const std::function<QString()>& state = {}) {
        event += [this, name, state](Object*, EventArgs&) {
            entries << (state ? name + ":" + state() : name);
        };
    }
};

// A form with three radio buttons and two lists, shown on the offscreen platform.
struct Fixture {
    Form form;
    RadioButton a, b, c;
    ComboBox list;
    ComboBox editable;
    EventLog log;

    Fixture() {
        for (Control* control : std::initializer_list<Control*> {&a, &b, &c, &list, &editable})
            form.Controls.Add(*control);
        a.setLocation(0, 0);
        b.setLocation(0, 30);
        c.setLocation(0, 60);
        list.setLocation(0, 90);
        list.setDropDownStyle(ComboBoxStyle::DropDownList);
        editable.setLocation(0, 120);
        editable.setDropDownStyle(ComboBoxStyle::DropDown);
        for (RadioButton* button : {&a, &b, &c})
            button->setText("radio");
        log.watch(a.CheckedChanged, "a", [this] {
            return a.Checked() ? QString("on") : QString("off");
        });
        log.watch(b.CheckedChanged, "b", [this] {
            return b.Checked() ? QString("on") : QString("off");
        });
        log.watch(c.CheckedChanged, "c", [this] {
            return c.Checked() ? QString("on") : QString("off");
        });
        log.watch(list.SelectedIndexChanged, "list", [this] {
            return QString::number(list.SelectedIndex());
        });
        form.setClientSize(200, 200);
        form.Show();
    }

    // An entry's text ends in its own index, "entry 0" for the first, and all begin with the
    // letter e, which the typed letter test relies on.
    void fill(ComboBox& box, int count) {
        for (int i = 0; i < count; ++i)
            box.Items.Add(QString("entry %1").arg(i));
    }
};

} // namespace

class ToolkitControlsTest : public QObject {
    Q_OBJECT

private slots:
    // An index of -1 with an empty text is the state of a list without a choice. Adding entries
    // must not leave it, in either drop-down style.
    void fillingAListSelectsNothingAndRaisesNothing() {
        Fixture f;
        f.fill(f.list, 3);
        f.fill(f.editable, 3);
        QCOMPARE(f.list.SelectedIndex(), -1);
        QCOMPARE(f.list.Text(), QString(""));
        QCOMPARE(f.editable.SelectedIndex(), -1);
        QCOMPARE(f.editable.Text(), QString(""));
        QCOMPARE(f.list.Items.Count(), 3);
        QCOMPARE(f.list.Items[2], QString("entry 2"));
        QVERIFY(f.log.entries.isEmpty());
    }

    // Clearing drops the selection from 1 to -1 without an event, whereas writing -1 to the index
    // does raise one, as the next test shows. Code that reacts to the event is therefore not told
    // when a list is emptied.
    void emptyingASelectedListRaisesNothing() {
        Fixture f;
        f.fill(f.list, 3);
        f.list.setSelectedIndex(1);
        f.log.entries.clear();
        f.list.Items.Clear();
        f.list.setText("");
        QCOMPARE(f.list.SelectedIndex(), -1);
        QCOMPARE(f.list.Text(), QString(""));
        QCOMPARE(f.list.Items.Count(), 0);
        QVERIFY(f.log.entries.isEmpty());
    }

    // Three writes give two events: the second 2 changes nothing and stays silent, while -1 takes
    // the choice away and counts as a change.
    void writingSelectedIndexRaisesOnceOnlyOnAChange() {
        Fixture f;
        f.fill(f.list, 3);
        f.list.setSelectedIndex(2);
        f.list.setSelectedIndex(2);
        f.list.setSelectedIndex(-1);
        QCOMPARE(f.log.entries, QStringList({"list:2", "list:-1"}));
    }

    // With three entries the valid range is -1 to 2, so 3 and -2 are the nearest values outside
    // it.
    void selectedIndexOutOfRangeFailsAndKeepsTheSelection_data() {
        QTest::addColumn<int>("index");
        QTest::newRow("number of entries") << 3;
        QTest::newRow("far past the end") << 99;
        QTest::newRow("below -1") << -2;
    }

    // The earlier selection of 1 shows that the index is checked before anything changes: it is
    // still there after the exception, and no event came.
    void selectedIndexOutOfRangeFailsAndKeepsTheSelection() {
        QFETCH(int, index);
        Fixture f;
        f.fill(f.list, 3);
        f.list.setSelectedIndex(1);
        f.log.entries.clear();
        QVERIFY_THROWS_EXCEPTION(ArgumentOutOfRangeException, f.list.setSelectedIndex(index));
        QCOMPARE(f.list.SelectedIndex(), 1);
        QVERIFY(f.log.entries.isEmpty());
    }

    // QString() is a null string, which Qt tells apart from an empty one. The entry is refused
    // before it is added.
    void addingANullTextFails() {
        Fixture f;
        QVERIFY_THROWS_EXCEPTION(ArgumentNullException, f.list.Items.Add(QString()));
        QCOMPARE(f.list.Items.Count(), 0);
    }

    // Neither hiding nor disabling stops the program from choosing an entry and reading its text.
    // Both limit only the user.
    void theHiddenEditableListReadsItsSelectedEntry() {
        Fixture f;
        f.editable.setVisible(false);
        f.editable.setEnabled(false);
        f.fill(f.editable, 4);
        f.editable.setSelectedIndex(3);
        QCOMPARE(f.editable.Text(), QString("entry 3"));
        f.editable.Items.Clear();
        f.editable.setText("");
        QCOMPARE(f.editable.Text(), QString(""));
        QCOMPARE(f.editable.SelectedIndex(), -1);
    }

    // The first list belongs to no form and is never shown, yet its text follows the index, and
    // then takes a text that is not among its entries. The second half tells the styles apart by
    // the widget: a QComboBox has a line edit only while it is editable.
    void aTypableListTakesAnyTextAndShowsALineToTypeIn() {
        ComboBox neverShown;
        neverShown.setDropDownStyle(ComboBoxStyle::DropDown);
        neverShown.Items.AddRange({"a", "b"});
        neverShown.setSelectedIndex(1);
        QCOMPARE(neverShown.Text(), QString("b"));
        neverShown.setText("( - )");
        QCOMPARE(neverShown.Text(), QString("( - )"));
        Fixture f;
        QVERIFY(static_cast<QComboBox*>(f.editable.widget())->lineEdit());
        QVERIFY(!static_cast<QComboBox*>(f.list.widget())->lineEdit());
    }

    // Opening the list highlights an entry but does not choose it, so the log is still empty until
    // Enter. The Enter goes to the view, because the open drop-down takes the keys. Once disabled,
    // the list does not even open, and the earlier choice stays.
    void aUsersPickRaisesTheEventOnceAndADisabledListTakesNone() {
        Fixture f;
        f.fill(f.list, 3);
        auto* combo = static_cast<QComboBox*>(f.list.widget());
        combo->setFocus();
        // Down opens the list on its first entry, and Enter takes it.
        QTest::keyClick(combo, Qt::Key_Down);
        QVERIFY(combo->view()->isVisible());
        QVERIFY(f.log.entries.isEmpty());
        QTest::keyClick(combo->view(), Qt::Key_Return);
        QCOMPARE(f.log.entries, QStringList({"list:0"}));
        f.list.setEnabled(false);
        QTest::keyClick(combo, Qt::Key_Down);
        QVERIFY(!combo->view()->isVisible());
        QCOMPARE(f.list.SelectedIndex(), 0);
        QCOMPARE(f.log.entries.size(), 1);
    }

    // A row gives either a key or a letter; '\0' in the letter column means that the key counts. A
    // plain QComboBox can change its choice on arrows or a typed letter while closed, and each of
    // these rows expects the list to open instead.
    void aKeyOnAClosedListOpensItAndPicksNothing_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<char>("letter");
        QTest::addColumn<int>("modifiers");
        const int none = Qt::NoModifier;
        QTest::newRow("down arrow") << int(Qt::Key_Down) << '\0' << none;
        QTest::newRow("up arrow") << int(Qt::Key_Up) << '\0' << none;
        QTest::newRow("right arrow") << int(Qt::Key_Right) << '\0' << none;
        QTest::newRow("left arrow") << int(Qt::Key_Left) << '\0' << none;
        QTest::newRow("page down") << int(Qt::Key_PageDown) << '\0' << none;
        QTest::newRow("page up") << int(Qt::Key_PageUp) << '\0' << none;
        QTest::newRow("home") << int(Qt::Key_Home) << '\0' << none;
        QTest::newRow("end") << int(Qt::Key_End) << '\0' << none;
        // The letter fits all the entries, so a search by first letter would have somewhere to go.
        // The 0 in the key column is not used.
        QTest::newRow("first letter of an entry") << 0 << 'e' << none;
        QTest::newRow("Ctrl+Home") << int(Qt::Key_Home) << '\0' << int(Qt::ControlModifier);
        QTest::newRow("Ctrl+End") << int(Qt::Key_End) << '\0' << int(Qt::ControlModifier);
        QTest::newRow("Ctrl+Page Down") << int(Qt::Key_PageDown) << '\0' << int(Qt::ControlModifier);
        QTest::newRow("Alt+Up") << int(Qt::Key_Up) << '\0' << int(Qt::AltModifier);
        QTest::newRow("Alt+Down") << int(Qt::Key_Down) << '\0' << int(Qt::AltModifier);
        QTest::newRow("Meta+Down") << int(Qt::Key_Down) << '\0' << int(Qt::MetaModifier);
        QTest::newRow("Shift+Down") << int(Qt::Key_Down) << '\0' << int(Qt::ShiftModifier);
    }

    void aKeyOnAClosedListOpensItAndPicksNothing() {
        QFETCH(int, key);
        QFETCH(char, letter);
        QFETCH(int, modifiers);
        Fixture f;
        f.fill(f.list, 3);
        // The middle of three entries leaves room both ways, so a key that moved the choice up or
        // down would show.
        f.list.setSelectedIndex(1);
        f.log.entries.clear();
        auto* combo = static_cast<QComboBox*>(f.list.widget());
        combo->setFocus();
        if (letter)
            QTest::keyClick(combo, letter);
        else
            QTest::keyClick(combo, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QVERIFY(combo->view()->isVisible());
        QCOMPARE(f.list.SelectedIndex(), 1);
        QVERIFY2(f.log.entries.isEmpty(), qPrintable(f.log.entries.join(", ")));
        // Escape closes it again with the choice as it was.
        QTest::keyClick(combo->view(), Qt::Key_Escape);
        QVERIFY(!combo->view()->isVisible());
        QCOMPARE(f.list.SelectedIndex(), 1);
        QVERIFY(f.log.entries.isEmpty());
    }

    // However it opens, the drop-down highlights the list's choice, or its first entry while it has none,
    // so that Enter takes what the user sees highlighted and Down moves on from there.
    void anOpenedListHighlightsItsChoiceOrElseItsFirstEntry_data() {
        QTest::addColumn<QString>("opener");
        QTest::addColumn<int>("selected");
        QTest::addColumn<int>("highlighted");
        QTest::newRow("space bar, no choice") << "space" << -1 << 0;
        QTest::newRow("down arrow, no choice") << "down" << -1 << 0;
        QTest::newRow("click, no choice") << "click" << -1 << 0;
        QTest::newRow("space bar, third entry chosen") << "space" << 2 << 2;
        QTest::newRow("down arrow, third entry chosen") << "down" << 2 << 2;
    }

    // After the opener, Down and Enter show that the highlight is where moving really starts. With
    // the third entry chosen the view opens on row 2, Down goes to row 3, and Enter logs "list:3".
    // That is why the list has four entries here. The opening key itself must not move the
    // highlight.
    void anOpenedListHighlightsItsChoiceOrElseItsFirstEntry() {
        QFETCH(QString, opener);
        QFETCH(int, selected);
        QFETCH(int, highlighted);
        Fixture f;
        f.fill(f.list, 4);
        f.list.setSelectedIndex(selected);
        f.log.entries.clear();
        auto* combo = static_cast<QComboBox*>(f.list.widget());
        combo->setFocus();
        if (opener == "click")
            QTest::mouseClick(combo, Qt::LeftButton);
        else
            QTest::keyClick(combo, opener == "space" ? Qt::Key_Space : Qt::Key_Down);
        QAbstractItemView* view = combo->view();
        QVERIFY(view->isVisible());
        QCOMPARE(view->currentIndex().row(), highlighted);
        // Qt keeps the current row and the selected rows apart, and both have to agree for the
        // user to see what Enter will take.
        QVERIFY(view->selectionModel()->isSelected(view->currentIndex()));
        QTest::keyClick(view, Qt::Key_Down);
        QTest::keyClick(view, Qt::Key_Return);
        QCOMPARE(f.list.SelectedIndex(), highlighted + 1);
        QCOMPARE(f.log.entries, QStringList({QString("list:%1").arg(highlighted + 1)}));
    }

    void theWheelOverAClosedListDoesNothing_data() {
        // 120 is one notch of a common mouse wheel in Qt's units, and a negative value turns
        // towards the user.
        QTest::addColumn<int>("turn");
        QTest::newRow("towards the user") << -120;
        QTest::newRow("away from the user") << 120;
    }

    // The event goes straight to the widget, with a point inside it. From the middle entry either
    // direction could move the choice, so an unchanged index means that the wheel was ignored.
    void theWheelOverAClosedListDoesNothing() {
        QFETCH(int, turn);
        Fixture f;
        f.fill(f.list, 3);
        f.list.setSelectedIndex(1);
        f.log.entries.clear();
        const QPointF inside(10, 10);
        QWheelEvent wheel(inside, f.list.widget()->mapToGlobal(inside), QPoint(), QPoint(0, turn),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(f.list.widget(), &wheel);
        QCOMPARE(f.list.SelectedIndex(), 1);
        QVERIFY(f.log.entries.isEmpty());
        QVERIFY(!static_cast<QComboBox*>(f.list.widget())->view()->isVisible());
    }

    // The font is changed a second time after the drop-down has already been open once. A font
    // passed on only at the first opening would pass the first comparison and fail the second.
    void anOpenedListShowsItsEntriesInTheListsFont() {
        Fixture f;
        f.fill(f.list, 3);
        auto* combo = static_cast<QComboBox*>(f.list.widget());
        QFont large("DejaVu Sans", 14);
        f.list.setFont(large);
        combo->showPopup();
        QCOMPARE(combo->view()->font(), large);
        combo->hidePopup();
        large.setBold(true);
        f.list.setFont(large);
        combo->showPopup();
        QCOMPARE(combo->view()->font(), large);
        combo->hidePopup();
    }

    // The second click logs "a:off" before "b:on", so a handler for b already finds a unchecked.
    // The opposite order would let it see two checked buttons.
    void aClickUnchecksThePreviousButtonFirst() {
        Fixture f;
        QTest::mouseClick(f.a.widget(), Qt::LeftButton);
        QTest::mouseClick(f.b.widget(), Qt::LeftButton);
        QCOMPARE(f.log.entries, QStringList({"a:on", "a:off", "b:on"}));
        f.log.entries.clear();
        QTest::mouseClick(f.b.widget(), Qt::LeftButton);
        QVERIFY2(f.log.entries.isEmpty(), "clicking the checked button raises nothing");
        QVERIFY(f.b.Checked());
    }

    // Unchecking a, which is not checked, raises nothing. Unchecking b leaves the group with no
    // choice at all, which a plain exclusive group of Qt radio buttons refuses.
    void theProgramCanUncheckTheCheckedButton() {
        Fixture f;
        f.b.setChecked(true);
        f.a.setChecked(false);
        QCOMPARE(f.log.entries, QStringList({"b:on"}));
        f.b.setChecked(false);
        QCOMPARE(f.log.entries, QStringList({"b:on", "b:off"}));
        QVERIFY(!f.a.Checked() && !f.b.Checked() && !f.c.Checked());
        // The group still works for the user afterwards.
        QTest::mouseClick(f.c.widget(), Qt::LeftButton);
        QTest::mouseClick(f.a.widget(), Qt::LeftButton);
        QVERIFY(f.a.Checked() && !f.c.Checked());
    }

    // The same order as for clicks holds when the program does the checking, so handlers need not
    // know who made the change.
    void checkingByProgramUnchecksTheOtherFirst() {
        Fixture f;
        f.a.setChecked(true);
        f.c.setChecked(true);
        QCOMPARE(f.log.entries, QStringList({"a:on", "a:off", "c:on"}));
        QVERIFY(!f.a.Checked());
    }

    // The second click, on the enabled button, proves that the simulated click reaches it. Without
    // it, a count of 0 would also come from a click that missed.
    void aDisabledControlTakesNoClick() {
        Form form;
        Button button;
        form.Controls.Add(button);
        int clicks = 0;
        button.Click += [&clicks](Object*, EventArgs&) {
            ++clicks;
        };
        form.Show();
        button.setEnabled(false);
        QTest::mouseClick(button.widget(), Qt::LeftButton);
        QCOMPARE(clicks, 0);
        button.setEnabled(true);
        QTest::mouseClick(button.widget(), Qt::LeftButton);
        QCOMPARE(clicks, 1);
    }

    // The face shows the back colour itself, not a style's lighter shade of it, whether the button is at
    // rest, pressed or disabled; a transparent face shows the window behind it. A standard button is framed;
    // a popup one only while the mouse is over it.
    void aButtonsFaceIsExactlyItsBackColour_data() {
        // In the transparent rows the expected face is the window's red, which must be the same
        // colour as the one the test gives the form. The two popup rows are transparent for a
        // reason: only then does an unframed corner show the window, so that a missing frame can
        // be told from a present one.
        QTest::addColumn<QColor>("back");
        QTest::addColumn<FlatStyle>("style");
        QTest::addColumn<QString>("state");
        QTest::addColumn<QColor>("face");
        QTest::addColumn<bool>("framed");
        const QColor brand(0, 155, 187), darkGreen(0, 64, 0), window(200, 30, 30);
        QTest::newRow("brand colour") << brand << FlatStyle::Standard << "rest" << brand << true;
        QTest::newRow("brand colour, pressed") << brand << FlatStyle::Standard << "pressed" << brand << true;
        QTest::newRow("brand colour, disabled")
            << brand << FlatStyle::Standard << "disabled" << brand << true;
        QTest::newRow("dark green") << darkGreen << FlatStyle::Standard << "rest" << darkGreen << true;
        QTest::newRow("ControlLight")
            << Color::ControlLight << FlatStyle::Standard << "rest" << Color::ControlLight << true;
        QTest::newRow("transparent") << Color::Transparent << FlatStyle::Standard << "rest" << window << true;
        QTest::newRow("transparent popup")
            << Color::Transparent << FlatStyle::Popup << "rest" << window << false;
        QTest::newRow("transparent popup, the mouse over it")
            << Color::Transparent << FlatStyle::Popup << "hovered" << window << true;
    }

    // The button covers x from 10 to 89 and y from 10 to 33. The two face points, (15, 22) and
    // (84, 16), lie five pixels in from its left and right edges, clear of the frame and of the
    // short text in the middle. Two points far apart would also show up a gradient. The corner
    // (10, 10) belongs to the frame.
    void aButtonsFaceIsExactlyItsBackColour() {
        QFETCH(QColor, back);
        QFETCH(FlatStyle, style);
        QFETCH(QString, state);
        QFETCH(QColor, face);
        QFETCH(bool, framed);
        Form form;
        Button button;
        form.Controls.Add(button);
        form.setBackColor(QColor(200, 30, 30));
        form.setClientSize(100, 60);
        button.setLocation(10, 10);
        button.setSize(80, 24);
        button.setText("OK");
        button.setBackColor(back);
        button.setFlatStyle(style);
        button.setEnabled(state != "disabled");
        // Holds the button down without a mouse press, so that it is grabbed in that state and no
        // click is raised.
        static_cast<QPushButton*>(button.widget())->setDown(state == "pressed");
        form.Show();
        if (state == "hovered") {
            // No real pointer moves over the button here, so the event is made by hand. Its point
            // (40, 12) is the middle of the 80 by 24 button, in the button's own coordinates.
            QEnterEvent enter(QPointF(40, 12), QPointF(40, 12),
                              button.widget()->mapToGlobal(QPointF(40, 12)));
            QCoreApplication::sendEvent(button.widget(), &enter);
        }
        const QImage shot = form.widget()->grab().toImage();
        QCOMPARE(shot.pixelColor(15, 22), face);
        QCOMPARE(shot.pixelColor(84, 16), face);
        QCOMPARE(shot.pixelColor(10, 10) != QColor(200, 30, 30), framed);
    }

    // A label, a picture and the menu strip are filled with their back colour, disabled as well; a
    // transparent one shows the window behind it.
    void aBackColourFillsItsControl_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QColor>("back");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<QColor>("shown");
        const QColor brand(0, 155, 187), window(200, 30, 30);
        // Each kind gets the same two rows, enabled and disabled, and both expect the same colour,
        // so greying out must not touch the background.
        for (const QString kind : {"label", "picture box", "menu strip"}) {
            QTest::addRow("%s, brand colour", qPrintable(kind)) << kind << brand << true << brand;
            QTest::addRow("%s, brand colour, disabled", qPrintable(kind)) << kind << brand << false << brand;
        }
        QTest::newRow("label, transparent") << "label" << Color::Transparent << true << window;
        QTest::newRow("picture box, transparent") << "picture box" << Color::Transparent << true << window;
    }

    // All three controls are built, but only the one named by the row joins the form. Position,
    // size and enabling go through the shared base reference, while the colour is set on the
    // concrete control.
    void aBackColourFillsItsControl() {
        QFETCH(QString, kind);
        QFETCH(QColor, back);
        QFETCH(bool, enabled);
        QFETCH(QColor, shown);
        Form form;
        Label label;
        PictureBox picture;
        MenuStrip strip;
        Control& control = kind == "label"         ? static_cast<Control&>(label)
                           : kind == "picture box" ? static_cast<Control&>(picture)
                                                   : static_cast<Control&>(strip);
        form.Controls.Add(control);
        form.setBackColor(QColor(200, 30, 30));
        form.setClientSize(100, 60);
        control.setLocation(10, 10);
        control.setSize(80, 24);
        if (kind == "label")
            label.setBackColor(back);
        else if (kind == "picture box")
            picture.setBackColor(back);
        else
            strip.setBackColor(back);
        control.setEnabled(enabled);
        form.Show();
        const QImage shot = form.widget()->grab().toImage();
        // The first point is the middle of the control, 40 by 12 pixels in from its corner at (10,
        // 10). The second lies outside it and must still be the window's colour, so a fill that
        // covers the whole form fails.
        QCOMPARE(shot.pixelColor(50, 22), shown);
        QCOMPARE(shot.pixelColor(5, 5), QColor(200, 30, 30));
    }

    // A longer text is cut to the limit and not refused: of 100000 characters 32767 remain, and no
    // exception comes.
    void theNoteBoxKeepsAtMost32767Characters() {
        TextBox box;
        box.setText(QString(100000, u'x'));
        QCOMPARE(box.Text(), QString(32767, u'x'));
    }

    // Hiding and showing again must not raise Load a second time. The closing handler reads cancel
    // by reference, so the test can switch its answer between attempts. Close and the widget's own
    // close each raise FormClosing once, which makes two, and both leave the window open; only
    // after the switch does it go away.
    void loadComesOnceAndClosingCanBeCancelled() {
        Form form;
        int loads = 0;
        bool cancel = true;
        int closings = 0;
        form.Load += [&loads](Object*, EventArgs&) {
            ++loads;
        };
        form.FormClosing += [&](Object*, FormClosingEventArgs& e) {
            ++closings;
            e.Cancel = cancel;
        };
        form.Show();
        form.widget()->hide();
        form.Show();
        QCOMPARE(loads, 1);
        form.Close();
        QVERIFY(form.widget()->isVisible());
        // The close box reaches the same event as Close.
        QVERIFY(!form.widget()->close());
        QCOMPARE(closings, 2);
        cancel = false;
        form.Close();
        QVERIFY(!form.widget()->isVisible());
    }

    void aFailingHandlerIsReportedAndTheProgramGoesOn() {
        ScriptedResponder responder;
        responder.answerFailure(true);
        Form form;
        Button button;
        form.Controls.Add(button);
        button.Click += [](Object*, EventArgs&) {
            throw std::runtime_error("disk on fire");
        };
        form.Show();
        QTest::mouseClick(button.widget(), Qt::LeftButton);
        QCOMPARE(responder.failures, QList<QString> {"disk on fire"});
        responder.answerFailure(true);
        QTest::mouseClick(button.widget(), Qt::LeftButton);
        QCOMPARE(responder.failures.size(), 2);
        QVERIFY(responder.scriptDone());
    }

    // The handler throws before it could set Cancel, and the window stays open all the same: a
    // failure while closing counts as a refusal.
    void aFailingClosingHandlerKeepsTheWindowOpen() {
        ScriptedResponder responder;
        responder.answerFailure(true);
        Form form;
        form.FormClosing += [](Object*, FormClosingEventArgs&) {
            throw std::runtime_error("no");
        };
        form.Show();
        form.Close();
        QVERIFY(form.widget()->isVisible());
    }

    // Here the program itself sets the index, so the handler's exception passes through the setter
    // to the caller. In the click test above there is no such caller, and the failure is reported
    // instead.
    void aFailureRaisedByTheProgramReachesItsCaller() {
        Fixture f;
        f.fill(f.list, 2);
        f.list.SelectedIndexChanged += [](Object*, EventArgs&) {
            throw std::runtime_error("inner");
        };
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, f.list.setSelectedIndex(1));
    }

    // The leaf sits two levels down, and triggering its action directly spares opening the menus.
    // The first trigger proves that the click arrives, so the unchanged count after disabling
    // means something. A disabled parent keeps its drop-down menu; what blocks the way to it is
    // its disabled action.
    void aDisabledMenuItemCannotBeChosenNorOpened() {
        Form form;
        MenuStrip strip;
        ToolStripMenuItem top, parent, leaf;
        form.Controls.Add(strip);
        strip.Items.Add(top);
        top.DropDownItems.Add(parent);
        parent.DropDownItems.Add(leaf);
        int clicks = 0;
        leaf.Click += [&clicks](Object*, EventArgs&) {
            ++clicks;
        };
        form.Show();
        leaf.action()->trigger();
        QCOMPARE(clicks, 1);
        leaf.setEnabled(false);
        leaf.action()->trigger();
        QCOMPARE(clicks, 1);
        parent.setEnabled(false);
        QVERIFY(!parent.action()->isEnabled());
        QVERIFY(parent.dropDown() != nullptr);
    }

    // A desktop's theme (qt6ct's) names a font for menus; the drop-downs take the strip's, down to a
    // sub-menu.
    void theDropDownsTakeTheStripsFont() {
        QApplication::setFont(Font("Lucida Console", 14), "QMenu");
        Form form;
        MenuStrip strip;
        ToolStripMenuItem top, parent, leaf;
        form.Controls.Add(strip);
        strip.Items.Add(top);
        top.DropDownItems.Add(parent);
        parent.DropDownItems.Add(leaf);
        const QFont stripFont = Font("Verdana", 8.25);
        strip.setFont(stripFont);
        form.Show();
        top.dropDown()->popup(QPoint());
        parent.dropDown()->popup(QPoint());
        QCOMPARE(top.dropDown()->font(), strip.widget()->font());
        QCOMPARE(parent.dropDown()->font(), strip.widget()->font());
        parent.dropDown()->close();
        top.dropDown()->close();
        QApplication::setFont(QApplication::font(), "QMenu");
    }
};

QTEST_MAIN(ToolkitControlsTest)
#include "tst_toolkit_controls.moc"
