#include "window/MyForm.h"

#include "toolkit/base/Fonts.h"
#include "toolkit/io/StreamReader.h"
#include "toolkit/io/UserFile.h"

#include <QAbstractButton>

#include <array>

using namespace toolkit;

void MyForm::dateiÖffnenToolStripMenuItem_Click_1(Object*, EventArgs&) {
    textBoxDateiInhalt->setFont(Font("Lucida Console", 8.25, FontStyle::Regular, 0));
    oeffnenDatei();
}

void MyForm::oeffnenDatei() {
    static const std::array<const char*, Sprache::Anzahl> titel = {
        "Datei Öffnen", "Open file", "Открыть файл", "Abrir el archivo", "Dosya aç"};
    openFileDialog1->Filter = "(*.txt)|*.txt";
    openFileDialog1->FileName = "";
    openFileDialog1->RestoreDirectory = true;
    if (const char* const* text = Sprache::gewählt(titel, getSpracheNummer()))
        openFileDialog1->Title = QString::fromUtf8(*text);
    if (openFileDialog1->ShowDialog() != DialogResult::OK)
        return;
    try {
        // Opening looks at what the file is and whether it fits in memory, and reads nothing: a file that
        // cannot be opened leaves the viewer as it was, one that fails while read leaves it open and empty.
        UserFile datei(openFileDialog1->FileName);
        betrachterÖffnen();
        static const std::array<const char*, Sprache::Anzahl> lesen = {
            "Datei wird gelesen", "Reading the file", "Чтение файла", "Leyendo el archivo", "Dosya okunuyor"};
        if (const char* const* text = Sprache::gewählt(lesen, getSpracheNummer()))
            textBoxDateiInhalt->setProgressName(QString::fromUtf8(*text));
        // The file is read while the window goes on; a read that fails later ends as one that fails now.
        textBoxDateiInhalt->read(std::move(datei), [this] {
            setMeldungNummer(Meldung::ÖffnenNichtMöglich);
            Meldungen();
        });
    } catch (...) {
        // Running out of memory (std::bad_alloc) ends here as any other failure does.
        setMeldungNummer(Meldung::ÖffnenNichtMöglich);
        Meldungen();
    }
}

void MyForm::informationToolStripMenuItem_Click(Object*, EventArgs&) {
    textBoxDateiInhalt->setFont(Font("Microsoft Sans Serif", 8.25, FontStyle::Regular, 0));
    // Must come before the next line, which overwrites the number being saved here.
    setDatenbankNummerPuffer(getDatenbankNummer());
    setDatenbankNummer(Datenbank::Information);
    einlesenDatenbank();
}

void MyForm::informationLaden() {
    QString name = "";
    switch (getSpracheNummer()) {
    case Sprache::Deutsch:
        name = DatenbankName5;
        break;
    case Sprache::Englisch:
    case Sprache::Russisch:
    case Sprache::Spanisch:
    case Sprache::Tuerkisch:
        name = DatenbankName6;
        break;
    }
    _assembly = Assembly::GetExecutingAssembly();
    StreamReader text(_assembly->GetManifestResourceStream(name));
    betrachterÖffnen();
    textBoxDateiInhalt->setText(text.ReadToEnd());
    text.Close();
    setDatenbankNummer(getDatenbankNummerPuffer());
}

void MyForm::betrachterÖffnen() {
    textBoxDateiInhalt->Clear();
    textBoxDateiInhalt->setVisible(true);
    textBoxDateiInhalt->setEnabled(true);
    buttonDateiInhaltSchließen->setVisible(true);
    buttonDateiInhaltSchließen->setEnabled(true);
    // A screen reader reads what has the focus: the text, until the viewer closes and gives it back.
    textBoxDateiInhalt->setEscape([this] {
        qobject_cast<QAbstractButton*>(buttonDateiInhaltSchließen->widget())->click();
    });
    textBoxDateiInhalt->takeFocus();
}

void MyForm::buttonDateiInhaltSchließen_Click(Object*, EventArgs&) { betrachterSchließen(); }

void MyForm::betrachterSchließen() {
    textBoxDateiInhalt->Clear();
    textBoxDateiInhalt->setVisible(false);
    textBoxDateiInhalt->setEnabled(false);
    buttonDateiInhaltSchließen->setVisible(false);
    buttonDateiInhaltSchließen->setEnabled(false);
    textBoxDateiInhalt->giveFocusBack();
}
