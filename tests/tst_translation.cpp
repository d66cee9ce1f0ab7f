#include "support/Wizard.h"
#include "toolkit/base/Drawing.h"
#include "toolkit/io/Resources.h"

#include <QTest>

using namespace toolkit;

class TranslationTest : public QObject {
    Q_OBJECT

private slots:
    // Runs after each test and each data row, even when a failed check has returned early.
    // Replaced resources belong to Assembly rather than to a Window, so without this a database
    // made unreadable by one test would stay so for the next.
    void cleanup() { Assembly::replaceForTesting({}); }

    // Objects, measures and sizes are given as list positions counted from 0. An object's position
    // depends on the group: shoes are at 4 for men but at 3 for women, who have no shirt entry.
    void aTranslationShowsTheSizeOfTheSameRow_data() {
        QTest::addColumn<QString>("group");
        QTest::addColumn<int>("object");
        QTest::addColumn<int>("knownMeasure");
        QTest::addColumn<int>("knownSize");
        QTest::addColumn<int>("wantedMeasure");
        QTest::addColumn<QString>("known");
        QTest::addColumn<QString>("result");
        // Position 5 in the EU list (measure 2) is 42, and the same position in the US list
        // (measure 0) is 9.
        QTest::newRow("men shoes EU 42 to US") << "men" << 4 << 2 << 5 << 0 << "42"
                                               << "9";
        // A row can lack a size in the wanted measure. The result is then the placeholder text,
        // not an empty box or a message.
        QTest::newRow("men shoes EU 46.5 to cm has no size") << "men" << 4 << 2 << 12 << 5 << "46.5"
                                                             << "( - )";
        // The size 14 occurs twice in this list, at positions 0 and 1, and leads to 35 or 36. A
        // lookup by the text would give one answer for both, so this pair of rows shows that the
        // position decides.
        QTest::newRow("men shirts, the first 14 to EU") << "men" << 1 << 0 << 0 << 1 << "14"
                                                        << "35";
        QTest::newRow("men shirts, the second 14 to EU") << "men" << 1 << 0 << 1 << 1 << "14"
                                                         << "36";
        QTest::newRow("children Germany 176 to US/UK") << "children" << 0 << 2 << 21 << 0 << "176"
                                                       << "16";
        // Position 12 is the thirteenth entry, hence row 13 in the name.
        QTest::newRow("women shoes US 11, row 13, to UK") << "women" << 3 << 0 << 12 << 1 << "11"
                                                          << "( - )";
        QTest::newRow("women shoes UK 8 to CM") << "women" << 3 << 1 << 11 << 5 << "8"
                                                << "26.7";
        QTest::newRow("women general Russia 24 to Germany") << "women" << 0 << 3 << 9 << 2 << "24"
                                                            << "50";
    }

    void aTranslationShowsTheSizeOfTheSameRow() {
        QFETCH(QString, group);
        QFETCH(int, object);
        QFETCH(int, knownMeasure);
        QFETCH(int, knownSize);
        QFETCH(int, wantedMeasure);
        QFETCH(QString, known);
        QFETCH(QString, result);
        Window w;
        translate(w.p, {group, object, knownMeasure, knownSize, wantedMeasure});
        // Confirms that the picked position holds the size the row is named after, so a shifted
        // list fails here and not just in the result.
        QCOMPARE(w.p.cBoxBekannteGroesse.Text(), known);
        QCOMPARE(w.p.textBox_gesuchteGroeße.Text(), result);
        // The record takes the wanted size from the hidden list, so it must agree with the result box.
        QCOMPARE(w.p.cBoxGesuchteGroesse.Text(), result);
        QVERIFY(w.p.textBox_gesuchteGroeße.Visible() && w.p.label_gesuchteGroeße.Visible());
        QCOMPARE(w.p.textBox_gesuchteGroeße.BackColor(), Color::White);
        // The translate button goes away once used.
        QVERIFY(!w.p.button_uebersetzen.Visible() && !w.p.button_uebersetzen.Enabled());
        QVERIFY(w.p.textBox_Kommentar.Enabled());
        // With a result present the extended save is on offer, while the quick save button stays
        // off because this window has no file path yet.
        QVERIFY(w.p.speichernErweiternToolStripMenuItem.Enabled());
        QVERIFY(!w.p.button_Speichern.Enabled());
        QVERIFY(w.responder.messages.isEmpty());
    }

    void theGroupChoiceLoadsTheObjectsAndLocksTheRest_data() {
        QTest::addColumn<QString>("group");
        QTest::addColumn<int>("database");
        QTest::addColumn<QStringList>("objects");
        QTest::newRow("men") << "men" << Datenbank::Mann
                             << QStringList {"Allgemein", "Hemd/T-Shirt", "Hosen (Norm)", "Guertel",
                                             "Schuhe"};
        QTest::newRow("women") << "women" << Datenbank::Frau
                               << QStringList {"Allgemein", "Hosen (Norm)", "Guertel", "Schuhe"};
        QTest::newRow("children") << "children" << Datenbank::Kind << QStringList {"Allgemein", "Schuhe"};
    }

