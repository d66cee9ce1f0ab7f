/*
 * Drives the form's Meldungen() and checks which message box it asks for, what the box says and
 * what the answer changes. Most tests put a language number and a message number into a fresh
 * Window, queue a reply with its responder, call Meldungen() and then read the recorded messages
 * and the form's state. One test lets a real QMessageBox open instead and inspects it from a
 * callback while it is modal. The reply or callback has to be in place before Meldungen() is
 * called, because the box is answered before that call returns.
 */
#include "support/Keyboard.h"
#include "support/Wizard.h"
#include "toolkit/controls/Application.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QTest>

using namespace toolkit;

// Qt Test finds the private slots through the meta-object and pairs a test with its table by name:
// the slot with the suffix _data runs first, then the test runs once per row. Renaming one of a
// pair without the other separates the test from its rows, and QFETCH then finds no data.
class MessagesTest : public QObject {
    Q_OBJECT

private slots:
    // As the program does at start; the suite runs under a German desktop.
    void initTestCase() { loadDesktopTranslations(); }

    // Six messages in five languages give 30 rows. Values are streamed in the order of the
    // addColumn calls, and Qt checks each against its column's type, so the button and icon enums
    // are cast to int to fit their int columns. A new column needs a value in every row.
    void eachMessageInEachLanguage_data() {
        QTest::addColumn<int>("number");
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<int>("buttons");
        QTest::addColumn<int>("icon");
        // Within each message the rows run through the languages in the same order: 1 German, 2
        // English, 3 Russian, 4 Spanish, 5 Turkish. Buttons and icon stay the same across the five
        // rows; text and, for the error messages, caption change.
        QTest::newRow("message 1, German")
            << Meldung::ÖffnenNichtMöglich << 1 << QString("Öffnen der Datenbank nicht möglich!")
            << QString("Fehler!") << int(MessageBoxButtons::OK) << int(MessageBoxIcon::Error);
        QTest::newRow("message 1, English")
            << Meldung::ÖffnenNichtMöglich << 2 << QString("Unable to open the database.")
            << QString("Error!") << int(MessageBoxButtons::OK) << int(MessageBoxIcon::Error);
        QTest::newRow("message 1, Russian")
            << Meldung::ÖffnenNichtMöglich << 3 << QString("Не удалось открыть базу данных.")
            << QString("Ошибка!") << int(MessageBoxButtons::OK) << int(MessageBoxIcon::Error);
        QTest::newRow("message 1, Spanish")
            << Meldung::ÖffnenNichtMöglich << 4 << QString("Abrir la base de datos no es posible.")
            << QString("¡Error!") << int(MessageBoxButtons::OK) << int(MessageBoxIcon::Error);
        QTest::newRow("message 1, Turkish")
            << Meldung::ÖffnenNichtMöglich << 5 << QString("Veritabanı mümkün değildir açık.")
            << QString("Hata!") << int(MessageBoxButtons::OK) << int(MessageBoxIcon::Error);
        // The text starts with a line break in all five languages. The test compares whole
        // strings, so the break is part of what must match.
        QTest::newRow("message 2, German")
            << Meldung::NichtGespeichert << 1 << QString("\nIhre Übersetzung wurde noch nicht gespeichert!")
            << QString("") << int(MessageBoxButtons::OK) << int(MessageBoxIcon::Warning);
        QTest::newRow("message 2, English")
            << Meldung::NichtGespeichert << 2 << QString("\nYour current translation has not yet been saved!")
            << QString("") << int(MessageBoxButtons::OK) << int(MessageBoxIcon::Warning);
        QTest::newRow("message 2, Russian")
            << Meldung::NichtGespeichert << 3 << QString("\nВаш текущий перевод еще не был сохранен!")
            << QString("") << int(MessageBoxButtons::OK) << int(MessageBoxIcon::Warning);
        QTest::newRow("message 2, Spanish")
            << Meldung::NichtGespeichert << 4 << QString("\nSu traducción actual aún no se ha grabado!")
            << QString("") << int(MessageBoxButtons::OK) << int(MessageBoxIcon::Warning);
        QTest::newRow("message 2, Turkish")
            << Meldung::NichtGespeichert << 5 << QString("\nGeçerli çeviri henüz kaydedilmedi!")
            << QString("") << int(MessageBoxButtons::OK) << int(MessageBoxIcon::Warning);
        // The caption here is a single space, not a word, in every language. Trimming it in the
        // form or in this table would fail the comparison.
        QTest::newRow("message 3, German")
            << Meldung::Gespeichert << 1 << QString("Speichern erfolgreich!") << QString(" ")
            << int(MessageBoxButtons::OK) << int(MessageBoxIcon::Information);
        QTest::newRow("message 3, English")
            << Meldung::Gespeichert << 2 << QString("Successfully saved!") << QString(" ")
            << int(MessageBoxButtons::OK) << int(MessageBoxIcon::Information);
        QTest::newRow("message 3, Russian")
            << Meldung::Gespeichert << 3 << QString("Успешно сохранено!") << QString(" ")
            << int(MessageBoxButtons::OK) << int(MessageBoxIcon::Information);
        QTest::newRow("message 3, Spanish")
            << Meldung::Gespeichert << 4 << QString("Guardar éxito!") << QString(" ")
            << int(MessageBoxButtons::OK) << int(MessageBoxIcon::Information);
        QTest::newRow("message 3, Turkish")
            << Meldung::Gespeichert << 5 << QString("Başarılı tasarruf!") << QString(" ")
            << int(MessageBoxButtons::OK) << int(MessageBoxIcon::Information);
        QTest::newRow("message 4, German")
            << Meldung::SpeichernNichtMöglich << 1 << QString("Speichern nicht möglich.")
            << QString("Fehler!") << int(MessageBoxButtons::OK) << int(MessageBoxIcon::Error);
        QTest::newRow("message 4, English")
            << Meldung::SpeichernNichtMöglich << 2 << QString("Can not save.") << QString("Error!")
            << int(MessageBoxButtons::OK) << int(MessageBoxIcon::Error);
        // The last word starts with a Latin c, which looks just like the Cyrillic letter. Retyping
        // the word in Cyrillic would leave the row looking the same and make it fail.
        QTest::newRow("message 4, Russian")
            << Meldung::SpeichernNichtMöglich << 3 << QString("Не удалось cохранить.") << QString("Ошибка!")
            << int(MessageBoxButtons::OK) << int(MessageBoxIcon::Error);
        QTest::newRow("message 4, Spanish")
            << Meldung::SpeichernNichtMöglich << 4 << QString("No se puede guardar.") << QString("¡Error!")
            << int(MessageBoxButtons::OK) << int(MessageBoxIcon::Error);
        QTest::newRow("message 4, Turkish")
            << Meldung::SpeichernNichtMöglich << 5 << QString("Kaydedilemiyor.") << QString("Hata!")
            << int(MessageBoxButtons::OK) << int(MessageBoxIcon::Error);
        // Messages 5 and 6 are the two questions, so they offer OK and Cancel where the others
        // offer OK alone. The texts of message 5 also end in a space that belongs to the expected
        // value.
        QTest::newRow("message 5, German")
            << Meldung::BeendenBestätigen << 1 << QString("Soll das Programm wirklich beendet werden? ")
            << QString("") << int(MessageBoxButtons::OKCancel) << int(MessageBoxIcon::Question);
        QTest::newRow("message 5, English")
            << Meldung::BeendenBestätigen << 2 << QString("Are you sure you want to quit? ") << QString("")
            << int(MessageBoxButtons::OKCancel) << int(MessageBoxIcon::Question);
        // The opening letter is a Latin B, not the Cyrillic one, and has to stay so for the
        // comparison to hold.
        QTest::newRow("message 5, Russian")
            << Meldung::BeendenBestätigen << 3 << QString("Bы намерены действительно закончить? ")
            << QString("") << int(MessageBoxButtons::OKCancel) << int(MessageBoxIcon::Question);
        QTest::newRow("message 5, Spanish")
            << Meldung::BeendenBestätigen << 4 << QString("Si la intención de realmente terminado? ")
            << QString("") << int(MessageBoxButtons::OKCancel) << int(MessageBoxIcon::Question);
        QTest::newRow("message 5, Turkish")
            << Meldung::BeendenBestätigen << 5 << QString("Eğer gerçekten bitmiş istiyorsanız? ")
            << QString("") << int(MessageBoxButtons::OKCancel) << int(MessageBoxIcon::Question);
        QTest::newRow("message 6, German")
            << Meldung::DennochFortsetzen << 1 << QString("Dennoch fortsetzen?") << QString("")
            << int(MessageBoxButtons::OKCancel) << int(MessageBoxIcon::Question);
        QTest::newRow("message 6, English")
            << Meldung::DennochFortsetzen << 2 << QString("Still continue?") << QString("")
            << int(MessageBoxButtons::OKCancel) << int(MessageBoxIcon::Question);
        QTest::newRow("message 6, Russian")
            << Meldung::DennochFortsetzen << 3 << QString("Продолжить?") << QString("")
            << int(MessageBoxButtons::OKCancel) << int(MessageBoxIcon::Question);
        QTest::newRow("message 6, Spanish")
            << Meldung::DennochFortsetzen << 4 << QString("Continuar de todos modos?") << QString("")
            << int(MessageBoxButtons::OKCancel) << int(MessageBoxIcon::Question);
        QTest::newRow("message 6, Turkish")
            << Meldung::DennochFortsetzen << 5 << QString("Yine de devam?") << QString("")
            << int(MessageBoxButtons::OKCancel) << int(MessageBoxIcon::Question);
    }

