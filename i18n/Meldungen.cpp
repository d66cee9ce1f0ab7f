#include "window/MyForm.h"

#include "toolkit/controls/MessageBox.h"

#include <array>

using namespace toolkit;

void MyForm::Meldungen() {
    // Each message in the five languages, in the order of the language numbers; a language number outside
    // 1 to 5 shows nothing. Each test reads the number anew, and only the reset after the continue question
    // changes it.
    const auto zeigen = [this](const std::array<const char*, Sprache::Anzahl>& texte,
                               const std::array<const char*, Sprache::Anzahl>& titel,
                               MessageBoxButtons knoepfe, MessageBoxIcon symbol) {
        const int sprache = getSpracheNummer();
        const char* const* text = Sprache::gewählt(texte, sprache);
        if (!text)
            return DialogResult::None;
        return MessageBox::Show(QString::fromUtf8(*text),
                                QString::fromUtf8(*Sprache::gewählt(titel, sprache)), knoepfe, symbol);
    };

    if (getMeldungNummer() == Meldung::ÖffnenNichtMöglich)
        zeigen({"Öffnen der Datenbank nicht möglich!", "Unable to open the database.",
                "Не удалось открыть базу данных.", "Abrir la base de datos no es posible.",
                "Veritabanı mümkün değildir açık."},
               {"Fehler!", "Error!", "Ошибка!", "¡Error!", "Hata!"}, MessageBoxButtons::OK,
               MessageBoxIcon::Error);
    if (getMeldungNummer() == Meldung::NichtGespeichert)
        zeigen({"\nIhre Übersetzung wurde noch nicht gespeichert!",
                "\nYour current translation has not yet been saved!",
                "\nВаш текущий перевод еще не был сохранен!", "\nSu traducción actual aún no se ha grabado!",
                "\nGeçerli çeviri henüz kaydedilmedi!"},
               {"", "", "", "", ""}, MessageBoxButtons::OK, MessageBoxIcon::Warning);
    if (getMeldungNummer() == Meldung::Gespeichert)
        zeigen({"Speichern erfolgreich!", "Successfully saved!", "Успешно сохранено!", "Guardar éxito!",
                "Başarılı tasarruf!"},
               {" ", " ", " ", " ", " "}, MessageBoxButtons::OK, MessageBoxIcon::Information);
    if (getMeldungNummer() == Meldung::SpeichernNichtMöglich)
        zeigen({"Speichern nicht möglich.", "Can not save.", "Не удалось cохранить.", "No se puede guardar.",
                "Kaydedilemiyor."},
               {"Fehler!", "Error!", "Ошибка!", "¡Error!", "Hata!"}, MessageBoxButtons::OK,
               MessageBoxIcon::Error);
    if (getMeldungNummer() == Meldung::BeendenBestätigen &&
        zeigen({"Soll das Programm wirklich beendet werden? ", "Are you sure you want to quit? ",
                "Bы намерены действительно закончить? ", "Si la intención de realmente terminado? ",
                "Eğer gerçekten bitmiş istiyorsanız? "},
               {"", "", "", "", ""}, MessageBoxButtons::OKCancel,
               MessageBoxIcon::Question) == DialogResult::OK)
        setBeendenBestätigen(true);
    if (getMeldungNummer() == Meldung::DennochFortsetzen &&
        zeigen({"Dennoch fortsetzen?", "Still continue?", "Продолжить?", "Continuar de todos modos?",
                "Yine de devam?"},
               {"", "", "", "", ""}, MessageBoxButtons::OKCancel,
               MessageBoxIcon::Question) == DialogResult::OK)
        resetTranslation();
}
