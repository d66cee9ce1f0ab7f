#include "support/Wizard.h"
#include "toolkit/base/Drawing.h"

#include <QAction>
#include <QMenu>
#include <QTest>

using namespace toolkit;

namespace {

// Returns the object names in menu order, so a comparison catches a moved entry as well as a
// missing one. Object names, unlike captions, do not depend on the language. The menu must not be
// null.
QStringList menuTexts(QMenu* menu) {
    QStringList names;
    for (QAction* action : menu->actions())
        names << action->objectName();
    return names;
}

// The state of a window in which no translation is under way: no database read, no save command
// chosen, no message pending and no section looked for.
void nothingUnderWay(const MyForm& form) {
    // A failing QCOMPARE returns from this helper only, not from the test that called it. Callers
    // therefore ask QTest::currentTestFailed() afterwards and return themselves.
    QCOMPARE(form.getDatenbankNummer(), Datenbank::Keine);
    QCOMPARE(form.getDatenbankNummerPuffer(), Datenbank::Keine);
    QCOMPARE(form.getSpeichernWahl(), SpeichernWahl::Keine);
    QCOMPARE(form.getMeldungNummer(), Meldung::Keine);
    QCOMPARE(form.getSuchwortNr(), Suchwort::Keine);
}

} // namespace

class ProgramStateTest : public QObject {
    Q_OBJECT

private slots:
    // Looks at the form before it has loaded. Some values here are replaced on load: the version
    // label reads "Version" now and "V1.5" in a loaded window.
    void theControlsAfterConstruction() {
        MyForm form;
        FormProbe p(form);
        // Control references let one table hold buttons, lists, labels and pictures alike.
        // Visible() is expected to be true for many of them although the form is never shown here,
        // so it reports the control's own setting and not whether it is on screen.
        const struct {
            Control& control;
            bool enabled;
            bool visible;
        } states[] = {
            {p.cBoxObjektwahl, false, true},       {p.cBoxBekannteMasseinheit, false, true},
            {p.cBoxBekannteGroesse, false, true},  {p.cBoxGesuchteMasseinheit, false, true},
            {p.cBoxGesuchteGroesse, false, false}, {p.button_uebersetzen, false, true},
            {p.label_gesuchteGroeße, true, false}, {p.textBox_gesuchteGroeße, true, false},
            {p.textBox_Kommentar, false, true},    {p.button_Speichern, false, false},
            {p.pictureBox_Start, true, true},      {p.pictureBox_Mann, true, true},
            {p.pictureBox_Frau, true, true},       {p.pictureBox_Kind, true, true},
            {p.textBoxDateiInhalt, false, false},  {p.buttonDateiInhaltSchließen, false, false},
            {p.button_Deutsch, true, true},        {p.rButtonMann, true, true},
            {p.buttonNeueBerechnung, true, true},  {p.button_programmEnde, true, true},
        };
        // QVERIFY2 prints the object name, without which a failure in the loop would not tell
        // which control was wrong.
        for (const auto& state : states) {
            QVERIFY2(state.control.Enabled() == state.enabled,
                     qPrintable(state.control.widget()->objectName()));
            QVERIFY2(state.control.Visible() == state.visible,
                     qPrintable(state.control.widget()->objectName()));
        }
        QCOMPARE(p.label_ueberschrift.Text(), QString("Mensurio"));
        QCOMPARE(p.label_VersionDatum.Text(), QString("Version"));
        QCOMPARE(p.label_Datum.Text(), QString("09.07.2017"));
        // These six labels and the three radio buttons below share one text at this stage, so a
        // control that got a text of its own too early would be noticed.
        for (Label* label : {&p.label_objektwahl, &p.label_bekEinheit, &p.label_eingabeGroeße,
                             &p.label_unbekEinheit, &p.label_gesuchteGroeße, &p.label_kommentar})
            QCOMPARE(label->Text(), QString("Sp.fehler"));
        for (RadioButton* button : {&p.rButtonMann, &p.rButtonFrau, &p.rButtonKind}) {
            QCOMPARE(button->Text(), QString("Sp.fehler"));
            QVERIFY(!button->Checked());
        }
        for (Button* flag : {&p.button_Deutsch, &p.button_Englisch, &p.button_Russisch, &p.button_Spanisch,
                             &p.button_Tuerkisch, &p.button_uebersetzen, &p.button_Speichern})
            QCOMPARE(flag->Text(), QString(""));
        QCOMPARE(p.buttonDateiInhaltSchließen.Text(), QString("Fenster schließen"));
        QCOMPARE(p.menuStrip1.Text(), QString("menuStrip1"));
        // An index of -1 means that nothing is selected, the only valid index for a list with no
        // items.
        for (ComboBox* list : {&p.cBoxObjektwahl, &p.cBoxBekannteMasseinheit, &p.cBoxBekannteGroesse,
                               &p.cBoxGesuchteMasseinheit, &p.cBoxGesuchteGroesse}) {
            QCOMPARE(list->Items.Count(), 0);
            QCOMPARE(list->SelectedIndex(), -1);
        }
        // Read-only and enabled are separate settings. The comment box is disabled in the table
        // above and still not read-only, so enabling it is enough to make it editable, while the
        // result box and the viewer stay read-only.
        QVERIFY(p.textBox_gesuchteGroeße.ReadOnly());
        QVERIFY(!p.textBox_Kommentar.ReadOnly());
        QVERIFY(p.textBoxDateiInhalt.ReadOnly());
        QCOMPARE(p.textBox_gesuchteGroeße.BackColor(), Color::WhiteSmoke);
        QCOMPARE(p.openFileDialog1.FileName, QString("openFileDialog1"));
        QVERIFY(p.saveFileDialog1.OverwritePrompt);
    }

