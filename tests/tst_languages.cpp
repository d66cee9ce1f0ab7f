#include "support/Wizard.h"

#include <QAbstractButton>
#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>

using namespace toolkit;

namespace {

// The header shows the date of the day the window opened in, to its last second.
const QDateTime lastSecondOfTheDay(QDate(2017, 7, 9), QTime(23, 59, 59));

// One text as read at one moment. The name lets a reading taken before a click be matched with one
// taken after it, and pushButton tells a push button apart from a radio button, which must have a
// text from the start.
struct ShownText {
    QString name;
    QString text;
    bool pushButton;
};

// Walks the menu depth first: an entry is added before the entries of its own submenu, and an
// entry without a submenu ends the descent. The '&' that marks a keyboard shortcut is taken out,
// so "&File" is recorded as "File" and a lone "&" counts as no text.
void addMenuTexts(const QList<QAction*>& actions, QList<ShownText>& texts) {
    for (const QAction* action : actions) {
        texts.append({action->objectName(), QString(action->text()).remove('&'), false});
        if (action->menu())
            addMenuTexts(action->menu()->actions(), texts);
    }
}

// What the window writes on its labels, radio buttons and buttons and in its menu, found in the window
// itself rather than in a list of names.
QList<ShownText> shownTexts(MyForm& form) {
    QList<ShownText> texts;
    // Direct children only, so that the inner widgets of compound controls are not taken for texts
    // of the window. Menu entries are actions, not child widgets, and are reached through the menu
    // bar instead.
    for (QWidget* child : form.widget()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        // Radio buttons and push buttons both pass the cast to QAbstractButton; the second cast
        // there sets them apart. A child that is none of the three kinds, such as a combo box,
        // adds nothing.
        if (const auto* label = qobject_cast<QLabel*>(child))
            texts.append({child->objectName(), label->text(), false});
        else if (const auto* button = qobject_cast<QAbstractButton*>(child))
            texts.append({child->objectName(), button->text(), qobject_cast<QPushButton*>(child) != nullptr});
        else if (const auto* menu = qobject_cast<QMenuBar*>(child))
            addMenuTexts(menu->actions(), texts);
    }
    return texts;
}

// The order here is a contract with the rows of eachLanguageSetsItsTwentyTexts_data: the lists are
// compared index by index, so a control moved or added here must be moved or added in all five
// rows. It runs through 3 radio buttons, 8 menu entries, 6 labels and 3 buttons.
QStringList controlTexts(FormProbe& p) {
    return {p.rButtonMann.Text(),
            p.rButtonFrau.Text(),
            p.rButtonKind.Text(),
            p.dateiToolStripMenuItem.Text(),
            p.dateiÖffnenToolStripMenuItem.Text(),
            p.neueBerechnungToolStripMenuItem.Text(),
            p.speichernErweiternToolStripMenuItem.Text(),
            p.neueDateiToolStripMenuItem.Text(),
            p.dateiErweiternToolStripMenuItem.Text(),
            p.informationToolStripMenuItem.Text(),
            p.programmBeendenToolStripMenuItem1.Text(),
            p.label_objektwahl.Text(),
            p.label_bekEinheit.Text(),
            p.label_unbekEinheit.Text(),
            p.label_eingabeGroeße.Text(),
            p.label_gesuchteGroeße.Text(),
            p.label_kommentar.Text(),
            p.buttonDateiInhaltSchließen.Text(),
            p.buttonNeueBerechnung.Text(),
            p.button_programmEnde.Text()};
}

} // namespace