    // Runs one row on its own Window, so neither the recorded messages nor the form's numbers
    // carry over from the row before.
    void eachMessageInEachLanguage() {
        QFETCH(int, number);
        QFETCH(int, language);
        QFETCH(QString, text);
        QFETCH(QString, caption);
        QFETCH(int, buttons);
        QFETCH(int, icon);
        Window w;
        w.form.setSpracheNummer(language);
        w.form.setMeldungNummer(number);
        // Cancel is the reply for every row, also for boxes that offer only OK. It keeps the two
        // questions from acting: with OK, message 5 would set the exit flag and message 6 would
        // reset the message number, and the last two checks would fail.
        w.responder.answerMessage(DialogResult::Cancel);
        w.form.Meldungen();
        // QCOMPARE leaves the test on a mismatch, so the count has to be checked before
        // messages[0] is read; otherwise an empty list would be indexed.
        QCOMPARE(w.responder.messages.size(), 1);
        QCOMPARE(w.responder.messages[0].text, text);
        QCOMPARE(w.responder.messages[0].caption, caption);
        QCOMPARE(int(w.responder.messages[0].buttons), buttons);
        QCOMPARE(int(w.responder.messages[0].icon), icon);
        // Showing a message does not use up its number. It stays set after the call until
        // something else changes it.
        QCOMPARE(w.form.getMeldungNummer(), number);
        QVERIFY(!w.form.getBeendenBestätigen());
    }