    // Checks the entries and their order in the file menu and in its submenu for saving. The
    // submenu's parent is itself the third entry of the first list.
    void theMenuTree() {
        MyForm form;
        FormProbe p(form);
        QCOMPARE(menuTexts(p.dateiToolStripMenuItem.dropDown()),
                 QStringList({"dateiÖffnenToolStripMenuItem", "neueBerechnungToolStripMenuItem",
                              "speichernErweiternToolStripMenuItem", "informationToolStripMenuItem",
                              "programmBeendenToolStripMenuItem1"}));
        QCOMPARE(menuTexts(p.speichernErweiternToolStripMenuItem.dropDown()),
                 QStringList({"neueDateiToolStripMenuItem", "dateiErweiternToolStripMenuItem"}));
        for (ToolStripMenuItem* item :
             {&p.dateiToolStripMenuItem, &p.dateiÖffnenToolStripMenuItem, &p.neueBerechnungToolStripMenuItem,
              &p.neueDateiToolStripMenuItem, &p.dateiErweiternToolStripMenuItem,
              &p.informationToolStripMenuItem, &p.programmBeendenToolStripMenuItem1})
            QVERIFY(item->Enabled());
        // The one entry that starts out disabled. A reset returns it to this state.
        QVERIFY(!p.speichernErweiternToolStripMenuItem.Enabled());
    }

    // Window hands over a form that has already loaded. Loading hides the translate button and the
    // three group pictures, which are visible after construction, and leaves only the start
    // picture.
    void loadSetsTheStartDefaults() {
        Window w;
        QCOMPARE(w.p.label_VersionDatum.Text(), QString("V1.5"));
        QVERIFY(!w.p.button_uebersetzen.Visible());
        QVERIFY(!w.p.button_uebersetzen.Enabled());
        QVERIFY(w.p.pictureBox_Start.Visible());
        QVERIFY(!w.p.pictureBox_Mann.Visible() && !w.p.pictureBox_Frau.Visible() &&
                !w.p.pictureBox_Kind.Visible());
        QCOMPARE(w.form.getSpracheNummer(), 1);
        nothingUnderWay(w.form);
        // Needed because a failure inside nothingUnderWay() does not end this test by itself.
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(w.form.getDateiNamePfad(), QString(""));
        QCOMPARE(w.form.getMannFrauKindWahl(), QString(""));
        QVERIFY(!w.form.getBeendenBestätigen());
    }