    void theGroupChoiceLoadsTheObjectsAndLocksTheRest() {
        QFETCH(QString, group);
        QFETCH(int, database);
        QFETCH(QStringList, objects);
        Window w;
        RadioButton& chosen = groupButton(w.p, group);
        user::click(chosen);
        QStringList shown;
        for (int i = 0; i < w.p.cBoxObjektwahl.Items.Count(); ++i)
            shown << w.p.cBoxObjektwahl.Items[i];
        QCOMPARE(shown, objects);
        // -1 means that nothing is selected: filling the list must not choose an object for the
        // user.
        QCOMPARE(w.p.cBoxObjektwahl.SelectedIndex(), -1);
        QVERIFY(w.p.cBoxObjektwahl.Enabled());
        QCOMPARE(w.form.getDatenbankNummer(), database);
        // The search number is 1 until a measure is picked; eachStepLocksWhatTheUserJustUsed shows
        // it changing to 502 and 500.
        QCOMPARE(w.form.getSuchwortNr(), 1);
        QCOMPARE(w.form.getMannFrauKindWahl(), chosen.Text());
        // Comparing the enabled state with the button's identity checks both sides at once: the
        // chosen button stays enabled and the other two are locked.
        for (RadioButton* button : {&w.p.rButtonMann, &w.p.rButtonFrau, &w.p.rButtonKind})
            QCOMPARE(button->Enabled(), button == &chosen);
        // The language is fixed too once a group is chosen.
        for (Button* flag : {&w.p.button_Deutsch, &w.p.button_Englisch, &w.p.button_Russisch,
                             &w.p.button_Spanisch, &w.p.button_Tuerkisch})
            QVERIFY(!flag->Enabled());
        QVERIFY(!w.p.pictureBox_Start.Visible());
        QCOMPARE(w.p.pictureBox_Mann.Visible(), database == Datenbank::Mann);
        QCOMPARE(w.p.pictureBox_Frau.Visible(), database == Datenbank::Frau);
        QCOMPARE(w.p.pictureBox_Kind.Visible(), database == Datenbank::Kind);
    }

    void eachStepLocksWhatTheUserJustUsed() {
        Window w;
        FormProbe& p = w.p;
        user::click(p.rButtonMann);
        user::pick(p.cBoxObjektwahl, 4);
        QVERIFY(!p.cBoxObjektwahl.Enabled() && p.cBoxBekannteMasseinheit.Enabled());
        // Choosing the object fills both measure lists, although the wanted one is not open until
        // a known size is picked.
        QCOMPARE(p.cBoxBekannteMasseinheit.Items.Count(), 6);
        QCOMPARE(p.cBoxGesuchteMasseinheit.Items.Count(), 6);
        user::pick(p.cBoxBekannteMasseinheit, 2);
        QVERIFY(!p.cBoxBekannteMasseinheit.Enabled() && p.cBoxBekannteGroesse.Enabled());
        // The number follows the measure picked last: 502 for measure 2 here, and 500 further down
        // for measure 0.
        QCOMPARE(w.form.getSuchwortNr(), 502);
        QCOMPARE(p.cBoxBekannteGroesse.Items.Count(), 17);
        user::pick(p.cBoxBekannteGroesse, 5);
        QVERIFY(!p.cBoxBekannteGroesse.Enabled() && p.cBoxGesuchteMasseinheit.Enabled());
        QVERIFY(!p.button_uebersetzen.Visible());

        // The known measure again changes nothing; the list stays open.
        user::pick(p.cBoxGesuchteMasseinheit, 2);
        QCOMPARE(p.cBoxGesuchteMasseinheit.SelectedIndex(), 2);
        QVERIFY(p.cBoxGesuchteMasseinheit.Enabled());
        QVERIFY(!p.button_uebersetzen.Visible());
        // The hidden list is still empty, so the refused measure loaded no sizes.
        QCOMPARE(p.cBoxGesuchteGroesse.Items.Count(), 0);

        user::pick(p.cBoxGesuchteMasseinheit, 0);
        QVERIFY(!p.cBoxGesuchteMasseinheit.Enabled());
        QVERIFY(p.button_uebersetzen.Visible() && p.button_uebersetzen.Enabled());
        QCOMPARE(w.form.getSuchwortNr(), 500);
        // As many entries as the known list has, so that position 5 means the same row in both.
        QCOMPARE(p.cBoxGesuchteGroesse.Items.Count(), 17);

        // Nothing chosen so far can be changed any more.
        user::click(p.rButtonFrau);
        user::pick(p.cBoxObjektwahl, 0);
        user::pick(p.cBoxBekannteMasseinheit, 0);
        user::pick(p.cBoxBekannteGroesse, 0);
        QVERIFY(p.rButtonMann.Checked() && !p.rButtonFrau.Checked());
        QCOMPARE(p.cBoxObjektwahl.SelectedIndex(), 4);
        QCOMPARE(p.cBoxBekannteMasseinheit.SelectedIndex(), 2);
        QCOMPARE(p.cBoxBekannteGroesse.SelectedIndex(), 5);
        // The counts would give away a handler that ran in spite of the lock and refilled its
        // list.
        QCOMPARE(p.cBoxBekannteMasseinheit.Items.Count(), 6);
        QCOMPARE(p.cBoxBekannteGroesse.Items.Count(), 17);

        user::click(p.button_uebersetzen);
        QCOMPARE(p.textBox_gesuchteGroeße.Text(), QString("9"));
        QVERIFY(w.responder.messages.isEmpty());
    }

