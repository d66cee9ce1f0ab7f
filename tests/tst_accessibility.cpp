#include "support/Keyboard.h"
#include "support/Wizard.h"
#include "toolkit/base/SpokenText.h"

#include <QAccessible>
#include <QAccessibleInterface>
#include <QLabel>
#include <QMessageBox>
#include <QTest>

using namespace toolkit;

namespace {

// How many objects under this one report the focus to a screen reader.
int focusedObjects(QAccessibleInterface* face) {
    int focused = face->state().focused ? 1 : 0;
    for (int i = 0; i < face->childCount(); ++i)
        focused += face->child(i) ? focusedObjects(face->child(i)) : 0;
    return focused;
}

// A control without an interface gives a marker text, so the comparison reports a wrong name
// instead of the test failing on a null pointer.
QString announced(Control& control) {
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(control.widget());
    return face ? face->text(QAccessible::Name) : QString("<no interface>");
}

} // namespace

class AccessibilityTest : public QObject {
    Q_OBJECT

private slots:
    void everyInputControlIsNamedInTheInterfaceLanguage_data() {
        QTest::addColumn<int>("language");
        QTest::addColumn<QStringList>("pictureButtons");
        // Each flag is named in its own language, whatever the interface speaks.
        const QStringList flags {"Deutsch", "English", "Русский", "Español", "Türkçe"};
        QTest::newRow("German") << 1
                                << flags + QStringList {"Übersetzen", "Schnell speichern", "Dateiinhalt"};
        QTest::newRow("English") << 2 << flags + QStringList {"Translate", "Quick save", "File content"};
        QTest::newRow("Russian") << 3
                                 << flags +
                                        QStringList {"Перевести", "Быстрое сохранение", "Содержимое файла"};
        QTest::newRow("Spanish") << 4
                                 << flags +
                                        QStringList {"Traducir", "Guardado rápido", "Contenido del archivo"};
        QTest::newRow("Turkish") << 5 << flags + QStringList {"Çevir", "Hızlı kaydet", "Dosya içeriği"};
    }

    void everyInputControlIsNamedInTheInterfaceLanguage() {
        QFETCH(int, language);
        QFETCH(QStringList, pictureButtons);
        Window w;
        FormProbe& p = w.p;
        Button* const flags[] = {&p.button_Deutsch, &p.button_Englisch, &p.button_Russisch,
                                 &p.button_Spanisch, &p.button_Tuerkisch};
        user::click(*flags[language - 1]);

        Control* const pictures[] = {flags[0],
                                     flags[1],
                                     flags[2],
                                     flags[3],
                                     flags[4],
                                     &p.button_uebersetzen,
                                     &p.button_Speichern,
                                     &p.textBoxDateiInhalt};
        for (int i = 0; i < pictureButtons.size(); ++i)
            QCOMPARE(announced(*pictures[i]), pictureButtons[i]);

        // Lists and text boxes are named by the caption beside them.
        const std::pair<Control*, Label*> captioned[] = {
            {&p.cBoxObjektwahl, &p.label_objektwahl},
            {&p.cBoxBekannteMasseinheit, &p.label_bekEinheit},
            {&p.cBoxBekannteGroesse, &p.label_eingabeGroeße},
            {&p.cBoxGesuchteMasseinheit, &p.label_unbekEinheit},
            {&p.textBox_gesuchteGroeße, &p.label_gesuchteGroeße},
            {&p.textBox_Kommentar, &p.label_kommentar},
        };
        for (const auto& [control, caption] : captioned) {
            QCOMPARE(announced(*control), spokenText(caption->Text()));
            QVERIFY(caption->Text() != "Sp.fehler");
        }

        // Controls with a text of their own are named by it, as a speech engine reads it.
        for (RadioButton* group : {&p.rButtonMann, &p.rButtonFrau, &p.rButtonKind})
            QCOMPARE(announced(*group), spokenText(group->Text()));
        for (Button* button :
             {&p.buttonNeueBerechnung, &p.button_programmEnde, &p.buttonDateiInhaltSchließen})
            QCOMPARE(announced(*button), spokenText(button->Text()));
    }

