#include "window/MyForm.h"

#include "toolkit/base/Drawing.h"

namespace {

// The data's own mark for a row that a measure gives no size for.
const QString keineGröße = QStringLiteral("( - )");

} // namespace

void MyForm::rButtonMann_CheckedChanged(Object*, EventArgs&) { gruppeGewählt(*rButtonMann, Datenbank::Mann); }

void MyForm::rButtonFrau_CheckedChanged(Object*, EventArgs&) { gruppeGewählt(*rButtonFrau, Datenbank::Frau); }

void MyForm::rButtonKind_CheckedChanged(Object*, EventArgs&) { gruppeGewählt(*rButtonKind, Datenbank::Kind); }

void MyForm::gruppeGewählt(toolkit::RadioButton& gruppe, int datenbank) {
    // A reset unchecks the button, which raises this event too.
    if (!gruppe.Checked())
        return;
    // The focus goes to the object list before the flags and the other groups lock, as in every step.
    cBoxObjektwahl->setEnabled(true);
    cBoxObjektwahl->Focus();
    for (toolkit::Button* flagge : {button_Deutsch.get(), button_Englisch.get(), button_Russisch.get(),
                                    button_Spanisch.get(), button_Tuerkisch.get()})
        flagge->setEnabled(false);
    for (toolkit::RadioButton* andere : {rButtonMann.get(), rButtonFrau.get(), rButtonKind.get()}) {
        if (andere != &gruppe)
            andere->setEnabled(false);
    }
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
        if (datenbank == Datenbank::Mann || datenbank == Datenbank::Frau || datenbank == Datenbank::Kind) {
            switch (getSpracheNummer()) {
            case Sprache::Deutsch:
            case Sprache::Englisch:
            case Sprache::Russisch:
            case Sprache::Spanisch:
            case Sprache::Tuerkisch:
                setSuchwortNr(Suchwort::Objekte(getSpracheNummer()));
                suchSchreibFunktion(Liste::Objektwahl);
                break;
            }
        }
        if (datenbank == Datenbank::Information)
            informationLaden();
    } catch (...) {
        // The wizard reads its sections by this number, so it must not stay on the information text.
        if (getDatenbankNummer() == Datenbank::Information)
            setDatenbankNummer(getDatenbankNummerPuffer());
        setMeldungNummer(Meldung::ÖffnenNichtMöglich);
        Meldungen();
    }
}

void MyForm::cBoxObjektwahl_SelectedIndexChanged(Object*, EventArgs&) {
    setSuchwortNr(Suchwort::Masseinheiten(cBoxObjektwahl->SelectedIndex()));
    suchSchreibFunktion(Liste::BekannteMasseinheit);
    suchSchreibFunktion(Liste::GesuchteMasseinheit);
    naechsterSchritt(*cBoxObjektwahl, *cBoxBekannteMasseinheit);
}

void MyForm::cBoxBekannteMasseinheit_SelectedIndexChanged(Object*, EventArgs&) {
    setSuchwortNr(
        Suchwort::Groessen(cBoxObjektwahl->SelectedIndex(), cBoxBekannteMasseinheit->SelectedIndex()));
    suchSchreibFunktion(Liste::BekannteGroesse);
    naechsterSchritt(*cBoxBekannteMasseinheit, *cBoxBekannteGroesse);
}

void MyForm::cBoxBekannteGroesse_SelectedIndexChanged(Object*, EventArgs&) {
    naechsterSchritt(*cBoxBekannteGroesse, *cBoxGesuchteMasseinheit);
}

