#include "window/MyForm.h"

#include "toolkit/base/DateTime.h"

#include <array>

namespace {

// Each member bears the name of the control whose caption it holds, and spracheAnwenden copies
// them one by one. A new caption therefore needs a member here, a text in all five rows and a line
// in that method. The rows use designated initializers, which must follow the order of
// declaration; a member left out of a row becomes a null pointer and gives an empty caption.
struct Oberflaechentexte {
    // The three group texts serve twice: as captions of the radio buttons and as spoken names of
    // the group pictures.
    const char* rButtonMann;
    const char* rButtonFrau;
    const char* rButtonKind;
    const char* dateiToolStripMenuItem;
    // The menu caption only. The title of the file dialog comes from a separate array in
    // oeffnenDatei, so a changed wording has to be made in both places.
    const char* dateiÖffnenToolStripMenuItem;
    const char* neueBerechnungToolStripMenuItem;
    const char* speichernErweiternToolStripMenuItem;
    const char* neueDateiToolStripMenuItem;
    const char* dateiErweiternToolStripMenuItem;
    const char* informationToolStripMenuItem;
    const char* programmBeendenToolStripMenuItem1;
    // The six label texts from here to label_kommentar are also read out as the names of the lists
    // and text boxes beside them, so they should make sense when heard alone.
    const char* label_objektwahl;
    const char* label_bekEinheit;
    const char* label_unbekEinheit;
    const char* label_eingabeGroeße;
    const char* label_gesuchteGroeße;
    const char* label_kommentar;
    const char* buttonDateiInhaltSchließen;
    // Separate from the menu entry for the same purpose: in row 2 the button says "NEW" and the
    // menu "New translation".
    const char* buttonNeueBerechnung;
    const char* button_programmEnde;
};

// The interface texts, one row per language in the order of the language numbers.
const std::array<Oberflaechentexte, Sprache::Anzahl> sprachtabelle = {{
    {
        .rButtonMann = "Mann",
        .rButtonFrau = "Frau",
        .rButtonKind = "Kind",
        .dateiToolStripMenuItem = "Datei",
        .dateiÖffnenToolStripMenuItem = "Datei Öffnen",
        .neueBerechnungToolStripMenuItem = "Neue Übersetzung",
        .speichernErweiternToolStripMenuItem = "Datei Speichern",
        .neueDateiToolStripMenuItem = "Neue Datei",
        .dateiErweiternToolStripMenuItem = "Datei erweitern",
        .informationToolStripMenuItem = "Information",
        .programmBeendenToolStripMenuItem1 = "Beenden",
        .label_objektwahl = "Wählen Sie ein Objekt:",
        .label_bekEinheit = "Bekanntes Maß:",
        .label_unbekEinheit = "Gesuchtes Maß:",
        .label_eingabeGroeße = "Bekannte Größe:",
        .label_gesuchteGroeße = "Gesuchte Größe:",
        .label_kommentar = "Notiz:",
        .buttonDateiInhaltSchließen = "Schließen",
        .buttonNeueBerechnung = "NEU",
        .button_programmEnde = "BEENDEN",
    },
    {
        .rButtonMann = "Man",
        .rButtonFrau = "Woman",
        .rButtonKind = "Child",
        .dateiToolStripMenuItem = "File",
        .dateiÖffnenToolStripMenuItem = "Open File",
        .neueBerechnungToolStripMenuItem = "New translation",
        .speichernErweiternToolStripMenuItem = "Save File",
        .neueDateiToolStripMenuItem = "New File",
        .dateiErweiternToolStripMenuItem = "File Extension",
        .informationToolStripMenuItem = "Information",
        .programmBeendenToolStripMenuItem1 = "Exit",
        .label_objektwahl = "Select an object:",
        .label_bekEinheit = "Known measure:",
        .label_unbekEinheit = "Desired measure:",
        .label_eingabeGroeße = "Known size:",
        .label_gesuchteGroeße = "Requested size:",
        .label_kommentar = "Note:",
        .buttonDateiInhaltSchließen = "Close",
        .buttonNeueBerechnung = "NEW",
        .button_programmEnde = "EXIT",
    },
    {
        .rButtonMann = "Mужчина",
        .rButtonFrau = "Женщина",
        .rButtonKind = "Дитя",
        .dateiToolStripMenuItem = "Файл",
        .dateiÖffnenToolStripMenuItem = "Oткрыть файл",
        .neueBerechnungToolStripMenuItem = "Hовый перевод",
        .speichernErweiternToolStripMenuItem = "Cохранить файл",
        .neueDateiToolStripMenuItem = "Hовый файл",
        .dateiErweiternToolStripMenuItem = "Pасширение файла",
        .informationToolStripMenuItem = "Информация",
        .programmBeendenToolStripMenuItem1 = "Bыход",
        .label_objektwahl = "Выберите объект:",
        .label_bekEinheit = "Известная мера:",
        .label_unbekEinheit = "Искомая мера:",
        .label_eingabeGroeße = "Известный pазмер:",
        .label_gesuchteGroeße = "Искомый pазмер:",
        .label_kommentar = "Заметка:",
        .buttonDateiInhaltSchließen = "Закрыть",
        .buttonNeueBerechnung = "ЗАНОВО",
        .button_programmEnde = "BЫXОД",
    },
    {
        .rButtonMann = "Hombre",
        .rButtonFrau = "Mujer",
        .rButtonKind = "Niño",
        .dateiToolStripMenuItem = "Archivo",
        .dateiÖffnenToolStripMenuItem = "Archivo Abierto",
        .neueBerechnungToolStripMenuItem = "Nueva traducción",
        .speichernErweiternToolStripMenuItem = "Guardar Archivo",
        .neueDateiToolStripMenuItem = "Nuevo Archivo",
        .dateiErweiternToolStripMenuItem = "Archivador de fuelle",
        .informationToolStripMenuItem = "Información",
        .programmBeendenToolStripMenuItem1 = "Salida",
        .label_objektwahl = "Seleccione un objeto:",
        .label_bekEinheit = "Medida conocida",
        .label_unbekEinheit = "Buscando Dimensión:",
        .label_eingabeGroeße = "Tamaño conocido:",
        .label_gesuchteGroeße = "De estatura:",
        .label_kommentar = "La nota:",
        .buttonDateiInhaltSchließen = "Cerca",
        .buttonNeueBerechnung = "NUEVO",
        .button_programmEnde = "SALIDA",
    },
    {
        .rButtonMann = "Adam",
        .rButtonFrau = "Kadın",
        .rButtonKind = "Çocuk",
        .dateiToolStripMenuItem = "Dosya",
        .dateiÖffnenToolStripMenuItem = "Dosyayı aç",
        .neueBerechnungToolStripMenuItem = "Yeni çeviri",
        .speichernErweiternToolStripMenuItem = "Dosyayı kayd et",
        .neueDateiToolStripMenuItem = "Yeni Dosya",
        .dateiErweiternToolStripMenuItem = "Dosyayı genişlet",
        .informationToolStripMenuItem = "Bilgi",
        .programmBeendenToolStripMenuItem1 = "Çıkiş",
        .label_objektwahl = "Bir nesne seçin:",
        .label_bekEinheit = "Bilinen ölçü:",
        .label_unbekEinheit = "Bilinmeyen ölçü:",
        .label_eingabeGroeße = "Bilinen Boyut:",
        .label_gesuchteGroeße = "Aradığınız Boyut:",
        .label_kommentar = "Not:",
        .buttonDateiInhaltSchließen = "Yakın",
        .buttonNeueBerechnung = "YENİ",
        .button_programmEnde = "BITIR",
    },
}};

// What a screen reader announces for the controls that show only a picture or a file, one row per
// language; the flags are named in their own languages, whatever the interface speaks.
struct Vorlesenamen {
    const char* uebersetzen;
    // Goes to button_Speichern, the button that appends to the file used last without opening a
    // dialog.
    const char* schnellSpeichern;
    const char* dateiInhalt;
};

const std::array<Vorlesenamen, Sprache::Anzahl> vorlesenamen = {{
    {"Übersetzen", "Schnell speichern", "Dateiinhalt"},
    {"Translate", "Quick save", "File content"},
    {"Перевести", "Быстрое сохранение", "Содержимое файла"},
    {"Traducir", "Guardado rápido", "Contenido del archivo"},
    {"Çevir", "Hızlı kaydet", "Dosya içeriği"},
}};

} // namespace