class LanguagesTest : public QObject {
    Q_OBJECT

private slots:
    void eachLanguageSetsItsTwentyTexts_data() {
        QTest::addColumn<int>("language");
        QTest::addColumn<QStringList>("texts");
        QTest::newRow("German") << 1
                                << QStringList {"Mann",
                                                "Frau",
                                                "Kind",
                                                "Datei",
                                                "Datei Öffnen",
                                                "Neue Übersetzung",
                                                "Datei Speichern",
                                                "Neue Datei",
                                                "Datei erweitern",
                                                "Information",
                                                "Beenden",
                                                "Wählen Sie ein Objekt:",
                                                "Bekanntes Maß:",
                                                "Gesuchtes Maß:",
                                                "Bekannte Größe:",
                                                "Gesuchte Größe:",
                                                "Notiz:",
                                                "Schließen",
                                                "NEU",
                                                "BEENDEN"};
        QTest::newRow("English") << 2
                                 << QStringList {"Man",
                                                 "Woman",
                                                 "Child",
                                                 "File",
                                                 "Open File",
                                                 "New translation",
                                                 "Save File",
                                                 "New File",
                                                 "File Extension",
                                                 "Information",
                                                 "Exit",
                                                 "Select an object:",
                                                 "Known measure:",
                                                 "Desired measure:",
                                                 "Known size:",
                                                 "Requested size:",
                                                 "Note:",
                                                 "Close",
                                                 "NEW",
                                                 "EXIT"};
        QTest::newRow("Russian") << 3
                                 << QStringList {"Mужчина",
                                                 "Женщина",
                                                 "Дитя",
                                                 "Файл",
                                                 "Oткрыть файл",
                                                 "Hовый перевод",
                                                 "Cохранить файл",
                                                 "Hовый файл",
                                                 "Pасширение файла",
                                                 "Информация",
                                                 "Bыход",
                                                 "Выберите объект:",
                                                 "Известная мера:",
                                                 "Искомая мера:",
                                                 "Известный pазмер:",
                                                 "Искомый pазмер:",
                                                 "Заметка:",
                                                 "Закрыть",
                                                 "ЗАНОВО",
                                                 "BЫXОД"};
        QTest::newRow("Spanish") << 4
                                 << QStringList {"Hombre",
                                                 "Mujer",
                                                 "Niño",
                                                 "Archivo",
                                                 "Archivo Abierto",
                                                 "Nueva traducción",
                                                 "Guardar Archivo",
                                                 "Nuevo Archivo",
                                                 "Archivador de fuelle",
                                                 "Información",
                                                 "Salida",
                                                 "Seleccione un objeto:",
                                                 "Medida conocida",
                                                 "Buscando Dimensión:",
                                                 "Tamaño conocido:",
                                                 "De estatura:",
                                                 "La nota:",
                                                 "Cerca",
                                                 "NUEVO",
                                                 "SALIDA"};
        QTest::newRow("Turkish") << 5
                                 << QStringList {"Adam",
                                                 "Kadın",
                                                 "Çocuk",
                                                 "Dosya",
                                                 "Dosyayı aç",
                                                 "Yeni çeviri",
                                                 "Dosyayı kayd et",
                                                 "Yeni Dosya",
                                                 "Dosyayı genişlet",
                                                 "Bilgi",
                                                 "Çıkiş",
                                                 "Bir nesne seçin:",
                                                 "Bilinen ölçü:",
                                                 "Bilinmeyen ölçü:",
                                                 "Bilinen Boyut:",
                                                 "Aradığınız Boyut:",
                                                 "Not:",
                                                 "Yakın",
                                                 "YENİ",
                                                 "BITIR"};
    }

    void eachLanguageSetsItsTwentyTexts() {
        QFETCH(int, language);
        QFETCH(QStringList, texts);
        Window w(lastSecondOfTheDay);
        // The click must come before the texts are read: until then the window shows its starting
        // language, and four of the five rows would fail.
        user::click(flagButton(w.p, language));
        QCOMPARE(controlTexts(w.p), texts);
        QCOMPARE(w.form.getSpracheNummer(), language);
        // The date format does not follow the language: QDate(2017, 7, 9) has to read 09.07.2017
        // in all five rows.
        QCOMPARE(w.form.getDatumFormat(), QString("dd.MM.yyyy"));
        QCOMPARE(w.p.label_Datum.Text(), QString("09.07.2017"));
        // Texts that no language changes.
        QCOMPARE(w.p.label_ueberschrift.Text(), QString("Mensurio"));
        QCOMPARE(w.p.label_VersionDatum.Text(), QString("V1.5"));
    }

