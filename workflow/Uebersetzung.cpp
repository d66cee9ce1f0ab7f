#include "window/MyForm.h"

#include "toolkit/Drawing.h"

namespace {

// The data's own mark for a row that a measure gives no size for.
const QString keineGröße = QStringLiteral("( - )");

} // namespace

void MyForm::rButtonMann_CheckedChanged(Object*, EventArgs&) { gruppeGewählt(*rButtonMann, 1); }

void MyForm::rButtonFrau_CheckedChanged(Object*, EventArgs&) { gruppeGewählt(*rButtonFrau, 2); }

void MyForm::rButtonKind_CheckedChanged(Object*, EventArgs&) { gruppeGewählt(*rButtonKind, 3); }

void MyForm::gruppeGewählt(toolkit::RadioButton& gruppe, int datenbank) {
    // A reset unchecks the button, which raises this event too.
    if (!gruppe.Checked())
        return;
    for (toolkit::Button* flagge : {button_Deutsch.get(), button_Englisch.get(), button_Russisch.get(),
                                    button_Spanisch.get(), button_Tuerkisch.get()})
        flagge->setEnabled(false);
    for (toolkit::RadioButton* andere : {rButtonMann.get(), rButtonFrau.get(), rButtonKind.get()}) {
        if (andere != &gruppe)
            andere->setEnabled(false);
    }
    cBoxObjektwahl->setEnabled(true);
    // The keyboard focus follows the wizard to the control it opens, so the keyboard alone leads through.
    cBoxObjektwahl->Focus();
    pictureBox_Start->setVisible(false);
    pictureBox_Mann->setVisible(&gruppe == rButtonMann.get());
    pictureBox_Frau->setVisible(&gruppe == rButtonFrau.get());
    pictureBox_Kind->setVisible(&gruppe == rButtonKind.get());
    setMannFrauKindWahl(gruppe.Text());
    setDatenbankNummer(datenbank);
    einlesenDatenbank();
}

void MyForm::einlesenDatenbank() {
    try {
        const int datenbank = getDatenbankNummer();
        if (datenbank == 1 || datenbank == 2 || datenbank == 3) {
            switch (getSpracheNummer()) {
            case 1:
            case 2:
            case 3:
            case 4:
            case 5:
                setSuchwortNr(getSpracheNummer());
                suchSchreibFunktion(1);
                break;
            }
        }
        if (datenbank == 5)
            informationLaden();
    } catch (...) {
        // The wizard reads its sections by this number, so it must not stay on the information text.
        if (getDatenbankNummer() == 5)
            setDatenbankNummer(getDatenbankNummerPuffer());
        setMeldungNummer(1);
        Meldungen();
    }
}

void MyForm::cBoxObjektwahl_SelectedIndexChanged(Object*, EventArgs&) {
    setSuchwortNr((cBoxObjektwahl->SelectedIndex() + 1) * 10);
    suchSchreibFunktion(2);
    suchSchreibFunktion(3);
    cBoxObjektwahl->setEnabled(false);
    cBoxBekannteMasseinheit->setEnabled(true);
    cBoxBekannteMasseinheit->Focus();
}

void MyForm::cBoxBekannteMasseinheit_SelectedIndexChanged(Object*, EventArgs&) {
    setSuchwortNr((cBoxObjektwahl->SelectedIndex() + 1) * 100 + cBoxBekannteMasseinheit->SelectedIndex());
    suchSchreibFunktion(4);
    cBoxBekannteMasseinheit->setEnabled(false);
    cBoxBekannteGroesse->setEnabled(true);
    cBoxBekannteGroesse->Focus();
}

void MyForm::cBoxBekannteGroesse_SelectedIndexChanged(Object*, EventArgs&) {
    cBoxBekannteGroesse->setEnabled(false);
    cBoxGesuchteMasseinheit->setEnabled(true);
    cBoxGesuchteMasseinheit->Focus();
}

void MyForm::cBoxGesuchteMasseinheit_SelectedIndexChanged(Object*, EventArgs&) {
    // A measure is never translated into itself; the list stays open for another pick.
    if (cBoxGesuchteMasseinheit->SelectedIndex() == cBoxBekannteMasseinheit->SelectedIndex())
        return;
    cBoxGesuchteMasseinheit->setEnabled(false);
    button_uebersetzen->setEnabled(true);
    button_uebersetzen->setVisible(true);
    button_uebersetzen->Focus();
    setSuchwortNr((cBoxObjektwahl->SelectedIndex() + 1) * 100 + cBoxGesuchteMasseinheit->SelectedIndex());
    suchSchreibFunktion(5);
}

void MyForm::button_uebersetzen_Click(Object*, EventArgs&) {
    for (toolkit::ComboBox* liste : {cBoxObjektwahl.get(), cBoxBekannteMasseinheit.get(),
                                     cBoxGesuchteMasseinheit.get(), cBoxBekannteGroesse.get()}) {
        if (liste->SelectedIndex() == -1)
            return;
    }
    textBox_gesuchteGroeße->setBackColor(toolkit::Color::White);
    textBox_gesuchteGroeße->setVisible(true);
    label_gesuchteGroeße->setVisible(true);
    speichernErweiternToolStripMenuItem->setEnabled(true);
    textBox_Kommentar->setEnabled(true);
    AntwortFunktion();
    if (getDateiNamePfad() != "")
        button_Speichern->setEnabled(true);
    button_uebersetzen->setEnabled(false);
    button_uebersetzen->setVisible(false);
    textBox_Kommentar->Focus();
}

void MyForm::AntwortFunktion() {
    const int zeile = cBoxBekannteGroesse->SelectedIndex();
    // The women's shoes have one size fewer in UK than in their other measures; that row shows the mark
    // for a missing size, and the record carries it as the wanted size.
    if (zeile < cBoxGesuchteGroesse->Items.Count())
        cBoxGesuchteGroesse->setSelectedIndex(zeile);
    else
        cBoxGesuchteGroesse->setText(keineGröße);
    textBox_gesuchteGroeße->setText(cBoxGesuchteGroesse->Text());
}

bool MyForm::ergebnisUngespeichert() const {
    return textBox_gesuchteGroeße->Text() != "" && getSpeichernWahl() == -1;
}

void MyForm::neueBerechnungToolStripMenuItem_Click(Object*, EventArgs&) { UebersetzungNeu(); }

void MyForm::buttonNeueBerechnung_Click(Object*, EventArgs&) { UebersetzungNeu(); }

void MyForm::UebersetzungNeu() {
    if (ergebnisUngespeichert()) {
        setMeldungNummer(2);
        Meldungen();
        setMeldungNummer(6);
        Meldungen();
    } else {
        resetTranslation();
    }
}

void MyForm::programmBeendenToolStripMenuItem1_Click(Object*, EventArgs&) { Close(); }

void MyForm::button_programmEnde_Click(Object*, EventArgs&) { Close(); }

void MyForm::Form1_FormClosing(Object*, toolkit::FormClosingEventArgs& e) {
    programmEnde();
    e.Cancel = !getBeendenBestätigen();
}

void MyForm::programmEnde() {
    if (ergebnisUngespeichert()) {
        setMeldungNummer(2);
        Meldungen();
    }
    setMeldungNummer(5);
    Meldungen();
}
