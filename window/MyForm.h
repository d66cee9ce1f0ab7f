#pragma once

// The program's one window and everything it does, one class split by concern:
//   window/    builds the controls, the menu and the dialogs, and wires their events; Nummern.h names the
//              numbers the state keeps (messages, databases, save modes, lists, section keys);
//   workflow/  the program state, start-up, reset and the translation wizard with its exit;
//   database/  the section reader that fills a list from an embedded size database;
//   i18n/      the interface languages, the header date and the numbered messages;
//   files/     the translation records and the text viewer.
// Beneath them, toolkit/ is our layer over Qt: controls/ (the controls and dialogs), viewer/ (the text
// viewer's widget), io/ (reading, writing, resources), base/ (events, colours and fonts, dates,
// exceptions) and platform/, the one place that meets the operating system.
// A user's click travels: control event -> handler (MyForm_...) -> operation (einlesenDatenbank,
// speichernDatei, ...) -> section reader or message (Meldungen) -> controls.

#include "toolkit/controls/Button.h"
#include "toolkit/controls/ComboBox.h"
#include "toolkit/controls/FileDialog.h"
#include "toolkit/controls/Form.h"
#include "toolkit/controls/Label.h"
#include "toolkit/controls/MenuStrip.h"
#include "toolkit/controls/PictureBox.h"
#include "toolkit/controls/RadioButton.h"
#include "toolkit/controls/TextBox.h"
#include "toolkit/controls/ToolStripMenuItem.h"
#include "toolkit/io/Resources.h"
#include "window/Nummern.h"

#include <QString>

#include <memory>

namespace toolkit {
// A forward declaration is enough here because eintragSchreiben takes the writer by reference;
// code that uses the writer has to include its header.
class StreamWriter;
}

class MyForm : public toolkit::Form {
public:
    MyForm();
    ~MyForm() override;

    static const QString Versionsnummer;
    // The digits 1, 2, 3 and 5 match the numbers in Datenbank; 6 has no counterpart there and
    // names a second information text.
    static const QString DatenbankName1;
    static const QString DatenbankName2;
    static const QString DatenbankName3;
    static const QString DatenbankName5;
    static const QString DatenbankName6;

    int getSpracheNummer() const;
    // Stores the number unchecked. einlesenDatenbank reads object names for 1 to 5; with any other
    // value it leaves the list as it is and shows no message.
    void setSpracheNummer(int spWert);
    int getDatenbankNummer() const;
    void setDatenbankNummer(int dbWert);
    int getDatenbankNummerPuffer() const;
    // Keeps the number that einlesenDatenbank puts back into datenbankNummer when the information
    // text cannot be loaded.
    void setDatenbankNummerPuffer(int dbWertPuffer);
    int getSpeichernWahl() const;
    // Any value other than SpeichernWahl::Keine also makes ergebnisUngespeichert treat the current
    // result as dealt with.
    void setSpeichernWahl(int speichernWert);
    int getMeldungNummer() const;
    void setMeldungNummer(int meldungWert);
    int getSuchwortNr() const;
    void setSuchwortNr(int suchWortNrtemp);
    QString getDateiNamePfad() const;
    // An empty path means that no file is known yet; button_uebersetzen_Click then leaves
    // button_Speichern disabled.
    void setDateiNamePfad(const QString& DateiNamePfadtemp);
    QString getMannFrauKindWahl() const;
    void setMannFrauKindWahl(const QString& MannFrauKindWahltemp);
    QString getDatumFormat() const;
    void setDatumFormat(const QString& DatumFormattemp);
    bool getBeendenBestätigen() const;
    void setBeendenBestätigen(bool beendenBestätigentemp);

    void resetTranslation();
    // Reads what datenbankNummer selects. An exception thrown while reading is caught inside and
    // turned into a message, so the caller gets no return value or exception to tell it of the
    // failure.
    void einlesenDatenbank();
    // The argument is a number from Liste and picks the target; the section comes from SuchwortNr,
    // which the caller has to set first.
    void suchSchreibFunktion(int cBoxNummer);
    // Needs both size lists filled and a row selected in cBoxBekannteGroesse, because it pairs the
    // two lists by row.
    void AntwortFunktion();
    void UebersetzungNeu();
    // Only asks and does not close. The outcome is read afterwards from beendenBestätigen by
    // Form1_FormClosing.
    void programmEnde();
    void Meldungen();
    void Sprachwahl_DEU();
    void Sprachwahl_ENG();
    void Sprachwahl_RUS();
    void Sprachwahl_SPA();
    void Sprachwahl_TUR();
    void DatumHeute();
    void speichernDatei();
    void oeffnenDatei();

private:
    friend class FormProbe; // the tests' view of the controls