    void aNewTranslationBeforeAResultResetsWithoutAsking() {
        Window w;
        user::click(w.p.rButtonKind);
        user::pick(w.p.cBoxObjektwahl, 1);
        // No answer is queued, because there is no result to lose at this point.
        user::click(w.p.buttonNeueBerechnung);
        QVERIFY(w.responder.messages.isEmpty());
        QVERIFY(!w.p.rButtonKind.Checked() && w.p.rButtonMann.Enabled());
        QCOMPARE(w.p.cBoxObjektwahl.Items.Count(), 0);
        QVERIFY(w.p.pictureBox_Start.Visible());
        // The next translation starts from scratch.
        translate(w.p, menShoes);
        QCOMPARE(w.p.textBox_gesuchteGroeße.Text(), QString("9"));
    }

    void anUnsavedResultWarnsBeforeANewTranslation_data() {
        QTest::addColumn<bool>("confirm");
        QTest::addColumn<bool>("throughTheMenu");
        QTest::newRow("declined, button") << false << false;
        QTest::newRow("confirmed, button") << true << false;
        QTest::newRow("confirmed, menu") << true << true;
    }

    void anUnsavedResultWarnsBeforeANewTranslation() {
        QFETCH(bool, confirm);
        QFETCH(bool, throughTheMenu);
        Window w;
        translate(w.p, menShoes);
        // The first box is a notice with nothing to decide; the answer to the second one settles
        // whether the reset happens.
        w.responder.answerMessage(DialogResult::OK);
        w.responder.answerMessage(confirm ? DialogResult::OK : DialogResult::Cancel);
        if (throughTheMenu)
            user::choose(w.p.neueBerechnungToolStripMenuItem);
        else
            user::click(w.p.buttonNeueBerechnung);
        QCOMPARE(w.responder.messages.size(), 2);
        QCOMPARE(w.responder.messages[0].text, QString("\nIhre Übersetzung wurde noch nicht gespeichert!"));
        QCOMPARE(w.responder.messages[1].text, QString("Dennoch fortsetzen?"));
        if (confirm) {
            QCOMPARE(w.p.textBox_gesuchteGroeße.Text(), QString(""));
            QVERIFY(!w.p.rButtonMann.Checked());
            QCOMPARE(w.form.getMeldungNummer(), Meldung::Keine);
        } else {
            // After a refusal the result, the choices and the open comment box are all still
            // there, so the user can go on to save.
            QCOMPARE(w.p.textBox_gesuchteGroeße.Text(), QString("9"));
            QVERIFY(w.p.rButtonMann.Checked());
            QCOMPARE(w.p.cBoxBekannteGroesse.SelectedIndex(), 5);
            QVERIFY(w.p.textBox_Kommentar.Enabled());
            QCOMPARE(w.form.getDatenbankNummer(), Datenbank::Mann);
            // The message number keeps the last question asked, whereas a completed reset puts it
            // back to Keine.
            QCOMPARE(w.form.getMeldungNummer(), Meldung::DennochFortsetzen);
        }
    }

    void aChosenSaveCommandSilencesTheWarnings() {
        Window w;
        translate(w.p, menShoes);
        // What a save command does first, whatever becomes of the save.
        w.form.setSpeichernWahl(SpeichernWahl::NeueDatei);
        user::click(w.p.buttonNeueBerechnung);
        QVERIFY(w.responder.messages.isEmpty());
        QVERIFY(!w.p.rButtonMann.Checked());
        // The reset also clears the save choice, so it does not carry over to the next
        // translation.
        QCOMPARE(w.form.getSpeichernWahl(), SpeichernWahl::Keine);
    }

