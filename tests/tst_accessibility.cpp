/*
 * Checks what a screen reader gets from the window: names, roles, states, actions and readable
 * text, asked through Qt's accessibility interfaces on the real widgets. Each check builds its own
 * Window from Wizard.h, so a language or group chosen in one does not carry over to the next.
 * Names and roles are checked once per data row, the rest in a single run.
 */
#include "support/Wizard.h"

#include <QAccessible>
#include <QAccessibleInterface>
#include <QLabel>
#include <QMessageBox>
#include <QTest>

using namespace toolkit;

namespace {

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
    // Each row lists eight names in the order of the pictures array in the test: five flags, then
    // translate, quick save and the viewer. The test loops over this list, so a name added here
    // needs a control at the same position there.
    void everyInputControlIsNamedInTheInterfaceLanguage_data() {
        QTest::addColumn<int>("language");
        QTest::addColumn<QStringList>("pictureButtons");
        QTest::newRow("German") << 1
                                << QStringList{"Deutsch",  "Englisch",   "Russisch",          "Spanisch",
                                               "Türkisch", "Übersetzen", "Schnell speichern", "Dateiinhalt"};
        QTest::newRow("English") << 2 << QStringList{"German",  "English",   "Russian",    "Spanish",
                                                     "Turkish", "Translate", "Quick save", "File content"};
        QTest::newRow("Russian") << 3 << QStringList{"Немецкий",           "Английский",      "Русский",
                                                     "Испанский",          "Турецкий",        "Перевести",
                                                     "Быстрое сохранение", "Содержимое файла"};
        QTest::newRow("Spanish") << 4 << QStringList{"Alemán",
                                                     "Inglés",
                                                     "Ruso",
                                                     "Español",
                                                     "Turco",
                                                     "Traducir",
                                                     "Guardado rápido",
                                                     "Contenido del archivo"};
        QTest::newRow("Turkish") << 5 << QStringList{"Almanca", "İngilizce", "Rusça",        "İspanyolca",
                                                     "Türkçe",  "Çevir",     "Hızlı kaydet", "Dosya içeriği"};
    }

    void everyInputControlIsNamedInTheInterfaceLanguage() {
        QFETCH(int, language);
        QFETCH(QStringList, pictureButtons);
        Window w;
        FormProbe& p = w.p;
        Button* const flags[] = {&p.button_Deutsch, &p.button_Englisch, &p.button_Russisch,
                                 &p.button_Spanisch, &p.button_Tuerkisch};
        // Languages count from 1 and the array from 0: Turkish, number 5, clicks flags[4].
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
            // The name is compared with the caption as it reads now, so a caption that changed its
            // language without its control would show up here.
            QCOMPARE(announced(*control), caption->Text());
            // Equal texts alone would also pass if both were "Sp.fehler", so the caption must not
            // be that text.
            QVERIFY(caption->Text() != "Sp.fehler");
        }

        // Controls with a text of their own are named by it.
        for (RadioButton* group : {&p.rButtonMann, &p.rButtonFrau, &p.rButtonKind})
            QCOMPARE(announced(*group), group->Text());
        // The viewer's close button is asked for its name although the viewer has not been opened
        // here.
        for (Button* button :
             {&p.buttonNeueBerechnung, &p.button_programmEnde, &p.buttonDateiInhaltSchließen})
            QCOMPARE(announced(*button), button->Text());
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
};

// Makes a main() that sets up the application and runs the private slots. The moc file is included
// below because the class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(AccessibilityTest)
#include "tst_accessibility.moc"