void MyForm::cBoxGesuchteMasseinheit_SelectedIndexChanged(Object*, EventArgs&) {
    // A measure is never translated into itself; the list stays open for another pick.
    if (cBoxGesuchteMasseinheit->SelectedIndex() == cBoxBekannteMasseinheit->SelectedIndex())
        return;
    button_uebersetzen->setVisible(true);
    naechsterSchritt(*cBoxGesuchteMasseinheit, *button_uebersetzen);
    setSuchwortNr(
        Suchwort::Groessen(cBoxObjektwahl->SelectedIndex(), cBoxGesuchteMasseinheit->SelectedIndex()));
    suchSchreibFunktion(Liste::GesuchteGroesse);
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
    AntwortFunktion();
    // The note box, where the focus goes next, carries the result, so that a screen reader says it as
    // the focus arrives; the result box itself is not where the user goes on from.
    textBox_Kommentar->setAccessibleDescription(label_gesuchteGroeße->Text() + " " +
                                                textBox_gesuchteGroeße->Text());
    if (getDateiNamePfad() != "")
        button_Speichern->setEnabled(true);
    naechsterSchritt(*button_uebersetzen, *textBox_Kommentar);
    button_uebersetzen->setVisible(false);
}

void MyForm::naechsterSchritt(toolkit::Control& erledigt, toolkit::Control& naechster) {
    // The keyboard focus follows the wizard to the control it opens, so the keyboard alone leads through.
    // It moves before the step done locks: a control that loses the focus by being disabled passes it on
    // to the next one in the tab order first, and a screen reader would announce that stop.
    naechster.setEnabled(true);
    naechster.Focus();
    erledigt.setEnabled(false);
}

void MyForm::AntwortFunktion() {
    // With 8 wanted sizes, rows 0 to 7 select an item, while row 8 is past the end and takes the
    // mark instead.
    const int zeile = cBoxBekannteGroesse->SelectedIndex();
    // The women's shoes have one size fewer in UK than in their other measures; that row shows the mark
    // for a missing size, and the record carries it as the wanted size.
    if (zeile < cBoxGesuchteGroesse->Items.Count())
        cBoxGesuchteGroesse->setSelectedIndex(zeile);
    else
        cBoxGesuchteGroesse->setText(keineGröße);
    // Copies the list's text in both cases, so the mark counts as a result too and can trigger the
    // unsaved warning.
    textBox_gesuchteGroeße->setText(cBoxGesuchteGroesse->Text());
}

bool MyForm::ergebnisUngespeichert() const {
    // Looks at the chosen save command and not at the file: 1, 2 or 3 makes this false until a
    // reset sets the choice back to -1.
    return textBox_gesuchteGroeße->Text() != "" && getSpeichernWahl() == SpeichernWahl::Keine;
}

void MyForm::neueBerechnungToolStripMenuItem_Click(Object*, EventArgs&) { UebersetzungNeu(); }

void MyForm::buttonNeueBerechnung_Click(Object*, EventArgs&) { UebersetzungNeu(); }

void MyForm::UebersetzungNeu() {
    if (ergebnisUngespeichert()) {
        setMeldungNummer(Meldung::NichtGespeichert);
        Meldungen();
        // The number is set again before each call because Meldungen shows one message per number:
        // first the notice, then the question. This branch does not reset anything itself.
        setMeldungNummer(Meldung::DennochFortsetzen);
        Meldungen();
    } else {
        resetTranslation();
    }
}

void MyForm::programmBeendenToolStripMenuItem1_Click(Object*, EventArgs&) { Close(); }

void MyForm::button_programmEnde_Click(Object*, EventArgs&) { Close(); }

void MyForm::Form1_FormClosing(Object*, toolkit::FormClosingEventArgs& e) {
    // Must run before the next line, which reads the answer; if the permission is still false,
    // Cancel becomes true and the window stays open.
    programmEnde();
    e.Cancel = !getBeendenBestätigen();
}

void MyForm::programmEnde() {
    if (ergebnisUngespeichert()) {
        setMeldungNummer(Meldung::NichtGespeichert);
        Meldungen();
    }
    // The question follows in both cases; an unsaved result only puts one more message in front of
    // it.
    setMeldungNummer(Meldung::BeendenBestätigen);
    Meldungen();
}
