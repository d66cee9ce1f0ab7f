#include "support/FormProbe.h"
#include "support/Keyboard.h"
#include "support/ScriptedResponder.h"
#include "support/UserActions.h"
#include "toolkit/Application.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QTest>

using namespace toolkit;

class MessagesTest : public QObject {
    Q_OBJECT

private slots:
    // As the program does at start; the suite runs under a German desktop.
    void initTestCase() { loadDesktopTranslations(); }

    void eachMessageInEachLanguage_data() {
        QTest::addColumn<int>("number");
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<int>("buttons");
        QTest::addColumn<int>("icon");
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
        QTest::newRow("message 4, Russian")
            << Meldung::SpeichernNichtMöglich << 3 << QString("Не удалось cохранить.") << QString("Ошибка!")
            << int(MessageBoxButtons::OK) << int(MessageBoxIcon::Error);
        QTest::newRow("message 4, Spanish")
            << Meldung::SpeichernNichtMöglich << 4 << QString("No se puede guardar.") << QString("¡Error!")
            << int(MessageBoxButtons::OK) << int(MessageBoxIcon::Error);
        QTest::newRow("message 4, Turkish")
            << Meldung::SpeichernNichtMöglich << 5 << QString("Kaydedilemiyor.") << QString("Hata!")
            << int(MessageBoxButtons::OK) << int(MessageBoxIcon::Error);
        QTest::newRow("message 5, German")
            << Meldung::BeendenBestätigen << 1 << QString("Soll das Programm wirklich beendet werden? ")
            << QString("") << int(MessageBoxButtons::OKCancel) << int(MessageBoxIcon::Question);
        QTest::newRow("message 5, English")
            << Meldung::BeendenBestätigen << 2 << QString("Are you sure you want to quit? ") << QString("")
            << int(MessageBoxButtons::OKCancel) << int(MessageBoxIcon::Question);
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

    void eachMessageInEachLanguage() {
        QFETCH(int, number);
        QFETCH(int, language);
        QFETCH(QString, text);
        QFETCH(QString, caption);
        QFETCH(int, buttons);
        QFETCH(int, icon);
        ScriptedResponder responder;
        MyForm form;
        FormProbe p(form);
        p.show();
        form.setSpracheNummer(language);
        form.setMeldungNummer(number);
        responder.answerMessage(DialogResult::Cancel);
        form.Meldungen();
        QCOMPARE(responder.messages.size(), 1);
        QCOMPARE(responder.messages[0].text, text);
        QCOMPARE(responder.messages[0].caption, caption);
        QCOMPARE(int(responder.messages[0].buttons), buttons);
        QCOMPARE(int(responder.messages[0].icon), icon);
        QCOMPARE(form.getMeldungNummer(), number);
        QVERIFY(!form.getBeendenBestätigen());
    }

    void theFlagsChooseTheTextWhileQtsButtonsFollowTheDesktop_data() {
        QTest::addColumn<int>("flag");
        QTest::addColumn<QString>("text");
        QTest::newRow("English flag") << 2 << QString("Are you sure you want to quit? ");
        QTest::newRow("Russian flag") << 3 << QString("Bы намерены действительно закончить? ");
        QTest::newRow("Turkish flag") << 5 << QString("Eğer gerçekten bitmiş istiyorsanız? ");
    }

    void theFlagsChooseTheTextWhileQtsButtonsFollowTheDesktop() {
        QFETCH(int, flag);
        QFETCH(QString, text);
        MyForm form;
        FormProbe p(form);
        p.show();
        Button* const flags[] = {&p.button_Englisch, &p.button_Russisch, &p.button_Spanisch,
                                 &p.button_Tuerkisch};
        user::click(*flags[flag - 2]);
        QString shownText;
        QStringList buttons;
        keyboard::whenModalShows([&](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            QVERIFY(box);
            shownText = box->text();
            for (const QAbstractButton* button : box->buttons())
                buttons << QString(button->text()).remove('&');
            QTest::keyClick(box, Qt::Key_Escape);
        });
        form.setMeldungNummer(Meldung::BeendenBestätigen);
        form.Meldungen();
        QCOMPARE(shownText, text);
        QCOMPARE(buttons, QStringList({"OK", "Abbrechen"}));
        QVERIFY(!form.getBeendenBestätigen());
    }

    void theTextsThatMustSurviveAsTheyAre() {
        ScriptedResponder responder;
        MyForm form;
        FormProbe p(form);
        p.show();
        form.setSpracheNummer(3);
        for (int number : {Meldung::SpeichernNichtMöglich, Meldung::BeendenBestätigen}) {
            form.setMeldungNummer(number);
            responder.answerMessage(DialogResult::Cancel);
            form.Meldungen();
        }
        // Latin c in the Russian message 4, Latin B opening the Russian message 5.
        QCOMPARE(responder.messages[0].text.at(responder.messages[0].text.lastIndexOf(' ') + 1).unicode(),
                 u'c');
        QCOMPARE(responder.messages[1].text.at(0).unicode(), u'B');
        QVERIFY(responder.messages[1].text.endsWith(' '));
    }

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

    void nothingIsShownOutsideTheCatalogue() {
        QFETCH(int, number);
        QFETCH(int, language);
        ScriptedResponder responder;
        MyForm form;
        FormProbe p(form);
        p.show();
        user::click(p.rButtonKind);
        form.setSpracheNummer(language);
        form.setMeldungNummer(number);
        form.Meldungen();
        QVERIFY(responder.messages.isEmpty());
        QVERIFY(!form.getBeendenBestätigen());
        QVERIFY(p.rButtonKind.Checked());
    }

    void theAnswersTakeEffectInside_data() {
        QTest::addColumn<int>("number");
        QTest::addColumn<bool>("ok");
        QTest::newRow("exit confirmed") << Meldung::BeendenBestätigen << true;
        QTest::newRow("exit cancelled") << Meldung::BeendenBestätigen << false;
        QTest::newRow("continue confirmed") << Meldung::DennochFortsetzen << true;
        QTest::newRow("continue cancelled") << Meldung::DennochFortsetzen << false;
    }

    void theAnswersTakeEffectInside() {
        QFETCH(int, number);
        QFETCH(bool, ok);
        ScriptedResponder responder;
        MyForm form;
        FormProbe p(form);
        p.show();
        user::click(p.rButtonKind);
        form.setMeldungNummer(number);
        responder.answerMessage(ok ? DialogResult::OK : DialogResult::Cancel);
        form.Meldungen();
        QCOMPARE(form.getBeendenBestätigen(), number == Meldung::BeendenBestätigen && ok);
        const bool reset = number == Meldung::DennochFortsetzen && ok;
        QCOMPARE(p.rButtonKind.Checked(), !reset);
        QCOMPARE(form.getMeldungNummer(), reset ? Meldung::Keine : number);
        QCOMPARE(responder.messages.size(), 1);
    }

    void twoCallsShowTheMessageTwice() {
        ScriptedResponder responder;
        MyForm form;
        FormProbe p(form);
        p.show();
        form.setMeldungNummer(Meldung::Gespeichert);
        responder.answerMessage(DialogResult::OK);
        responder.answerMessage(DialogResult::OK);
        form.Meldungen();
        form.Meldungen();
        QCOMPARE(responder.messages.size(), 2);
        QCOMPARE(responder.messages[1].text, QString("Speichern erfolgreich!"));
    }
};

QTEST_MAIN(MessagesTest)
#include "tst_messages.moc"