    void closingAsksAndClosesOnlyOnOk_data() {
        QTest::addColumn<bool>("result");
        QTest::addColumn<bool>("saved");
        QTest::addColumn<QString>("how");
        QTest::addColumn<QStringList>("expected");
        const QString warning = "\nIhre Übersetzung wurde noch nicht gespeichert!";
        const QString question = "Soll das Programm wirklich beendet werden? ";
        QTest::newRow("no result, exit button") << false << false << "button" << QStringList {question};
        QTest::newRow("no result, exit menu item") << false << false << "menu" << QStringList {question};
        QTest::newRow("unsaved result, close box")
            << true << false << "close box" << QStringList {warning, question};
        QTest::newRow("unsaved result, exit button")
            << true << false << "button" << QStringList {warning, question};
        QTest::newRow("saved result, close box") << true << true << "close box" << QStringList {question};
    }

    void closingAsksAndClosesOnlyOnOk() {
        QFETCH(bool, result);
        QFETCH(bool, saved);
        QFETCH(QString, how);
        QFETCH(QStringList, expected);
        Window w;
        if (result)
            translate(w.p, menShoes);
        // Setting the choice is enough to count as saved here; no file is written.
        if (saved)
            w.form.setSpeichernWahl(SpeichernWahl::Erweitern);
        const auto close = [&] {
            if (how == "button")
                user::click(w.p.button_programmEnde);
            else if (how == "menu")
                user::choose(w.p.programmBeendenToolStripMenuItem1);
            else
                w.form.widget()->close();
        };

        // Queues one OK for each message except the last, which gets its own answer. With a
        // warning and a question that is one OK and then Cancel; with the question alone the loop
        // adds nothing.
        for (int i = 1; i < expected.size(); ++i)
            w.responder.answerMessage(DialogResult::OK);
        w.responder.answerMessage(DialogResult::Cancel);
        close();
        QCOMPARE(w.messageTexts(), expected);
        QVERIFY(w.form.widget()->isVisible());
        QVERIFY(!w.form.getBeendenBestätigen());
        QCOMPARE(w.p.textBox_gesuchteGroeße.Text(), QString(result ? "9" : ""));

        // The second round starts with an empty record, so that the texts can be compared with the
        // same expected list again.
        w.responder.messages.clear();
        for (int i = 1; i < expected.size(); ++i)
            w.responder.answerMessage(DialogResult::OK);
        w.responder.answerMessage(DialogResult::OK);
        close();
        QCOMPARE(w.messageTexts(), expected);
        QVERIFY(!w.form.widget()->isVisible());
        QVERIFY(w.form.getBeendenBestätigen());
        // No answer may be left over, which would mean that a box expected by the row did not
        // appear.
        QVERIFY(w.responder.scriptDone());
    }

    void aDatabaseThatCannotBeReadShowsMessageOne() {
        // A resource mapped to nullopt counts as one that cannot be read.
        Assembly::replaceForTesting({{"Frau_Daten.txt", std::nullopt}});
        Window w;
        w.responder.answerMessage(DialogResult::OK);
        user::click(w.p.rButtonFrau);
        QCOMPARE(w.responder.messages.size(), 1);
        QCOMPARE(w.responder.messages[0].text, QString("Öffnen der Datenbank nicht möglich!"));
        QCOMPARE(w.responder.messages[0].icon, MessageBoxIcon::Error);
        // The group choice stays; a new translation returns to the start without asking.
        QVERIFY(w.p.rButtonFrau.Checked() && !w.p.rButtonMann.Enabled());
        QCOMPARE(w.form.getDatenbankNummer(), Datenbank::Frau);
        QCOMPARE(w.p.cBoxObjektwahl.Items.Count(), 0);
        user::click(w.p.buttonNeueBerechnung);
        QVERIFY(!w.p.rButtonFrau.Checked() && w.p.rButtonMann.Enabled());
        QCOMPARE(w.responder.messages.size(), 1);
    }

    void theQuickSaveButtonIsOfferedOnlyAfterAFileWasSaved() {
        Window w;
        translate(w.p, menShoes);
        QVERIFY(!w.p.button_Speichern.Enabled());
        // Marks the result as saved so that the reset below asks nothing; no answer is queued for
        // it.
        w.form.setSpeichernWahl(SpeichernWahl::NeueDatei);
        user::click(w.p.buttonNeueBerechnung);
        w.form.setDateiNamePfad("/tmp/records.txt");
        translate(w.p, menShoes);
        QVERIFY(w.p.button_Speichern.Enabled());
    }
};

// Supplies main. The moc output is included below because the Q_OBJECT class is declared in this
// source file and not in a header.
QTEST_MAIN(TranslationTest)
#include "tst_translation.moc"