    using Object = toolkit::Object;
    using EventArgs = toolkit::EventArgs;

    void InitializeComponent();

    void gruppeGewählt(toolkit::RadioButton& gruppe, int datenbank);
    void naechsterSchritt(toolkit::Control& erledigt, toolkit::Control& naechster);
    bool ergebnisUngespeichert() const;
    void spracheAnwenden(int nummer);
    void flaggenSperrenAusser(toolkit::Button& gewählt);
    void eintragSpeichern(const QString& pfad, bool anhängen, bool pfadMerken);
    void eintragSchreiben(toolkit::StreamWriter& datei);
    void informationLaden();
    void betrachterÖffnen();
    void betrachterSchließen();

    void MyForm_Load(Object* sender, EventArgs& e);
    // The event object arrives by non-const reference because the handler answers through its
    // Cancel field.
    void Form1_FormClosing(Object* sender, toolkit::FormClosingEventArgs& e);
    void rButtonMann_CheckedChanged(Object* sender, EventArgs& e);
    void rButtonFrau_CheckedChanged(Object* sender, EventArgs& e);
    void rButtonKind_CheckedChanged(Object* sender, EventArgs& e);
    void cBoxObjektwahl_SelectedIndexChanged(Object* sender, EventArgs& e);
    void cBoxBekannteMasseinheit_SelectedIndexChanged(Object* sender, EventArgs& e);
    void cBoxBekannteGroesse_SelectedIndexChanged(Object* sender, EventArgs& e);
    void cBoxGesuchteMasseinheit_SelectedIndexChanged(Object* sender, EventArgs& e);
    void button_uebersetzen_Click(Object* sender, EventArgs& e);
    void buttonNeueBerechnung_Click(Object* sender, EventArgs& e);
    void neueBerechnungToolStripMenuItem_Click(Object* sender, EventArgs& e);
    void button_programmEnde_Click(Object* sender, EventArgs& e);
    void programmBeendenToolStripMenuItem1_Click(Object* sender, EventArgs& e);
    void button_Deutsch_Click(Object* sender, EventArgs& e);
    void button_Englisch_Click(Object* sender, EventArgs& e);
    void button_Russisch_Click(Object* sender, EventArgs& e);
    void button_Spanisch_Click(Object* sender, EventArgs& e);
    void button_Tuerkisch_Click(Object* sender, EventArgs& e);
    void neueDateiToolStripMenuItem_Click(Object* sender, EventArgs& e);
    void dateiErweiternToolStripMenuItem_Click(Object* sender, EventArgs& e);
    void button_Speichern_Click(Object* sender, EventArgs& e);
    void dateiÖffnenToolStripMenuItem_Click_1(Object* sender, EventArgs& e);
    void informationToolStripMenuItem_Click(Object* sender, EventArgs& e);
    void buttonDateiInhaltSchließen_Click(Object* sender, EventArgs& e);

    // The zeros are placeholders until MyForm_Load runs: there the language becomes 1 and the
    // other five numbers become -1. Code that runs earlier must not compare them with the Keine
    // constants, since 0 is not -1.
    int SpracheNummer = 0;
    int speichernZahl = 0;
    int datenbankNummer = 0;
    int datenbankNummerPuffer = 0;
    int MeldungNummer = 0;
    // For example, 20 selects the measures of the object at index 1, and 203 selects that object's
    // sizes in the measure at index 3.
    int SuchwortNr = 0;
    QString DatumFormat;
    QString DateiNamePfad;
    // Holds the caption of the chosen radio button, so its wording depends on the text the button
    // had at that moment.
    QString MannFrauKindWahl;
    // Starts as false, so a request to close is refused until something sets it to true.
    bool beendenBestätigen = false;

    toolkit::Assembly* _assembly = nullptr;