void MyForm::Sprachwahl_DEU() { spracheAnwenden(Sprache::Deutsch); }
void MyForm::Sprachwahl_ENG() { spracheAnwenden(Sprache::Englisch); }
void MyForm::Sprachwahl_RUS() { spracheAnwenden(Sprache::Russisch); }
void MyForm::Sprachwahl_SPA() { spracheAnwenden(Sprache::Spanisch); }
void MyForm::Sprachwahl_TUR() { spracheAnwenden(Sprache::Tuerkisch); }

void MyForm::spracheAnwenden(int nummer) {
    const Oberflaechentexte* zeile = Sprache::gewählt(sprachtabelle, nummer);
    const Vorlesenamen* namen = Sprache::gewählt(vorlesenamen, nummer);
    if (!zeile || !namen)
        return;
    const Oberflaechentexte& texte = *zeile;
    rButtonMann->setText(QString::fromUtf8(texte.rButtonMann));
    rButtonFrau->setText(QString::fromUtf8(texte.rButtonFrau));
    rButtonKind->setText(QString::fromUtf8(texte.rButtonKind));
    dateiToolStripMenuItem->setText(QString::fromUtf8(texte.dateiToolStripMenuItem));
    dateiÖffnenToolStripMenuItem->setText(QString::fromUtf8(texte.dateiÖffnenToolStripMenuItem));
    neueBerechnungToolStripMenuItem->setText(QString::fromUtf8(texte.neueBerechnungToolStripMenuItem));
    speichernErweiternToolStripMenuItem->setText(
        QString::fromUtf8(texte.speichernErweiternToolStripMenuItem));
    neueDateiToolStripMenuItem->setText(QString::fromUtf8(texte.neueDateiToolStripMenuItem));
    dateiErweiternToolStripMenuItem->setText(QString::fromUtf8(texte.dateiErweiternToolStripMenuItem));
    informationToolStripMenuItem->setText(QString::fromUtf8(texte.informationToolStripMenuItem));
    programmBeendenToolStripMenuItem1->setText(QString::fromUtf8(texte.programmBeendenToolStripMenuItem1));
    label_objektwahl->setText(QString::fromUtf8(texte.label_objektwahl));
    label_bekEinheit->setText(QString::fromUtf8(texte.label_bekEinheit));
    label_unbekEinheit->setText(QString::fromUtf8(texte.label_unbekEinheit));
    label_eingabeGroeße->setText(QString::fromUtf8(texte.label_eingabeGroeße));
    label_gesuchteGroeße->setText(QString::fromUtf8(texte.label_gesuchteGroeße));
    label_kommentar->setText(QString::fromUtf8(texte.label_kommentar));
    buttonDateiInhaltSchließen->setText(QString::fromUtf8(texte.buttonDateiInhaltSchließen));
    buttonNeueBerechnung->setText(QString::fromUtf8(texte.buttonNeueBerechnung));
    button_programmEnde->setText(QString::fromUtf8(texte.button_programmEnde));

    // Lists and text boxes are announced by the caption beside them, picture buttons by what they show.
    button_uebersetzen->setAccessibleName(QString::fromUtf8(namen->uebersetzen));
    button_Speichern->setAccessibleName(QString::fromUtf8(namen->schnellSpeichern));
    textBoxDateiInhalt->setAccessibleName(QString::fromUtf8(namen->dateiInhalt));
    cBoxObjektwahl->setAccessibleName(label_objektwahl->Text());
    cBoxBekannteMasseinheit->setAccessibleName(label_bekEinheit->Text());
    cBoxBekannteGroesse->setAccessibleName(label_eingabeGroeße->Text());
    cBoxGesuchteMasseinheit->setAccessibleName(label_unbekEinheit->Text());
    textBox_gesuchteGroeße->setAccessibleName(label_gesuchteGroeße->Text());
    textBox_Kommentar->setAccessibleName(label_kommentar->Text());
    // The group picture stands for the group chosen.
    pictureBox_Mann->setAccessibleName(rButtonMann->Text());
    pictureBox_Frau->setAccessibleName(rButtonFrau->Text());
    pictureBox_Kind->setAccessibleName(rButtonKind->Text());

    setDatumFormat("dd.MM.yyyy");
    DatumHeute();
    setSpracheNummer(nummer);
}

