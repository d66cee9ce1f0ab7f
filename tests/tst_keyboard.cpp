#include "support/FormProbe.h"
#include "support/Keyboard.h"
#include "support/Wizard.h"
#include "toolkit/base/DateTime.h"
#include "toolkit/controls/Application.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QDir>
#include <QMenu>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QWheelEvent>

using namespace toolkit;

namespace {

QString focused() {
    return QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString();
}

// Tabs on until the named control has the focus, as a user would.
bool tabTo(const QString& name) {
    for (int i = 0; i < 30 && focused() != name; ++i)
        keyboard::press(Qt::Key_Tab);
    return focused() == name;
}

// Opens the focused list with the space bar and takes its entry at the index with Enter.
void pickWithKeys(int index) {
    keyboard::press(Qt::Key_Space);
    keyboard::press(Qt::Key_Home);
    keyboard::press(Qt::Key_Down, Qt::NoModifier, index);
    keyboard::press(Qt::Key_Return);
}

} // namespace

class KeyboardTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { Application::EnableVisualStyles(); }

    void theWholePathWithoutAMouse() {
        QTemporaryDir folder;
        const QString before = QDir::currentPath();
        QDir::setCurrent(folder.path());
        DateTime::setNowForTesting(QDateTime(QDate(2017, 7, 9), QTime(14, 5, 33)));
        MyForm form;
        FormProbe p(form);
        QVERIFY(p.showActive());

        QCOMPARE(focused(), QString("button_programmEnde"));
        QVERIFY(tabTo("button_Englisch"));
        keyboard::press(Qt::Key_Space);
        QCOMPARE(p.rButtonMann.Text(), QString("Man"));

        QVERIFY(tabTo("rButtonMann"));
        keyboard::press(Qt::Key_Space);
        QVERIFY(p.rButtonMann.Checked());
        QCOMPARE(focused(), QString("cBoxObjektwahl"));
        pickWithKeys(4);
        QCOMPARE(p.cBoxObjektwahl.Text(), QString("Shoes"));
        QCOMPARE(focused(), QString("cBoxBekannteMasseinheit"));
        pickWithKeys(2);
        QCOMPARE(focused(), QString("cBoxBekannteGroesse"));
        pickWithKeys(5);
        QCOMPARE(focused(), QString("cBoxGesuchteMasseinheit"));
        pickWithKeys(0);
        QCOMPARE(focused(), QString("button_uebersetzen"));
        keyboard::press(Qt::Key_Return);
        QCOMPARE(p.textBox_gesuchteGroeße.Text(), QString("9"));
        QCOMPARE(focused(), QString("textBox_Kommentar"));
        keyboard::type("by keys");

        // The menu through Alt: File, down to Save File, into it, New File.
        keyboard::whenModalShows([](QWidget*) {
            keyboard::type("records");
            keyboard::press(Qt::Key_Return);
            keyboard::whenModalShows([](QWidget*) {
                keyboard::press(Qt::Key_Return);
            });
        });
        keyboard::press(Qt::Key_Alt);
        keyboard::press(Qt::Key_Down);
        keyboard::press(Qt::Key_Down, Qt::NoModifier, 2);
        keyboard::press(Qt::Key_Right);
        keyboard::press(Qt::Key_Return);

        QFile record(folder.filePath("records.txt"));
        QVERIFY(record.open(QIODevice::ReadOnly));
        const QList<QByteArray> lines = record.readAll().split('\n');
        QCOMPARE(lines.size(), 11);
        QCOMPARE(lines[4], QByteArray(" - Selected object:\tShoes\r"));
        QCOMPARE(lines[7], QByteArray(" - Note:\t\tby keys\r"));

        // A desktop gives the window the focus back once its dialogs close; the test platform needs asking.
        QVERIFY(p.activate());
        QVERIFY(tabTo("button_programmEnde"));
        keyboard::whenModalShows([](QWidget*) {
            keyboard::press(Qt::Key_Return);
        });
        keyboard::press(Qt::Key_Space);
        QVERIFY(!form.widget()->isVisible());
        QVERIFY(form.getBeendenBestätigen());

        DateTime::setNowForTesting(std::nullopt);
        QDir::setCurrent(before);
    }

    // Each step hands the focus straight to the next step's control: a screen reader announces every
    // control the focus stops at, so a stop on the way (the button after a list in the tab order, the
    // checked radio button) would be spoken between the steps.
    void theFocusStopsOnlyAtEachStep() {
        MyForm form;
        FormProbe p(form);
        QVERIFY(p.showActive());
        QVERIFY(tabTo("rButtonMann"));
        QStringList stops;
        const QMetaObject::Connection watch = QObject::connect(
            qApp, &QApplication::focusChanged, qApp, [&stops, &form](QWidget*, QWidget* now) {
                if (now && now->window() == form.widget() &&
                    (stops.isEmpty() || stops.last() != now->objectName()))
                    stops << now->objectName();
            });
        keyboard::press(Qt::Key_Space);
        for (int index : {4, 2, 5, 0})
            pickWithKeys(index);
        keyboard::press(Qt::Key_Return);
        QObject::disconnect(watch);
        QCOMPARE(stops, (QStringList {"cBoxObjektwahl", "cBoxBekannteMasseinheit", "cBoxBekannteGroesse",
                                      "cBoxGesuchteMasseinheit", "button_uebersetzen", "textBox_Kommentar"}));
    }

    // The keys a user may hold on a closed list only walk its drop-down; Enter takes the entry, and then
    // the wizard moves on. The wheel over a closed list picks nothing either.
    void aClosedListTakesAnEntryOnlyOnEnter_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("presses");
        QTest::addColumn<QString>("taken");
        // The key that opens the list highlights its first entry; the next ones move from there.
        QTest::newRow("down held five times") << int(Qt::Key_Down) << 5 << "Schuhe";
        QTest::newRow("up held three times") << int(Qt::Key_Up) << 3 << "Allgemein";
        QTest::newRow("right arrow once") << int(Qt::Key_Right) << 1 << "Allgemein";
        QTest::newRow("page down once") << int(Qt::Key_PageDown) << 1 << "Allgemein";
    }

    void aClosedListTakesAnEntryOnlyOnEnter() {
        QFETCH(int, key);
        QFETCH(int, presses);
        QFETCH(QString, taken);
        MyForm form;
        FormProbe p(form);
        QVERIFY(p.showActive());
        QVERIFY(tabTo("rButtonMann"));
        keyboard::press(Qt::Key_Space);
        QCOMPARE(focused(), QString("cBoxObjektwahl"));

        const QPointF inside(20, 10);
        QWheelEvent wheel(inside, p.cBoxObjektwahl.widget()->mapToGlobal(inside), QPoint(), QPoint(0, -120),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(p.cBoxObjektwahl.widget(), &wheel);
        QCOMPARE(p.cBoxObjektwahl.SelectedIndex(), -1);

        keyboard::press(Qt::Key(key), Qt::NoModifier, presses);
        QCOMPARE(p.cBoxObjektwahl.SelectedIndex(), -1);
        QVERIFY(!p.cBoxBekannteMasseinheit.Enabled());
        QVERIFY(static_cast<QComboBox*>(p.cBoxObjektwahl.widget())->view()->isVisible());

        keyboard::press(Qt::Key_Return);
        QCOMPARE(p.cBoxObjektwahl.Text(), taken);
        QCOMPARE(focused(), QString("cBoxBekannteMasseinheit"));
    }

    // While the viewer covers the wizard, Tab goes round what the user sees: the viewer, its close button
    // and the footer's and header's buttons; the covered controls are never reached, so no key changes
    // them unseen. Once it closes, Tab goes round the window as before.
    void tabPassesWhatTheViewerCovers_data() {
        QTest::addColumn<bool>("withAResult");
        QTest::newRow("at the start") << false;
        QTest::newRow("with a result") << true;
    }

    void tabPassesWhatTheViewerCovers() {
        QFETCH(bool, withAResult);
        MyForm form;
        FormProbe p(form);
        QVERIFY(p.showActive());
        if (withAResult) {
            translate(p, menShoes);
            // The test platform leaves the last list's drop-down the active window.
            QVERIFY(p.activate());
        }
        const auto round = [] {
            QStringList stops;
            for (int i = 0; i < 30; ++i) {
                keyboard::press(Qt::Key_Tab);
                if (stops.contains(focused()))
                    break;
                stops << focused();
            }
            stops.sort();
            return stops;
        };
        const QStringList before = round();

        user::choose(p.informationToolStripMenuItem);
        QCOMPARE(focused(), QString("textBoxDateiInhalt"));
        QStringList seen {"textBoxDateiInhalt", "buttonDateiInhaltSchließen", "button_programmEnde",
                          "buttonNeueBerechnung"};
        if (withAResult)
            seen << "textBox_Kommentar";
        else
            seen << "button_Deutsch"
                 << "button_Englisch"
                 << "button_Russisch"
                 << "button_Spanisch"
                 << "button_Tuerkisch";
        seen.sort();
        QCOMPARE(round(), seen);

        user::click(p.buttonDateiInhaltSchließen);
        QCOMPARE(round(), before);
    }

    // F10 reaches the menu as Alt does: the file menu opens and the arrows walk it.
    void f10OpensTheMenu() {
        MyForm form;
        FormProbe p(form);
        QVERIFY(p.showActive());
        keyboard::press(Qt::Key_F10);
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        QVERIFY(menu);
        QCOMPARE(menu->title(), QString("Datei"));
        keyboard::press(Qt::Key_Escape, Qt::NoModifier, 2);
        QVERIFY(!QApplication::activePopupWidget());
    }

    // Alt with a letter is no text: the note box types nothing and a closed list takes nothing, as on the
    // platform the window comes from.
    void altWithALetterTypesNothing_data() {
        QTest::addColumn<bool>("intoTheNote");
        QTest::newRow("the note box") << true;
        QTest::newRow("a closed list") << false;
    }

    void altWithALetterTypesNothing() {
        QFETCH(bool, intoTheNote);
        MyForm form;
        FormProbe p(form);
        QVERIFY(p.showActive());
        QVERIFY(tabTo("rButtonMann"));
        keyboard::press(Qt::Key_Space);
        if (intoTheNote) {
            p.textBox_Kommentar.setEnabled(true);
            p.textBox_Kommentar.Focus();
            keyboard::type("ab");
        }
        // A letter that starts an entry of the object list, Schuhe.
        QTest::sendKeyEvent(QTest::Click, keyboard::target(), Qt::Key_S, 's', Qt::AltModifier);
        QCOMPARE(p.textBox_Kommentar.Text(), QString(intoTheNote ? "ab" : ""));
        QCOMPARE(p.cBoxObjektwahl.SelectedIndex(), -1);
    }
};

QTEST_MAIN(KeyboardTest)
#include "tst_keyboard.moc"