    // C++ destroys members in reverse order of declaration: the dialogs go first, then the menu
    // items, the menu and the other controls, and the Form base last. Moving a declaration changes
    // that order.
    std::unique_ptr<toolkit::Label> label_ueberschrift;
    std::unique_ptr<toolkit::Label> label_VersionDatum;
    std::unique_ptr<toolkit::Label> label_Datum;
    std::unique_ptr<toolkit::Button> button_Deutsch;
    std::unique_ptr<toolkit::Button> button_Englisch;
    std::unique_ptr<toolkit::Button> button_Russisch;
    std::unique_ptr<toolkit::Button> button_Spanisch;
    std::unique_ptr<toolkit::Button> button_Tuerkisch;
    std::unique_ptr<toolkit::RadioButton> rButtonMann;
    std::unique_ptr<toolkit::RadioButton> rButtonFrau;
    std::unique_ptr<toolkit::RadioButton> rButtonKind;
    std::unique_ptr<toolkit::Label> label_objektwahl;
    std::unique_ptr<toolkit::ComboBox> cBoxObjektwahl;
    std::unique_ptr<toolkit::Label> label_bekEinheit;
    std::unique_ptr<toolkit::ComboBox> cBoxBekannteMasseinheit;
    std::unique_ptr<toolkit::Label> label_eingabeGroeße;
    std::unique_ptr<toolkit::ComboBox> cBoxBekannteGroesse;
    std::unique_ptr<toolkit::Label> label_unbekEinheit;
    std::unique_ptr<toolkit::ComboBox> cBoxGesuchteMasseinheit;
    // Filled with the sizes in the wanted measure. AntwortFunktion sets its row, and the handlers
    // do not wait for the user to pick one.
    std::unique_ptr<toolkit::ComboBox> cBoxGesuchteGroesse;
    std::unique_ptr<toolkit::Button> button_uebersetzen;
    std::unique_ptr<toolkit::Label> label_gesuchteGroeße;
    // Its text doubles as a flag: anything but an empty string counts as a result in
    // ergebnisUngespeichert.
    std::unique_ptr<toolkit::TextBox> textBox_gesuchteGroeße;
    std::unique_ptr<toolkit::Label> label_kommentar;
    std::unique_ptr<toolkit::TextBox> textBox_Kommentar;
    std::unique_ptr<toolkit::Button> buttonNeueBerechnung;
    std::unique_ptr<toolkit::Button> button_Speichern;
    std::unique_ptr<toolkit::Button> button_programmEnde;
    std::unique_ptr<toolkit::PictureBox> pictureBox_Start;
    std::unique_ptr<toolkit::PictureBox> pictureBox_Mann;
    std::unique_ptr<toolkit::PictureBox> pictureBox_Frau;
    std::unique_ptr<toolkit::PictureBox> pictureBox_Kind;
    std::unique_ptr<toolkit::PictureBox> pictureBox_unten;
    std::unique_ptr<toolkit::PictureBox> pictureBox_oben;
    std::unique_ptr<toolkit::PictureBox> pictureBox_Logo;
    std::unique_ptr<toolkit::TextBox> textBoxDateiInhalt;
    std::unique_ptr<toolkit::Button> buttonDateiInhaltSchließen;
    std::unique_ptr<toolkit::MenuStrip> menuStrip1;

    std::unique_ptr<toolkit::ToolStripMenuItem> dateiToolStripMenuItem;
    std::unique_ptr<toolkit::ToolStripMenuItem> dateiÖffnenToolStripMenuItem;
    std::unique_ptr<toolkit::ToolStripMenuItem> neueBerechnungToolStripMenuItem;
    std::unique_ptr<toolkit::ToolStripMenuItem> speichernErweiternToolStripMenuItem;
    std::unique_ptr<toolkit::ToolStripMenuItem> neueDateiToolStripMenuItem;
    std::unique_ptr<toolkit::ToolStripMenuItem> dateiErweiternToolStripMenuItem;
    std::unique_ptr<toolkit::ToolStripMenuItem> informationToolStripMenuItem;
    std::unique_ptr<toolkit::ToolStripMenuItem> programmBeendenToolStripMenuItem1;

    std::unique_ptr<toolkit::OpenFileDialog> openFileDialog1;
    std::unique_ptr<toolkit::SaveFileDialog> saveFileDialog1;
};
