/*
 * Leads the user through a translation one control at a time and guards the ways out of it. Each
 * handler computes a section key from the selected indexes, has the next list filled, locks its
 * own control and opens the following one. The wanted size is found by row: the same row in the
 * known and the wanted size list stands for the same size. Starting anew and closing both check
 * first whether a result is still unsaved.
 */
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
    // The object names are read for the current language number, so the language buttons are
    // locked before the list is filled.
    for (toolkit::Button* flagge : {button_Deutsch.get(), button_Englisch.get(), button_Russisch.get(),
                                    button_Spanisch.get(), button_Tuerkisch.get()})
        flagge->setEnabled(false);
    // The chosen button stays enabled and checked; the other two are locked so that the group
    // cannot change while its data is in use.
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
    // Has to precede einlesenDatenbank, which takes no argument and decides by this number what to
    // read.
    setDatenbankNummer(datenbank);
    einlesenDatenbank();
}

void MyForm::einlesenDatenbank() {
    try {
        const int datenbank = getDatenbankNummer();
        if (datenbank == Datenbank::Mann || datenbank == Datenbank::Frau || datenbank == Datenbank::Kind) {
            // There is no default branch: a language number outside 1 to 5 leaves the list
            // untouched and raises no exception.
            switch (getSpracheNummer()) {
            case 1:
            case 2:
            case 3:
            case 4:
            case 5:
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
        // Every exception from the reading above ends in this one message, whatever its cause.
        setMeldungNummer(Meldung::ÖffnenNichtMöglich);
        Meldungen();
    }
}

void MyForm::cBoxObjektwahl_SelectedIndexChanged(Object*, EventArgs&) {
    // The object at index 2 gives (2 + 1) * 10 = 30.
    setSuchwortNr(Suchwort::Masseinheiten(cBoxObjektwahl->SelectedIndex()));
    suchSchreibFunktion(Liste::BekannteMasseinheit);
    // Both measure lists are filled after a single key is set. Equal indexes therefore mean the
    // same measure, which the comparison in cBoxGesuchteMasseinheit_SelectedIndexChanged relies
    // on.
    suchSchreibFunktion(Liste::GesuchteMasseinheit);
    cBoxObjektwahl->setEnabled(false);
    cBoxBekannteMasseinheit->setEnabled(true);
    cBoxBekannteMasseinheit->Focus();
}

void MyForm::cBoxBekannteMasseinheit_SelectedIndexChanged(Object*, EventArgs&) {
    // Object index 2 and measure index 1 give (2 + 1) * 100 + 1 = 301. The object list is already
    // disabled, but its selection is still needed here.
    setSuchwortNr(
        Suchwort::Groessen(cBoxObjektwahl->SelectedIndex(), cBoxBekannteMasseinheit->SelectedIndex()));
    suchSchreibFunktion(Liste::BekannteGroesse);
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
    // The same formula with the wanted measure: object index 2 and measure index 3 give 303. This
    // replaces the key of the known sizes, whose list is already filled.
    setSuchwortNr(
        Suchwort::Groessen(cBoxObjektwahl->SelectedIndex(), cBoxGesuchteMasseinheit->SelectedIndex()));
    // Has to happen before the translate button is used, because AntwortFunktion only looks up a
    // row in this list.
    suchSchreibFunktion(Liste::GesuchteGroesse);
}

void MyForm::button_uebersetzen_Click(Object*, EventArgs&) {
    // Index -1 means nothing is selected. The click then changes nothing, so no result appears and
    // saving stays locked.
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
    // Saving without a dialog needs a file that is already known; the menu entry enabled above
    // does not depend on one.
    if (getDateiNamePfad() != "")
        button_Speichern->setEnabled(true);
    button_uebersetzen->setEnabled(false);
    button_uebersetzen->setVisible(false);
    textBox_Kommentar->Focus();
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