// Writes the day on which it is called. The label does not move on by itself at midnight; that
// takes another call.
void MyForm::DatumHeute() {
    label_Datum->setText(toolkit::DateTime::Now().Date().ToString(getDatumFormat()));
}

// The five click handlers are alike: each passes its own button, the one to stay usable, and then
// applies its language. Button and Sprachwahl method must belong together, or the flag left
// enabled would not be that of the language shown.
void MyForm::button_Deutsch_Click(Object*, EventArgs&) {
    flaggenSperrenAusser(*button_Deutsch);
    Sprachwahl_DEU();
}

void MyForm::button_Englisch_Click(Object*, EventArgs&) {
    flaggenSperrenAusser(*button_Englisch);
    Sprachwahl_ENG();
}

void MyForm::button_Russisch_Click(Object*, EventArgs&) {
    flaggenSperrenAusser(*button_Russisch);
    Sprachwahl_RUS();
}

void MyForm::button_Spanisch_Click(Object*, EventArgs&) {
    flaggenSperrenAusser(*button_Spanisch);
    Sprachwahl_SPA();
}

void MyForm::button_Tuerkisch_Click(Object*, EventArgs&) {
    flaggenSperrenAusser(*button_Tuerkisch);
    Sprachwahl_TUR();
}

// Only disables and never enables, so the chosen button keeps the state it had. Clicking it again
// applies the same language once more and refreshes the date.
void MyForm::flaggenSperrenAusser(toolkit::Button& gewählt) {
    // The first flag clicked fixes the language: the other four stay disabled for the rest of the run.
    for (toolkit::Button* flagge : {button_Deutsch.get(), button_Englisch.get(), button_Russisch.get(),
                                    button_Spanisch.get(), button_Tuerkisch.get()}) {
        // Compares addresses, so the argument must be one of the five buttons itself. Given
        // button_Spanisch, the loop skips the fourth entry and disables the rest; given some other
        // button, it would disable all five.
        if (flagge != &gewählt)
            flagge->setEnabled(false);
    }
}