    // Whatever the language, every label, radio button and menu entry and every button with a text shows
    // one of its own, never the placeholder the window is built with; a button that shows a picture at the
    // start shows no text over it in any language.
    void everyControlShowsATextInEveryLanguage_data() { addLanguageRows(); }

    // Reads the window twice, before and after the click. The first reading only gathers the names
    // of push buttons without a text; the second is judged against those names, so a button that
    // gains or loses its text through a language is noticed.
    void everyControlShowsATextInEveryLanguage() {
        QFETCH(int, language);
        Window w(lastSecondOfTheDay);
        QStringList pictureButtons;
        for (const ShownText& shown : shownTexts(w.form)) {
            // Only push buttons are excused from having a text. A label, radio button or menu
            // entry that starts empty is not put on the list and must have a text after the click.
            if (shown.pushButton && shown.text.isEmpty())
                pictureButtons << shown.name;
        }
        user::click(flagButton(w.p, language));
        const QList<ShownText> texts = shownTexts(w.form);
        // Guards against a walk that finds too little, in which case the loop below would pass
        // without checking much. The twenty texts that change with the language, plus the heading,
        // the date and the version, already make more than 20.
        QVERIFY(texts.size() > 20);
        for (const ShownText& shown : texts) {
            if (pictureButtons.contains(shown.name)) {
                QVERIFY2(shown.text.isEmpty(), qPrintable(shown.name));
            } else {
                // Trimmed first, so that a text of blanks alone fails like an empty one.
                QVERIFY2(!shown.text.trimmed().isEmpty(), qPrintable(shown.name));
                QVERIFY2(shown.text != "Sp.fehler", qPrintable(shown.name));
            }
        }
    }

    void theRussianTextsKeepTheirLatinLetters() {
        Window w(lastSecondOfTheDay);
        user::click(w.p.button_Russisch);
        // The position counts UTF-16 units from 0. For the two size labels it is the letter after
        // the first space: in "Известный pазмер:" the space is at 9, so the letter checked is at
        // 10. Without a space indexOf gives -1 and the position becomes 0, where the first letter
        // fails the comparison.
        const struct {
            QString text;
            int position;
            char16_t letter;
        } lookAlikes[] = {
            {w.p.rButtonMann.Text(), 0, u'M'},
            {w.p.dateiÖffnenToolStripMenuItem.Text(), 0, u'O'},
            {w.p.neueBerechnungToolStripMenuItem.Text(), 0, u'H'},
            {w.p.neueDateiToolStripMenuItem.Text(), 0, u'H'},
            {w.p.speichernErweiternToolStripMenuItem.Text(), 0, u'C'},
            {w.p.dateiErweiternToolStripMenuItem.Text(), 0, u'P'},
            {w.p.programmBeendenToolStripMenuItem1.Text(), 0, u'B'},
            {w.p.label_eingabeGroeße.Text(), int(w.p.label_eingabeGroeße.Text().indexOf(' ')) + 1, u'p'},
            {w.p.label_gesuchteGroeße.Text(), int(w.p.label_gesuchteGroeße.Text().indexOf(' ')) + 1, u'p'},
            {w.p.button_programmEnde.Text(), 0, u'B'},
            {w.p.button_programmEnde.Text(), 2, u'X'},
        };
        for (const auto& lookAlike : lookAlikes)
            QCOMPARE(lookAlike.text.at(lookAlike.position).unicode(), lookAlike.letter);
        // Every other letter of those texts is Cyrillic.
        QCOMPARE(w.p.rButtonMann.Text().mid(1), QString::fromUtf8("ужчина"));
        // Checks the code itself, independently of how the literal above is typed: the Cyrillic
        // block starts at U+0400, and a Latin letter lies far below it.
        QVERIFY(w.p.rButtonMann.Text().at(1).unicode() >= 0x0400);
    }