    void theFlagsChooseTheTextWhileQtsButtonsFollowTheDesktop_data() {
        QTest::addColumn<int>("flag");
        QTest::addColumn<QString>("text");
        QTest::newRow("English flag") << 2 << QString("Are you sure you want to quit? ");
        QTest::newRow("Russian flag") << 3 << QString("Bы намерены действительно закончить? ");
        QTest::newRow("Turkish flag") << 5 << QString("Eğer gerçekten bitmiş istiyorsanız? ");
    }

    // Uses MyForm with a probe rather than Window, so that Qt's own box appears and its button
    // labels can be read. The language is chosen by clicking a flag, not by calling the setter.
    void theFlagsChooseTheTextWhileQtsButtonsFollowTheDesktop() {
        QFETCH(int, flag);
        QFETCH(QString, text);
        MyForm form;
        FormProbe p(form);
        p.show();
        user::click(flagButton(p, flag));
        QString shownText;
        QStringList buttons;
        // Must be registered before Meldungen(), which blocks while the box is open. The lambda
        // fills shownText and buttons by reference, and both are compared once the call has
        // returned.
        keyboard::whenModalShows([&](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            QVERIFY(box);
            shownText = box->text();
            // Button labels can hold an ampersand that marks the shortcut key. Removing it lets a
            // label such as "&OK" compare equal to "OK".
            for (const QAbstractButton* button : box->buttons())
                buttons << QString(button->text()).remove('&');
            // Escape closes the box by way of its Cancel button. That lets Meldungen() return and
            // leaves the exit flag unset, as the last check expects.
            QTest::keyClick(box, Qt::Key_Escape);
        });
        form.setMeldungNummer(Meldung::BeendenBestätigen);
        form.Meldungen();
        QCOMPARE(shownText, text);
        // The labels stay German for all three flags, because they come from the translations
        // loaded in initTestCase() and not from the form's language number. The comparison covers
        // their order too.
        QCOMPARE(buttons, QStringList({"OK", "Abbrechen"}));
        QVERIFY(!form.getBeendenBestätigen());
    }