    // A speech engine spells a Latin letter as Latin, also inside a Cyrillic word; the Russian texts shown
    // keep their Latin look-alikes, and what a screen reader gets is written in Cyrillic throughout.
    void russianNamesAreWrittenInCyrillic_data() {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("spoken");
        QTest::newRow("men, Latin M") << "rButtonMann"
                                      << "Mужчина"
                                      << "Мужчина";
        QTest::newRow("exit button, Latin B and X") << "button_programmEnde"
                                                    << "BЫXОД"
                                                    << "ВЫХОД";
        QTest::newRow("known size's caption, Latin p") << "label_eingabeGroeße"
                                                       << "Известный pазмер:"
                                                       << "Известный размер:";
        QTest::newRow("known-size list, by its caption") << "cBoxBekannteGroesse"
                                                         << ""
                                                         << "Известный размер:";
        QTest::newRow("result box, by its caption") << "textBox_gesuchteGroeße"
                                                    << ""
                                                    << "Искомый размер:";
        QTest::newRow("men's picture") << "pictureBox_Mann"
                                       << ""
                                       << "Мужчина";
        QTest::newRow("a word without Cyrillic stays") << "textBoxDateiInhalt"
                                                       << ""
                                                       << "Содержимое файла";
    }

    void russianNamesAreWrittenInCyrillic() {
        QFETCH(QString, control);
        QFETCH(QString, shown);
        QFETCH(QString, spoken);
        Window w;
        user::click(w.p.button_Russisch);
        QWidget* widget = w.form.widget()->findChild<QWidget*>(control);
        QVERIFY(widget);
        if (!shown.isEmpty())
            QCOMPARE(widget->property("text").toString(), shown);
        QCOMPARE(QAccessible::queryAccessibleInterface(widget)->text(QAccessible::Name), spoken);
    }

    void aMenuItemIsReadInCyrillic() {
        Window w;
        user::click(w.p.button_Russisch);
        QCOMPARE(w.p.dateiÖffnenToolStripMenuItem.Text(), QString("Oткрыть файл"));
        QAccessibleInterface* item =
            QAccessible::queryAccessibleInterface(w.p.dateiÖffnenToolStripMenuItem.action());
        QVERIFY(item);
        QCOMPARE(item->role(), QAccessible::MenuItem);
        QCOMPARE(item->text(QAccessible::Name), QString("Открыть файл"));
        QAccessibleInterface* save =
            QAccessible::queryAccessibleInterface(w.p.speichernErweiternToolStripMenuItem.action());
        QCOMPARE(save->childCount(), 1);
        QCOMPARE(save->child(0)->text(QAccessible::Name), QString("Сохранить файл"));
        QVERIFY(save->state().disabled);
    }

    void aListsEntriesAndChoiceAreReadInCyrillic() {
        Window w;
        user::click(w.p.button_Russisch);
        user::click(w.p.rButtonMann);
        QAccessibleInterface* list = QAccessible::queryAccessibleInterface(w.p.cBoxObjektwahl.widget());
        QAccessibleInterface* dropDown = list->child(0);
        QVERIFY(dropDown);
        QStringList entries;
        for (int i = 0; i < dropDown->childCount(); ++i)
            entries << dropDown->child(i)->text(QAccessible::Name);
        QVERIFY2(entries.contains("Обувь"), qPrintable(entries.join(", ")));
        user::pick(w.p.cBoxObjektwahl, int(entries.indexOf("Обувь")));
        QCOMPARE(w.p.cBoxObjektwahl.Text(), QString("Oбувь"));
        QCOMPARE(list->text(QAccessible::Name), QString("Обувь"));
        QCOMPARE(list->text(QAccessible::Value), QString("Обувь"));
    }