    void resetReturnsToTheStartStateAndKeepsWhatOutlivesATranslation() {
        Window w;
        // A window in the middle of things: a group chosen, lists filled, a result, a note, a viewer open.
        w.p.rButtonFrau.setChecked(true);
        for (ComboBox* list : {&w.p.cBoxObjektwahl, &w.p.cBoxBekannteMasseinheit, &w.p.cBoxBekannteGroesse,
                               &w.p.cBoxGesuchteMasseinheit, &w.p.cBoxGesuchteGroesse}) {
            list->Items.Add("a");
            list->Items.Add("b");
            list->setSelectedIndex(1);
            list->setEnabled(true);
        }
        w.p.textBox_gesuchteGroeße.setText("9");
        w.p.textBox_gesuchteGroeße.setBackColor(Color::White);
        w.p.textBox_gesuchteGroeße.setVisible(true);
        w.p.label_gesuchteGroeße.setVisible(true);
        w.p.textBox_Kommentar.setEnabled(true);
        w.p.textBox_Kommentar.setText("Notiz");
        w.p.textBoxDateiInhalt.setText("viewer text");
        w.p.textBoxDateiInhalt.setVisible(true);
        w.p.textBoxDateiInhalt.setEnabled(true);
        w.p.buttonDateiInhaltSchließen.setVisible(true);
        w.p.buttonDateiInhaltSchließen.setEnabled(true);
        w.p.speichernErweiternToolStripMenuItem.setEnabled(true);
        w.p.button_Speichern.setVisible(true);
        w.p.button_Speichern.setEnabled(true);
        w.p.button_Deutsch.setEnabled(false);
        w.p.rButtonMann.setEnabled(false);
        w.p.saveFileDialog1.Title = "Neue Datei erstellen";
        w.p.saveFileDialog1.InitialDirectory = ".";
        w.form.setDatenbankNummer(Datenbank::Frau);
        w.form.setDatenbankNummerPuffer(Datenbank::Frau);
        w.form.setSpeichernWahl(SpeichernWahl::NeueDatei);
        w.form.setMeldungNummer(Meldung::Gespeichert);
        w.form.setSuchwortNr(Suchwort::Groessen(3, 1));
        w.form.setDateiNamePfad("/tmp/records.txt");
        w.form.setMannFrauKindWahl("Frau");
        w.form.setBeendenBestätigen(true);
        w.form.setSpracheNummer(2);
        w.form.setDatumFormat("dd.MM.yyyy");

        int frauEvents = 0;
        w.p.rButtonFrau.CheckedChanged += [&](Object*, EventArgs&) {
            ++frauEvents;
            QVERIFY(!w.p.rButtonFrau.Checked());
        };
        w.form.resetTranslation();

        QCOMPARE(frauEvents, 1);
        QVERIFY(!w.p.rButtonMann.Checked() && !w.p.rButtonFrau.Checked() && !w.p.rButtonKind.Checked());
        QVERIFY(w.p.rButtonMann.Enabled() && w.p.rButtonFrau.Enabled() && w.p.rButtonKind.Enabled());
        for (ComboBox* list : {&w.p.cBoxObjektwahl, &w.p.cBoxBekannteMasseinheit, &w.p.cBoxBekannteGroesse,
                               &w.p.cBoxGesuchteMasseinheit, &w.p.cBoxGesuchteGroesse}) {
            QCOMPARE(list->Items.Count(), 0);
            QCOMPARE(list->SelectedIndex(), -1);
            QCOMPARE(list->Text(), QString(""));
        }
        for (Control* off : std::initializer_list<Control*> {
                 &w.p.cBoxObjektwahl, &w.p.cBoxBekannteMasseinheit, &w.p.cBoxBekannteGroesse,
                 &w.p.cBoxGesuchteMasseinheit, &w.p.textBox_Kommentar, &w.p.button_uebersetzen,
                 &w.p.button_Speichern, &w.p.textBoxDateiInhalt, &w.p.buttonDateiInhaltSchließen})
            QVERIFY2(!off->Enabled(), qPrintable(off->widget()->objectName()));
        QVERIFY(!w.p.cBoxGesuchteGroesse.Visible());
        QVERIFY(!w.p.button_uebersetzen.Visible());
        QVERIFY(!w.p.textBox_gesuchteGroeße.Visible() && !w.p.label_gesuchteGroeße.Visible());
        QVERIFY(!w.p.textBoxDateiInhalt.Visible() && !w.p.buttonDateiInhaltSchließen.Visible());
        QCOMPARE(w.p.textBoxDateiInhalt.Text(), QString(""));
        QCOMPARE(w.p.textBox_gesuchteGroeße.Text(), QString(""));
        QCOMPARE(w.p.textBox_gesuchteGroeße.BackColor(), Color::WhiteSmoke);
        QCOMPARE(w.p.textBox_Kommentar.Text(), QString(""));
        QVERIFY(w.p.pictureBox_Start.Visible());
        QVERIFY(!w.p.pictureBox_Mann.Visible() && !w.p.pictureBox_Frau.Visible() &&
                !w.p.pictureBox_Kind.Visible());
        QVERIFY(!w.p.speichernErweiternToolStripMenuItem.Enabled());
        QCOMPARE(w.p.saveFileDialog1.Title, QString(""));

        nothingUnderWay(w.form);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(w.form.getMannFrauKindWahl(), QString(""));

        // What a reset leaves alone.
        QVERIFY(w.p.button_Speichern.Visible());
        QVERIFY(!w.p.button_Deutsch.Enabled());
        QCOMPARE(w.form.getDateiNamePfad(), QString("/tmp/records.txt"));
        QVERIFY(w.form.getBeendenBestätigen());
        QCOMPARE(w.form.getSpracheNummer(), 2);
        QCOMPARE(w.form.getDatumFormat(), QString("dd.MM.yyyy"));
        QCOMPARE(w.p.label_VersionDatum.Text(), QString("V1.5"));
        QCOMPARE(w.p.saveFileDialog1.InitialDirectory, QString("."));
    }