    // Pins single characters that a reader cannot tell apart on screen. Both messages are shown by
    // one Window, so the records add up: messages[0] is message 4 and messages[1] is message 5.
    void theTextsThatMustSurviveAsTheyAre() {
        Window w;
        w.form.setSpracheNummer(3);
        // A reply is queued in each pass because each call shows one box. For message 4 the check
        // below takes the character after the last space: in the Russian text that space is at
        // index 10, so index 11 is read.
        for (int number : {Meldung::SpeichernNichtMöglich, Meldung::BeendenBestätigen}) {
            w.form.setMeldungNummer(number);
            w.responder.answerMessage(DialogResult::Cancel);
            w.form.Meldungen();
        }
        // Latin c in the Russian message 4, Latin B opening the Russian message 5.
        QCOMPARE(w.responder.messages[0].text.at(w.responder.messages[0].text.lastIndexOf(' ') + 1).unicode(),
                 u'c');
        // Compares the code unit, since Latin B is U+0042 while the Cyrillic letter of the same
        // shape is U+0412.
        QCOMPARE(w.responder.messages[1].text.at(0).unicode(), u'B');
        QVERIFY(w.responder.messages[1].text.endsWith(' '));
    }

    // The rows step just outside the valid ranges: message 0 and 7 around 1 to 6, language 0 and 6
    // around 1 to 5. Both questions appear with a bad language, since these are the messages whose
    // answer would change state.
    void nothingIsShownOutsideTheCatalogue_data() {
        QTest::addColumn<int>("number");
        QTest::addColumn<int>("language");
        QTest::newRow("no message") << Meldung::Keine << 1;
        QTest::newRow("message 0") << 0 << 1;
        QTest::newRow("message 7") << 7 << 1;
        QTest::newRow("exit question, language 0") << Meldung::BeendenBestätigen << 0;
        QTest::newRow("exit question, language 6") << Meldung::BeendenBestätigen << 6;
        QTest::newRow("continue question, language 6") << Meldung::DennochFortsetzen << 6;
    }

    // No reply is queued, because no box may appear. A number outside the ranges must also leave
    // the form as it was, not act as if the user had agreed.
    void nothingIsShownOutsideTheCatalogue() {
        QFETCH(int, number);
        QFETCH(int, language);
        Window w;
        // Gives the form a selection that a confirmed message 6 would clear, so the last check can
        // show that no reset took place.
        user::click(w.p.rButtonKind);
        w.form.setSpracheNummer(language);
        w.form.setMeldungNummer(number);
        w.form.Meldungen();
        QVERIFY(w.responder.messages.isEmpty());
        QVERIFY(!w.form.getBeendenBestätigen());
        QVERIFY(w.p.rButtonKind.Checked());
    }

    void theAnswersTakeEffectInside_data() {
        QTest::addColumn<int>("number");
        QTest::addColumn<bool>("ok");
        QTest::newRow("exit confirmed") << Meldung::BeendenBestätigen << true;
        QTest::newRow("exit cancelled") << Meldung::BeendenBestätigen << false;
        QTest::newRow("continue confirmed") << Meldung::DennochFortsetzen << true;
        QTest::newRow("continue cancelled") << Meldung::DennochFortsetzen << false;
    }

    // Checks the side effects of both answers. The exit question with OK only sets the flag; the
    // continue question with OK resets the form; Cancel changes nothing in either case.
    void theAnswersTakeEffectInside() {
        QFETCH(int, number);
        QFETCH(bool, ok);
        Window w;
        user::click(w.p.rButtonKind);
        w.form.setMeldungNummer(number);
        w.responder.answerMessage(ok ? DialogResult::OK : DialogResult::Cancel);
        w.form.Meldungen();
        QCOMPARE(w.form.getBeendenBestätigen(), number == Meldung::BeendenBestätigen && ok);
        // True for one row alone, "continue confirmed". There the radio button ends up unchecked
        // and the message number goes back to Keine; in the other three rows the button stays
        // checked and the number is kept.
        const bool reset = number == Meldung::DennochFortsetzen && ok;
        QCOMPARE(w.p.rButtonKind.Checked(), !reset);
        QCOMPARE(w.form.getMeldungNummer(), reset ? Meldung::Keine : number);
        QCOMPARE(w.responder.messages.size(), 1);
    }

    // Sets the number once and calls twice. The second box appears because the number outlives the
    // first call, and each box needs its own queued reply.
    void twoCallsShowTheMessageTwice() {
        Window w;
        w.form.setMeldungNummer(Meldung::Gespeichert);
        w.responder.answerMessage(DialogResult::OK);
        w.responder.answerMessage(DialogResult::OK);
        w.form.Meldungen();
        w.form.Meldungen();
        QCOMPARE(w.responder.messages.size(), 2);
        // No language is set here, so the German text also shows that a new Window starts with
        // language 1.
        QCOMPARE(w.responder.messages[1].text, QString("Speichern erfolgreich!"));
    }
};

// Supplies main() with a QApplication, which the widgets need. The .moc include below has to stay,
// because a Q_OBJECT class declared in a source file gets its meta-object code compiled in that
// way.
QTEST_MAIN(MessagesTest)
#include "tst_messages.moc"