    // The focus goes on from the translate button to the note box, and a screen reader, which speaks the
    // control the focus arrives at, says the result with it; a new translation takes it away.
    void theResultIsSpokenWhereTheFocusArrives() {
        Window w;
        translate(w.p, menShoes);
        QCOMPARE(w.form.widget()->focusWidget(), w.p.textBox_Kommentar.widget());
        QAccessibleInterface* note = QAccessible::queryAccessibleInterface(w.p.textBox_Kommentar.widget());
        QCOMPARE(note->text(QAccessible::Description), QString("Gesuchte Größe: 9"));
        w.responder.answerMessage(DialogResult::OK);
        w.responder.answerMessage(DialogResult::OK);
        user::click(w.p.buttonNeueBerechnung);
        QCOMPARE(note->text(QAccessible::Description), QString());
    }

    // A closed list holds its choice itself; the entry of its drop-down is neither focused nor selected
    // then, so that a screen reader finds one object with the focus.
    void aClosedListsEntriesTellNoFocus() {
        Window w;
        translate(w.p, menShoes);
        QCoreApplication::processEvents();
        for (ComboBox* list : {&w.p.cBoxObjektwahl, &w.p.cBoxBekannteMasseinheit, &w.p.cBoxBekannteGroesse,
                               &w.p.cBoxGesuchteMasseinheit}) {
            QAccessibleInterface* dropDown = QAccessible::queryAccessibleInterface(list->widget())->child(0);
            for (int i = 0; i < dropDown->childCount(); ++i) {
                const QAccessible::State state = dropDown->child(i)->state();
                QVERIFY2(!state.focused && !state.selected,
                         qPrintable(dropDown->child(i)->text(QAccessible::Name)));
            }
        }
    }