    // No flag is clicked here, so these are the texts and the number that opening the window alone
    // must set.
    void germanIsAppliedAtLoad() {
        Window w(lastSecondOfTheDay);
        QCOMPARE(w.p.rButtonMann.Text(), QString("Mann"));
        QCOMPARE(w.p.buttonDateiInhaltSchließen.Text(), QString("Schließen"));
        QCOMPARE(w.form.getSpracheNummer(), 1);
        QCOMPARE(w.p.label_Datum.Text(), QString("09.07.2017"));
    }

    // After the first click on a flag only that flag stays usable. A second click on it still
    // works and brings the date up to date, while clicks on the others change nothing.
    void theFirstFlagLocksTheOtherFour() {
        Window w(lastSecondOfTheDay);
        user::click(w.p.button_Englisch);
        // Moves the clock two seconds on, past midnight. The changed date is the proof that the
        // second click on the same flag was acted on, since the texts stay the same.
        DateTime::setNowForTesting(QDateTime(QDate(2017, 7, 10), QTime(0, 0, 1)));
        user::click(w.p.button_Englisch);
        QCOMPARE(w.p.label_Datum.Text(), QString("10.07.2017"));
        user::click(w.p.button_Deutsch);
        user::click(w.p.button_Spanisch);
        QCOMPARE(w.form.getSpracheNummer(), 2);
        QCOMPARE(w.p.rButtonMann.Text(), QString("Man"));
        for (int language = 1; language <= 5; ++language)
            QCOMPARE(flagButton(w.p, language).Enabled(), language == 2);
    }

    // Choosing a group locks even the flag of the current language. The reset clears the chosen
    // group but neither unlocks the flags nor changes the language.
    void aWearerGroupLocksAllFlagsForGood() {
        Window w(lastSecondOfTheDay);
        user::click(w.p.button_Tuerkisch);
        user::click(w.p.rButtonFrau);
        // The group is kept as the word on the radio button, not as a number, so its value depends
        // on the language.
        QCOMPARE(w.form.getMannFrauKindWahl(), QString("Kadın"));
        QCOMPARE(w.p.cBoxObjektwahl.Items[3], QString("Ayakkabi"));
        user::click(w.p.buttonNeueBerechnung);
        for (int language = 1; language <= 5; ++language)
            QVERIFY(!flagButton(w.p, language).Enabled());
        QCOMPARE(w.p.rButtonFrau.Text(), QString("Kadın"));
        QCOMPARE(w.form.getSpracheNummer(), 5);
        QCOMPARE(w.form.getMannFrauKindWahl(), QString(""));
    }

    // The counterpart of the test above: without a chosen group, the reset leaves the flag that
    // was clicked usable and the other four locked.
    void aResetBeforeAnyGroupKeepsTheFlagsAsTheyWere() {
        Window w(lastSecondOfTheDay);
        user::click(w.p.button_Russisch);
        user::click(w.p.buttonNeueBerechnung);
        for (int language = 1; language <= 5; ++language)
            QCOMPARE(flagButton(w.p, language).Enabled(), language == 3);
    }

    void theGroupWordIsTakenInTheLanguageOfTheMoment() {
        Window w(lastSecondOfTheDay);
        user::click(w.p.button_Russisch);
        user::click(w.p.rButtonMann);
        QCOMPARE(w.form.getMannFrauKindWahl(), QString::fromUtf8("Mужчина"));
        // The stored word keeps the Latin first letter of the button's text, so code that compares
        // it with an all-Cyrillic spelling finds no match.
        QCOMPARE(w.form.getMannFrauKindWahl().at(0).unicode(), u'M');
        // The first letter is written apart because it is Latin while the rest is Cyrillic; joined
        // in one literal, the difference could not be seen.
        QCOMPARE(w.p.cBoxObjektwahl.Items[4], QString("O") + QString::fromUtf8("бувь"));
    }
};

// Supplies a main with a QApplication, which widgets need. As the class with Q_OBJECT stands in a
// .cpp file, its generated moc code has to be included after it.
QTEST_MAIN(LanguagesTest)
#include "tst_languages.moc"
