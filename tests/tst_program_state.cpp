#include "support/FormProbe.h"
#include "support/ScriptedResponder.h"
#include "toolkit/Drawing.h"

#include <QAction>
#include <QMenu>
#include <QTest>

using namespace toolkit;

namespace {

QStringList menuTexts(QMenu* menu) {
    QStringList names;
    for (QAction* action : menu->actions())
        names << action->objectName();
    return names;
}

} // namespace

class ProgramStateTest : public QObject {
    Q_OBJECT

private slots:
    void theControlsAfterConstruction() {
        MyForm form;
        FormProbe p(form);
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
        for (const auto& state : states) {
            QVERIFY2(state.control.Enabled() == state.enabled,
                     qPrintable(state.control.widget()->objectName()));
            QVERIFY2(state.control.Visible() == state.visible,
                     qPrintable(state.control.widget()->objectName()));
        }
        QCOMPARE(p.label_ueberschrift.Text(), QString("Mensurio"));
        QCOMPARE(p.label_VersionDatum.Text(), QString("Version"));
        QCOMPARE(p.label_Datum.Text(), QString("09.07.2017"));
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
        for (ComboBox* list : {&p.cBoxObjektwahl, &p.cBoxBekannteMasseinheit, &p.cBoxBekannteGroesse,
                               &p.cBoxGesuchteMasseinheit, &p.cBoxGesuchteGroesse}) {
            QCOMPARE(list->Items.Count(), 0);
            QCOMPARE(list->SelectedIndex(), -1);
        }
        QVERIFY(p.textBox_gesuchteGroeße.ReadOnly());
        QVERIFY(!p.textBox_Kommentar.ReadOnly());
        QVERIFY(p.textBoxDateiInhalt.ReadOnly());
        QCOMPARE(p.textBox_gesuchteGroeße.BackColor(), Color::WhiteSmoke);
        QCOMPARE(p.openFileDialog1.FileName, QString("openFileDialog1"));
        QVERIFY(p.saveFileDialog1.OverwritePrompt);
    }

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
        QVERIFY(!p.speichernErweiternToolStripMenuItem.Enabled());
    }

    void loadSetsTheStartDefaults() {
        MyForm form;
        FormProbe p(form);
        p.show();
        QCOMPARE(p.label_VersionDatum.Text(), QString("V1.5"));
        QVERIFY(!p.button_uebersetzen.Visible());
        QVERIFY(!p.button_uebersetzen.Enabled());
        QVERIFY(p.pictureBox_Start.Visible());
        QVERIFY(!p.pictureBox_Mann.Visible() && !p.pictureBox_Frau.Visible() && !p.pictureBox_Kind.Visible());
        QCOMPARE(form.getSpracheNummer(), 1);
        QCOMPARE(form.getDatenbankNummer(), Datenbank::Keine);
        QCOMPARE(form.getDatenbankNummerPuffer(), Datenbank::Keine);
        QCOMPARE(form.getSpeichernWahl(), SpeichernWahl::Keine);
        QCOMPARE(form.getMeldungNummer(), Meldung::Keine);
        QCOMPARE(form.getSuchwortNr(), Suchwort::Keine);
        QCOMPARE(form.getDateiNamePfad(), QString(""));
        QCOMPARE(form.getMannFrauKindWahl(), QString(""));
        QVERIFY(!form.getBeendenBestätigen());
    }

    void resetReturnsToTheStartStateAndKeepsWhatOutlivesATranslation() {
        MyForm form;
        FormProbe p(form);
        p.show();
        // A window in the middle of things: a group chosen, lists filled, a result, a note, a viewer open.
        p.rButtonFrau.setChecked(true);
        for (ComboBox* list : {&p.cBoxObjektwahl, &p.cBoxBekannteMasseinheit, &p.cBoxBekannteGroesse,
                               &p.cBoxGesuchteMasseinheit, &p.cBoxGesuchteGroesse}) {
            list->Items.Add("a");
            list->Items.Add("b");
            list->setSelectedIndex(1);
            list->setEnabled(true);
        }
        p.textBox_gesuchteGroeße.setText("9");
        p.textBox_gesuchteGroeße.setBackColor(Color::White);
        p.textBox_gesuchteGroeße.setVisible(true);
        p.label_gesuchteGroeße.setVisible(true);
        p.textBox_Kommentar.setEnabled(true);
        p.textBox_Kommentar.setText("Notiz");
        p.textBoxDateiInhalt.setText("viewer text");
        p.textBoxDateiInhalt.setVisible(true);
        p.textBoxDateiInhalt.setEnabled(true);
        p.buttonDateiInhaltSchließen.setVisible(true);
        p.buttonDateiInhaltSchließen.setEnabled(true);
        p.speichernErweiternToolStripMenuItem.setEnabled(true);
        p.button_Speichern.setVisible(true);
        p.button_Speichern.setEnabled(true);
        p.button_Deutsch.setEnabled(false);
        p.rButtonMann.setEnabled(false);
        p.saveFileDialog1.Title = "Neue Datei erstellen";
        p.saveFileDialog1.InitialDirectory = ".";
        form.setDatenbankNummer(Datenbank::Frau);
        form.setDatenbankNummerPuffer(Datenbank::Frau);
        form.setSpeichernWahl(SpeichernWahl::NeueDatei);
        form.setMeldungNummer(Meldung::Gespeichert);
        form.setSuchwortNr(Suchwort::Groessen(3, 1));
        form.setDateiNamePfad("/tmp/records.txt");
        form.setMannFrauKindWahl("Frau");
        form.setBeendenBestätigen(true);
        form.setSpracheNummer(2);
        form.setDatumFormat("dd.MM.yyyy");

        int frauEvents = 0;
        p.rButtonFrau.CheckedChanged += [&](Object*, EventArgs&) {
            ++frauEvents;
            QVERIFY(!p.rButtonFrau.Checked());
        };
        form.resetTranslation();

        QCOMPARE(frauEvents, 1);
        QVERIFY(!p.rButtonMann.Checked() && !p.rButtonFrau.Checked() && !p.rButtonKind.Checked());
        QVERIFY(p.rButtonMann.Enabled() && p.rButtonFrau.Enabled() && p.rButtonKind.Enabled());
        for (ComboBox* list : {&p.cBoxObjektwahl, &p.cBoxBekannteMasseinheit, &p.cBoxBekannteGroesse,
                               &p.cBoxGesuchteMasseinheit, &p.cBoxGesuchteGroesse}) {
            QCOMPARE(list->Items.Count(), 0);
            QCOMPARE(list->SelectedIndex(), -1);
            QCOMPARE(list->Text(), QString(""));
        }
        for (Control* off : std::initializer_list<Control*>{
                 &p.cBoxObjektwahl, &p.cBoxBekannteMasseinheit, &p.cBoxBekannteGroesse,
                 &p.cBoxGesuchteMasseinheit, &p.textBox_Kommentar, &p.button_uebersetzen, &p.button_Speichern,
                 &p.textBoxDateiInhalt, &p.buttonDateiInhaltSchließen})
            QVERIFY2(!off->Enabled(), qPrintable(off->widget()->objectName()));
        QVERIFY(!p.cBoxGesuchteGroesse.Visible());
        QVERIFY(!p.button_uebersetzen.Visible());
        QVERIFY(!p.textBox_gesuchteGroeße.Visible() && !p.label_gesuchteGroeße.Visible());
        QVERIFY(!p.textBoxDateiInhalt.Visible() && !p.buttonDateiInhaltSchließen.Visible());
        QCOMPARE(p.textBoxDateiInhalt.Text(), QString(""));
        QCOMPARE(p.textBox_gesuchteGroeße.Text(), QString(""));
        QCOMPARE(p.textBox_gesuchteGroeße.BackColor(), Color::WhiteSmoke);
        QCOMPARE(p.textBox_Kommentar.Text(), QString(""));
        QVERIFY(p.pictureBox_Start.Visible());
        QVERIFY(!p.pictureBox_Mann.Visible() && !p.pictureBox_Frau.Visible() && !p.pictureBox_Kind.Visible());
        QVERIFY(!p.speichernErweiternToolStripMenuItem.Enabled());
        QCOMPARE(p.saveFileDialog1.Title, QString(""));

        QCOMPARE(form.getDatenbankNummer(), Datenbank::Keine);
        QCOMPARE(form.getDatenbankNummerPuffer(), Datenbank::Keine);
        QCOMPARE(form.getSpeichernWahl(), SpeichernWahl::Keine);
        QCOMPARE(form.getMeldungNummer(), Meldung::Keine);
        QCOMPARE(form.getSuchwortNr(), Suchwort::Keine);
        QCOMPARE(form.getMannFrauKindWahl(), QString(""));

        // What a reset leaves alone.
        QVERIFY(p.button_Speichern.Visible());
        QVERIFY(!p.button_Deutsch.Enabled());
        QCOMPARE(form.getDateiNamePfad(), QString("/tmp/records.txt"));
        QVERIFY(form.getBeendenBestätigen());
        QCOMPARE(form.getSpracheNummer(), 2);
        QCOMPARE(form.getDatumFormat(), QString("dd.MM.yyyy"));
        QCOMPARE(p.label_VersionDatum.Text(), QString("V1.5"));
        QCOMPARE(p.saveFileDialog1.InitialDirectory, QString("."));
    }

    void aResetInTheStartStateOnlyClosesTheViewer() {
        MyForm form;
        FormProbe p(form);
        p.show();
        p.textBoxDateiInhalt.setText("open");
        p.textBoxDateiInhalt.setVisible(true);
        p.textBoxDateiInhalt.setEnabled(true);
        form.resetTranslation();
        QVERIFY(!p.textBoxDateiInhalt.Visible());
        QCOMPARE(p.textBoxDateiInhalt.Text(), QString(""));
        QVERIFY(!p.button_Speichern.Visible());
        QVERIFY(p.pictureBox_Start.Visible());
    }

    void theWindowClosesThroughItsClosingEvent() {
        ScriptedResponder responder;
        MyForm form;
        FormProbe p(form);
        p.show();
        responder.answerMessage(DialogResult::OK);
        QTest::mouseClick(p.button_programmEnde.widget(), Qt::LeftButton);
        QVERIFY(!form.widget()->isVisible());
    }
};

QTEST_MAIN(ProgramStateTest)
#include "tst_program_state.moc"