    // Opens nothing but the viewer. The save button was never shown here and stays hidden, which
    // together with the previous test shows that a reset leaves its visibility alone in both
    // directions.
    void aResetInTheStartStateOnlyClosesTheViewer() {
        Window w;
        w.p.textBoxDateiInhalt.setText("open");
        w.p.textBoxDateiInhalt.setVisible(true);
        w.p.textBoxDateiInhalt.setEnabled(true);
        w.form.resetTranslation();
        QVERIFY(!w.p.textBoxDateiInhalt.Visible());
        QCOMPARE(w.p.textBoxDateiInhalt.Text(), QString(""));
        QVERIFY(!w.p.button_Speichern.Visible());
        QVERIFY(w.p.pictureBox_Start.Visible());
    }

    // The OK has to be queued before the click, since the question is answered while the click is
    // being handled. Visibility is read with no wait in between, so the window must be closed by
    // the time mouseClick returns.
    void theWindowClosesThroughItsClosingEvent() {
        Window w;
        w.responder.answerMessage(DialogResult::OK);
        QTest::mouseClick(w.p.button_programmEnde.widget(), Qt::LeftButton);
        QVERIFY(!w.form.widget()->isVisible());
    }
};

// Supplies main() and the QApplication that has to exist before a form is built. The .moc include
// after it brings in the meta-object code through which the test slots are found.
QTEST_MAIN(ProgramStateTest)
#include "tst_program_state.moc"
