#include "window/MyForm.h"

#include "toolkit/base/DateTime.h"
#include "toolkit/io/File.h"
#include "toolkit/io/StreamWriter.h"

#include <QRegularExpression>

#include <array>

using namespace toolkit;

namespace {

struct Beschriftung {
    const char* datum;
    const char* fuer;
    const char* objekt;
    const char* bekannt;
    const char* gesucht;
    const char* notiz;
};

// The record's labels, one row per language in the order of the language numbers.
const std::array<Beschriftung, Sprache::Anzahl> beschriftungen = {{
    {"Datum: ", " - Information für:\t", " - Gewähltes Objekt:\t", " - Bekannte Daten:\t",
     " - Gesuchte Daten:\t", " - Notiz:\t\t"},
    {"Date: ", " - Information for:\t", " - Selected object:\t", " - Known data:\t\t", " - Searched data:\t",
     " - Note:\t\t"},
    {"Дата: ", " - Информация для:\t", " - Выбранный объект:\t", " - Известные данные:\t",
     " - Данные искали:\t", " - Заметка:\t\t"},
    {"Fecha: ", " - Información para:\t", " - Objeto seleccionado:\t", " - Datos conocidos:\t",
     " - Datos buscó:\t\t", " - La nota:\t\t"},
    {"Tarih: ", " - Bilgi için:\t\t", " - Seçilen nesne:\t", " - Bilinen veriler:\t", " - Veri aradı:\t\t",
     " - Not:\t\t\t"},
}};

struct Dialogtitel {
    const char* neueDatei;
    const char* erweitern;
};

const std::array<Dialogtitel, Sprache::Anzahl> dialogtitel = {{
    {"Neue Datei erstellen", "Datei erweitern"},
    {"Create new file", "Expand file"},
    {"Создать новый файл", "Расширение файла"},
    {"Crear un nuevo archivo", "Expandir archivo"},
    {"Yeni bir dosya oluşturun", "Dosya genişletin"},
}};

const char* const trennlinie = "-----------------------------------";

// A line break pasted into the note would end line 8 early and break the record apart: each run of the
// characters that Unicode makes a mandatory line break, and of the three separators a reader may split
// lines at, becomes one blank.
QString aufEineZeile(QString notiz) {
    static const QRegularExpression zeilenenden(
        QStringLiteral("[\\n\\x{0B}\\x{0C}\\r\\x{85}\\x{2028}\\x{2029}\\x{1C}-\\x{1E}]+"));
    return notiz.replace(zeilenenden, QStringLiteral(" "));
}

} // namespace

void MyForm::neueDateiToolStripMenuItem_Click(Object*, EventArgs&) {
    setSpeichernWahl(SpeichernWahl::NeueDatei);
    speichernDatei();
}

void MyForm::dateiErweiternToolStripMenuItem_Click(Object*, EventArgs&) {
    setSpeichernWahl(SpeichernWahl::Erweitern);
    speichernDatei();
}

void MyForm::button_Speichern_Click(Object*, EventArgs&) {
    setSpeichernWahl(SpeichernWahl::Schnell);
    speichernDatei();
    button_Speichern->setEnabled(false);
}

void MyForm::speichernDatei() {
    const Dialogtitel* titel = Sprache::gewählt(dialogtitel, getSpracheNummer());
    const bool neueDatei = getSpeichernWahl() == SpeichernWahl::NeueDatei;

    if (neueDatei || getSpeichernWahl() == SpeichernWahl::Erweitern) {
        // A new file replaces one of the same name, so the dialog asks first, and it opens in the working
        // folder; a file to extend is looked for where the dialog was left.
        saveFileDialog1->OverwritePrompt = neueDatei;
        saveFileDialog1->Filter = "(*.txt)|*.txt";
        if (neueDatei)
            saveFileDialog1->InitialDirectory = ".";
        saveFileDialog1->FileName = "";
        if (titel)
            saveFileDialog1->Title = QString::fromUtf8(neueDatei ? titel->neueDatei : titel->erweitern);
        if (saveFileDialog1->ShowDialog() == DialogResult::OK)
            eintragSpeichern(saveFileDialog1->FileName, !neueDatei, true);
    }

    if (getSpeichernWahl() == SpeichernWahl::Schnell) {
        if (File::Exists(getDateiNamePfad())) {
            eintragSpeichern(getDateiNamePfad(), true, false);
        } else {
            setMeldungNummer(Meldung::SpeichernNichtMöglich);
            Meldungen();
        }
    }

    if (getDateiNamePfad() != "")
        button_Speichern->setVisible(true);
}

void MyForm::eintragSpeichern(const QString& pfad, bool anhängen, bool pfadMerken) {
    // The saved message only once the whole record is in the file and the file is closed.
    try {
        const auto datei = anhängen ? File::AppendText(pfad) : std::make_unique<StreamWriter>(pfad, false);
        if (pfadMerken)
            setDateiNamePfad(Path::GetFullPath(pfad));
        eintragSchreiben(*datei);
        datei->Close();
        setMeldungNummer(Meldung::Gespeichert);
    } catch (...) {
        setMeldungNummer(Meldung::SpeichernNichtMöglich);
    }
    Meldungen();
}

void MyForm::eintragSchreiben(StreamWriter& datei) {
    const Beschriftung leer {"", "", "", "", "", ""};
    const Beschriftung* zeile = Sprache::gewählt(beschriftungen, getSpracheNummer());
    const Beschriftung& text = zeile ? *zeile : leer;
    datei.WriteLine("");
    datei.WriteLine(QString::fromUtf8(text.datum) + DateTime::Now().ToString());
    datei.WriteLine("");
    datei.WriteLine(QString::fromUtf8(text.fuer) + getMannFrauKindWahl());
    datei.WriteLine(QString::fromUtf8(text.objekt) + cBoxObjektwahl->Text());
    datei.WriteLine(QString::fromUtf8(text.bekannt) + cBoxBekannteGroesse->Text() + " [" +
                    cBoxBekannteMasseinheit->Text() + "]");
    datei.WriteLine(QString::fromUtf8(text.gesucht) + cBoxGesuchteGroesse->Text() + " [" +
                    cBoxGesuchteMasseinheit->Text() + "]");
    datei.WriteLine(QString::fromUtf8(text.notiz) + aufEineZeile(textBox_Kommentar->Text()));
    datei.WriteLine("");
    datei.WriteLine(trennlinie);
}
