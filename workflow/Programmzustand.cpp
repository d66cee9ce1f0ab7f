#include "window/MyForm.h"

#include "toolkit/base/Drawing.h"

const QString MyForm::Versionsnummer = QStringLiteral("V1.5");
const QString MyForm::DatenbankName1 = QStringLiteral("Mann_Daten.txt");
const QString MyForm::DatenbankName2 = QStringLiteral("Frau_Daten.txt");
const QString MyForm::DatenbankName3 = QStringLiteral("Kind_Daten.txt");
const QString MyForm::DatenbankName5 = QStringLiteral("Information_DEU.txt");
const QString MyForm::DatenbankName6 = QStringLiteral("Information_ENG.txt");

int MyForm::getSpracheNummer() const { return SpracheNummer; }
void MyForm::setSpracheNummer(int spWert) { SpracheNummer = spWert; }
int MyForm::getDatenbankNummer() const { return datenbankNummer; }
void MyForm::setDatenbankNummer(int dbWert) { datenbankNummer = dbWert; }
int MyForm::getDatenbankNummerPuffer() const { return datenbankNummerPuffer; }
void MyForm::setDatenbankNummerPuffer(int dbWertPuffer) { datenbankNummerPuffer = dbWertPuffer; }
int MyForm::getSpeichernWahl() const { return speichernZahl; }
void MyForm::setSpeichernWahl(int speichernWert) { speichernZahl = speichernWert; }
int MyForm::getMeldungNummer() const { return MeldungNummer; }
void MyForm::setMeldungNummer(int meldungWert) { MeldungNummer = meldungWert; }
int MyForm::getSuchwortNr() const { return SuchwortNr; }
void MyForm::setSuchwortNr(int suchWortNrtemp) { SuchwortNr = suchWortNrtemp; }
QString MyForm::getDateiNamePfad() const { return DateiNamePfad; }
void MyForm::setDateiNamePfad(const QString& DateiNamePfadtemp) { DateiNamePfad = DateiNamePfadtemp; }
QString MyForm::getMannFrauKindWahl() const { return MannFrauKindWahl; }
void MyForm::setMannFrauKindWahl(const QString& MannFrauKindWahltemp) {
    MannFrauKindWahl = MannFrauKindWahltemp;
}
QString MyForm::getDatumFormat() const { return DatumFormat; }
void MyForm::setDatumFormat(const QString& DatumFormattemp) { DatumFormat = DatumFormattemp; }
bool MyForm::getBeendenBestätigen() const { return beendenBestätigen; }
void MyForm::setBeendenBestätigen(bool beendenBestätigentemp) { beendenBestätigen = beendenBestätigentemp; }

void MyForm::MyForm_Load(Object*, EventArgs&) {
    label_VersionDatum->setText(Versionsnummer);
    setBeendenBestätigen(false);
    button_uebersetzen->setVisible(false);
    pictureBox_Start->setVisible(true);
    pictureBox_Mann->setVisible(false);
    pictureBox_Frau->setVisible(false);
    pictureBox_Kind->setVisible(false);
    setSpracheNummer(Sprache::Deutsch);
    setDatenbankNummer(Datenbank::Keine);
    setDatenbankNummerPuffer(Datenbank::Keine);
    setSpeichernWahl(SpeichernWahl::Keine);
    setMeldungNummer(Meldung::Keine);
    setSuchwortNr(Suchwort::Keine);
    setDateiNamePfad("");
    setMannFrauKindWahl("");
    Sprachwahl_DEU();
}

void MyForm::resetTranslation() {
    betrachterSchließen();

    speichernErweiternToolStripMenuItem->setEnabled(false);
    button_Speichern->setEnabled(false);
    saveFileDialog1->Title = "";

    rButtonMann->setEnabled(true);
    rButtonFrau->setEnabled(true);
    rButtonKind->setEnabled(true);

    cBoxObjektwahl->setEnabled(false);
    button_uebersetzen->setEnabled(false);
    button_uebersetzen->setVisible(false);
    cBoxBekannteMasseinheit->setEnabled(false);
    cBoxGesuchteMasseinheit->setEnabled(false);
    cBoxBekannteGroesse->setEnabled(false);
    textBox_Kommentar->setEnabled(false);

    textBox_gesuchteGroeße->setBackColor(toolkit::Color::WhiteSmoke);

    rButtonMann->setChecked(false);
    rButtonFrau->setChecked(false);
    rButtonKind->setChecked(false);

    pictureBox_Start->setVisible(true);
    pictureBox_Mann->setVisible(false);
    pictureBox_Frau->setVisible(false);
    pictureBox_Kind->setVisible(false);

    setDatenbankNummer(Datenbank::Keine);
    setDatenbankNummerPuffer(Datenbank::Keine);
    setSpeichernWahl(SpeichernWahl::Keine);
    setMeldungNummer(Meldung::Keine);
    setSuchwortNr(Suchwort::Keine);
    setMannFrauKindWahl("");

    for (toolkit::ComboBox* list :
         {cBoxObjektwahl.get(), cBoxBekannteGroesse.get(), cBoxGesuchteGroesse.get(),
          cBoxBekannteMasseinheit.get(), cBoxGesuchteMasseinheit.get()}) {
        list->Items.Clear();
        list->setText("");
    }

    textBox_gesuchteGroeße->Clear();
    textBox_Kommentar->Clear();
    textBox_Kommentar->setAccessibleDescription("");
    textBox_gesuchteGroeße->setVisible(false);
    label_gesuchteGroeße->setVisible(false);
}