    // A screen reader learns what kind of control it meets from its role, and a radio button's state
    // from whether it is checkable and checked.
    void everyControlHasTheRoleOfItsKind_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("role");
        QTest::newRow("men") << "rButtonMann" << int(QAccessible::RadioButton);
        QTest::newRow("women") << "rButtonFrau" << int(QAccessible::RadioButton);
        QTest::newRow("children") << "rButtonKind" << int(QAccessible::RadioButton);
        QTest::newRow("flag button") << "button_Deutsch" << int(QAccessible::Button);
        QTest::newRow("exit button") << "button_programmEnde" << int(QAccessible::Button);
        QTest::newRow("object list") << "cBoxObjektwahl" << int(QAccessible::ComboBox);
        QTest::newRow("note box") << "textBox_Kommentar" << int(QAccessible::EditableText);
    }

    void everyControlHasTheRoleOfItsKind() {
        QFETCH(QString, name);
        QFETCH(int, role);
        Window w;
        // The search goes through the whole widget tree by object name, so the names in the rows
        // must be those the window sets on its widgets.
        QWidget* widget = w.form.widget()->findChild<QWidget*>(name);
        // QVERIFY leaves the test function when it fails, so a missing widget is not passed on as
        // null.
        QVERIFY(widget);
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(widget);
        QVERIFY(face);
        QCOMPARE(int(face->role()), role);
    }

    // Drives the women's button through its accessible action instead of the mouse and reads the
    // outcome both from the control and from its interface. The men's button shows that checkable
    // and checked are reported apart, and that it stays unchecked throughout.
    void aRadioButtonTellsItsCheckAndTakesTheToggleAction() {
        Window w;
        QAccessibleInterface* men = QAccessible::queryAccessibleInterface(w.p.rButtonMann.widget());
        QAccessibleInterface* women = QAccessible::queryAccessibleInterface(w.p.rButtonFrau.widget());
        QVERIFY(men->state().checkable);
        QVERIFY(!men->state().checked);
        QAccessibleActionInterface* action = women->actionInterface();
        QVERIFY(action);
        QVERIFY(action->actionNames().contains(QAccessibleActionInterface::toggleAction()));
        // The state is read on the next lines without waiting, so the action has to take effect
        // before doAction() returns.
        action->doAction(QAccessibleActionInterface::toggleAction());
        QVERIFY(w.p.rButtonFrau.Checked());
        QVERIFY(women->state().checked);
        // Toggling the checked button leaves it checked, as a click does.
        action->doAction(QAccessibleActionInterface::toggleAction());
        QVERIFY(w.p.rButtonFrau.Checked());
        QVERIFY(!men->state().checked);
    }

    void theViewerAndTheMessagesCanBeRead() {
        Window w;
        user::choose(w.p.informationToolStripMenuItem);
        QAccessibleInterface* viewer = QAccessible::queryAccessibleInterface(w.p.textBoxDateiInhalt.widget());
        QVERIFY(viewer && viewer->textInterface());
        // Reads the characters 0 to 199 only, so the title has to stand near the start of the
        // text.
        QVERIFY(viewer->textInterface()->text(0, 200).contains("M E N S U R I O"));

        // A real message box carries its text for a screen reader.
        setDialogResponder(nullptr);
        // The box is made directly and opened with show() instead of exec(), so the test goes on
        // while it is open.
        QMessageBox box(QMessageBox::Warning, "", "\nIhre Übersetzung wurde noch nicht gespeichert!");
        box.show();
        // qt_msgbox_label is the object name Qt itself gives to the label that holds the message
        // text.
        auto* label = box.findChild<QLabel*>("qt_msgbox_label");
        QVERIFY(label);
        QAccessibleInterface* text = QAccessible::queryAccessibleInterface(label);
        QVERIFY(text->text(QAccessible::Name).contains("Ihre Übersetzung wurde noch nicht gespeichert!"));
        // Puts the window's own responder back, so that later dialogs are answered from the script
        // again.
        setDialogResponder(&w.responder);
    }

    // A message box as a screen reader gets it: named by its caption, or by its text where the caption
    // is blank, both in the letters a speech engine reads them in, and with one object focused, its
    // default button.
    void aMessageBoxIsReadInCyrillicAndFocusedOnce_data() {
        QTest::addColumn<int>("language");
        QTest::addColumn<int>("message");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("text");
        QTest::newRow("message 5 in Russian, its Latin B read as В")
            << 3 << 5 << "Вы намерены действительно закончить?"
            << "Вы намерены действительно закончить? ";
        QTest::newRow("message 4 in Russian, its Latin c read as с") << 3 << 4 << "Ошибка!"
                                                                     << "Не удалось сохранить.";
        QTest::newRow("message 3, whose caption is a blank, named by its text")
            << 1 << 3 << "Speichern erfolgreich!"
            << "Speichern erfolgreich!";
        QTest::newRow("message 2, its text after a line feed")
            << 2 << 2 << "Your current translation has not yet been saved!"
            << "\nYour current translation has not yet been saved!";
    }

    void aMessageBoxIsReadInCyrillicAndFocusedOnce() {
        QFETCH(int, language);
        QFETCH(int, message);
        QFETCH(QString, name);
        QFETCH(QString, text);
        MyForm form;
        form.setSpracheNummer(language);
        form.setMeldungNummer(message);
        QString spokenName, spokenText;
        int focused = -1;
        keyboard::whenModalShows([&](QWidget* box) {
            QAccessibleInterface* face = QAccessible::queryAccessibleInterface(box);
            spokenName = face->text(QAccessible::Name);
            if (auto* label = box->findChild<QLabel*>("qt_msgbox_label"))
                spokenText = QAccessible::queryAccessibleInterface(label)->text(QAccessible::Name);
            focused = focusedObjects(face);
            QTest::keyClick(box, Qt::Key_Escape);
        });
        form.Meldungen();
        QCOMPARE(spokenName, name);
        QCOMPARE(spokenText, text);
        QCOMPARE(focused, 1);
    }
};

// Makes a main() that sets up the application and runs the private slots. The moc file is included
// below because the class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(AccessibilityTest)
#include "tst_accessibility.moc"
