#include "support/Files.h"
#include "support/Keyboard.h"
#include "support/Wizard.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QFileInfo>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>

#ifdef Q_OS_WIN
#include <windows.h>

#include <aclapi.h>
#include <sddl.h>
#endif

using namespace toolkit;

namespace {

// Splits at LF only, so each line keeps its CR: "a\r\nb\r\n" gives "a\r" and "b\r". The piece
// after the last LF is dropped; it is empty when the bytes end in a line end, and otherwise an
// unfinished last line is lost.
QList<QByteArray> linesOf(const QByteArray& bytes) {
    QList<QByteArray> lines = bytes.split('\n');
    lines.removeLast();
    return lines;
}

} // namespace

class RecordsTest : public QObject {
    Q_OBJECT

    QTemporaryDir folder;

private slots:
    // Qt Test calls init() before each test function and each data row, so the locale is in place
    // before a Window is built. Tests that click no flag expect German texts.
    void init() { qputenv("LC_ALL", "de_DE.UTF-8"); }

    // Each label is followed by as many tabs as bring its value to column 24 with tab stops of
    // eight. " - Known data:" has 14 characters and needs two tabs (16, 24), while " - Information
    // for:" has 19 and needs one.
    void aRecordInEachLanguage_data() {
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QByteArray>("record");
        QTest::newRow("German") << 1 << QString("Neue Datei erstellen") << germanRecord;
        QTest::newRow("English") << 2 << QString("Create new file")
                                 << QByteArray("\r\n"
                                               "Date: 09.07.2017 14:05:33\r\n"
                                               "\r\n"
                                               " - Information for:\tMan\r\n"
                                               " - Selected object:\tShoes\r\n"
                                               " - Known data:\t\t42 [EU]\r\n"
                                               " - Searched data:\t9 [US]\r\n"
                                               " - Note:\t\t\r\n"
                                               "\r\n"
                                               "-----------------------------------\r\n");
        QTest::newRow("Russian") << 3 << QString("Создать новый файл")
                                 << QByteArray("\r\n"
                                               "Дата: 09.07.2017 14:05:33\r\n"
                                               "\r\n"
                                               " - Информация для:\tMужчина\r\n"
                                               " - Выбранный объект:\tOбувь\r\n"
                                               " - Известные данные:\t42 [EU]\r\n"
                                               " - Данные искали:\t9 [US]\r\n"
                                               " - Заметка:\t\t\r\n"
                                               "\r\n"
                                               "-----------------------------------\r\n");
        QTest::newRow("Spanish") << 4 << QString("Crear un nuevo archivo")
                                 << QByteArray("\r\n"
                                               "Fecha: 09.07.2017 14:05:33\r\n"
                                               "\r\n"
                                               " - Información para:\tHombre\r\n"
                                               " - Objeto seleccionado:\tZapatos\r\n"
                                               " - Datos conocidos:\t42 [EU]\r\n"
                                               " - Datos buscó:\t\t9 [US]\r\n"
                                               " - La nota:\t\t\r\n"
                                               "\r\n"
                                               "-----------------------------------\r\n");
        // " - Not:" has only seven characters, so it takes three tabs (8, 16, 24) where the other
        // languages' note labels take two.
        QTest::newRow("Turkish") << 5 << QString("Yeni bir dosya oluşturun")
                                 << QByteArray("\r\n"
                                               "Tarih: 09.07.2017 14:05:33\r\n"
                                               "\r\n"
                                               " - Bilgi için:\t\tAdam\r\n"
                                               " - Seçilen nesne:\tAyakkabi\r\n"
                                               " - Bilinen veriler:\t42 [EU]\r\n"
                                               " - Veri aradı:\t\t9 [US]\r\n"
                                               " - Not:\t\t\t\r\n"
                                               "\r\n"
                                               "-----------------------------------\r\n");
    }

    void aRecordInEachLanguage() {
        QFETCH(int, language);
        QFETCH(QString, title);
        QFETCH(QByteArray, record);
        Window w;
        user::click(flagButton(w.p, language));
        translate(w.p, menShoes);
        const QString path = folder.filePath(QString("record-%1.txt").arg(language));
        // Two answers are needed, one for the file dialog and one for the message that reports the
        // save.
        w.responder.answerFile(DialogResult::OK, path);
        w.responder.answerMessage(DialogResult::OK);
        user::choose(w.p.neueDateiToolStripMenuItem);

        QCOMPARE(bytesOf(path), record);
        QCOMPARE(w.responder.fileDialogs.size(), 1);
        const FileDialogCall& dialog = w.responder.fileDialogs[0];
        QCOMPARE(dialog.kind, FileDialogKind::Save);
        QCOMPARE(dialog.title, title);
        QCOMPARE(dialog.filter, QString("(*.txt)|*.txt"));
        // A new file starts without a suggested name and in the current folder, unlike extending,
        // which keeps the folder set before.
        QCOMPARE(dialog.fileName, QString(""));
        QCOMPARE(dialog.initialDirectory, QString("."));
        // Choosing an existing file here replaces it, so the dialog has to ask first.
        QVERIFY(dialog.overwritePrompt);
        QCOMPARE(w.responder.messages.size(), 1);
        QCOMPARE(w.responder.messages[0].icon, MessageBoxIcon::Information);
        QCOMPARE(w.responder.messages[0].caption, QString(" "));
        // The form remembers this path; the quick save writes to it later without a dialog.
        QCOMPARE(w.form.getDateiNamePfad(), path);
        QCOMPARE(w.form.getSpeichernWahl(), SpeichernWahl::NeueDatei);
        // Offered from now on, but only after the next translation.
        QVERIFY(w.p.button_Speichern.Visible() && !w.p.button_Speichern.Enabled());
    }

    void aNewFileReplacesAnExistingOne() {
        Window w;
        translate(w.p, menShoes);
        const QString path = folder.filePath("replaced.txt");
        writeBytes(path, "old records that the user agreed to replace\r\n");
        const auto permissions = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup;
        QFile::setPermissions(path, permissions);
#ifdef Q_OS_WIN
        // Windows keeps no such permissions; its attributes stand for them.
        const DWORD attributes = FILE_ATTRIBUTE_HIDDEN;
        QVERIFY(SetFileAttributesW(reinterpret_cast<const wchar_t*>(path.utf16()), attributes));
#endif
        w.responder.answerFile(DialogResult::OK, path);
        w.responder.answerMessage(DialogResult::OK);
        user::choose(w.p.neueDateiToolStripMenuItem);
        QCOMPARE(bytesOf(path), germanRecord);
        // The new file takes the old one's place whole, with its permissions, and nothing else stays.
#ifdef Q_OS_WIN
        QCOMPARE(GetFileAttributesW(reinterpret_cast<const wchar_t*>(path.utf16())) & attributes, attributes);
#else
        QCOMPARE(permissionsOf(path), permissions);
#endif
        QCOMPARE(QDir(folder.path()).entryList({"*replaced.txt*"}, QDir::Files | QDir::Hidden),
                 QStringList {"replaced.txt"});
    }

#ifdef Q_OS_WIN
    // Who may read and write the file is in its security descriptor, which the new file takes over.
    void aNewFileKeepsTheOldOnesSecurity() {
        const QString path = folder.filePath("secured.txt");
        writeBytes(path, "old records\r\n");
        const auto wide = reinterpret_cast<const wchar_t*>(path.utf16());
        PSECURITY_DESCRIPTOR given = nullptr;
        // Its owner may do everything, everyone else may only read it, and nothing is inherited.
        QVERIFY(ConvertStringSecurityDescriptorToSecurityDescriptorW(L"D:P(A;;FA;;;OW)(A;;FR;;;WD)",
                                                                     SDDL_REVISION_1, &given, nullptr));
        BOOL present = FALSE;
        BOOL defaulted = FALSE;
        PACL access = nullptr;
        QVERIFY(GetSecurityDescriptorDacl(given, &present, &access, &defaulted));
        QCOMPARE(SetNamedSecurityInfoW(const_cast<wchar_t*>(wide), SE_FILE_OBJECT,
                                       DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION,
                                       nullptr, nullptr, access, nullptr),
                 DWORD(ERROR_SUCCESS));
        LocalFree(given);
        const auto securityOf = [&] {
            PSECURITY_DESCRIPTOR found = nullptr;
            if (GetNamedSecurityInfoW(wide, SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr,
                                      nullptr, nullptr, &found) != ERROR_SUCCESS)
                return QString("<none>");
            wchar_t* text = nullptr;
            ConvertSecurityDescriptorToStringSecurityDescriptorW(found, SDDL_REVISION_1,
                                                                 DACL_SECURITY_INFORMATION, &text, nullptr);
            const QString words = QString::fromWCharArray(text);
            LocalFree(text);
            LocalFree(found);
            return words;
        };
        const QString before = securityOf();

        Window w;
        translate(w.p, menShoes);
        w.responder.answerFile(DialogResult::OK, path);
        w.responder.answerMessage(DialogResult::OK);
        user::choose(w.p.neueDateiToolStripMenuItem);

        QCOMPARE(bytesOf(path), germanRecord);
        QCOMPARE(securityOf(), before);
    }
#endif

#ifdef Q_OS_WIN
    // A USB stick, a second disk or a network drive is a drive of its own, whose root is a folder too; C:'s
    // is the one root Wine lets a test write into.
    void aRecordGoesIntoTheRootOfADrive_data() {
        QTest::addColumn<QString>("root");
        QTest::addColumn<bool>("extending");
        QTest::newRow("a new file at the root of C:") << "C:/" << false;
        QTest::newRow("extending a file at the root of C:") << "C:/" << true;
        QTest::newRow("a new file at the root of C:, in backslashes") << R"(C:\)" << false;
        QTest::newRow("a new file at the root of C:, in the long form") << R"(\\?\C:\)" << false;
    }

    void aRecordGoesIntoTheRootOfADrive() {
        QFETCH(QString, root);
        QFETCH(bool, extending);
        const QString name = QString("mensurio-%1.txt").arg(QUuid::createUuid().toString(QUuid::Id128));
        const QString path = root + name;
        const auto remove = qScopeGuard([&name] {
            QFile::remove("C:/" + name);
        });
        const QByteArray before = extending ? QByteArray("old records\r\n") : QByteArray();
        if (extending)
            writeBytes("C:/" + name, before);
        Window w;
        translate(w.p, menShoes);
        w.responder.answerFile(DialogResult::OK, path);
        w.responder.answerMessage(DialogResult::OK);
        user::choose(extending ? w.p.dateiErweiternToolStripMenuItem : w.p.neueDateiToolStripMenuItem);

        QCOMPARE(w.messageTexts(), QStringList {"Speichern erfolgreich!"});
        QCOMPARE(bytesOf("C:/" + name), before + germanRecord);
    }

    void aRecordGoesIntoAPathLongerThanWindowsOldLimitAndIsShown() {
        // Past 260 characters Windows takes a path only in its long form, which Qt's own file calls do not
        // use without the system's consent: the folders and the clean-up go through Windows itself.
        const auto longForm = [](const QString& path) {
            return std::wstring(LR"(\\?\)") + QDir::toNativeSeparators(path).toStdWString();
        };
        QStringList folders {folder.path()};
        while (folders.last().size() < 300) {
            folders << folders.last() + "/" + QString(40, QChar(u'ä'));
            QVERIFY(CreateDirectoryW(longForm(folders.last()).c_str(), nullptr));
        }
        const QString path = folders.last() + "/records.txt";
        Window w;
        translate(w.p, menShoes);
        w.responder.answerFile(DialogResult::OK, path);
        w.responder.answerMessage(DialogResult::OK);
        user::choose(w.p.neueDateiToolStripMenuItem);
        w.responder.answerFile(DialogResult::OK, path);
        user::choose(w.p.dateiÖffnenToolStripMenuItem);
        QVERIFY(w.readWhole());
        const bool removed = DeleteFileW(longForm(path).c_str());
        for (qsizetype i = folders.size() - 1; i > 0; --i)
            RemoveDirectoryW(longForm(folders[i]).c_str());
        QCOMPARE(w.messageTexts(), QStringList {"Speichern erfolgreich!"});
        QCOMPARE(w.p.textBoxDateiInhalt.Text(), QString::fromUtf8(germanRecord).replace("\r\n", "\n"));
        QVERIFY(removed);
    }
#endif

    // The flag exists keeps a missing file apart from one that is there but empty; the bytes alone
    // would not tell them apart in the test.
    void extendingAFile_data() {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<bool>("exists");
        // The record begins with an empty line's CR LF, which here ends the open line: "last
        // line\r\nDatum: ...".
        QTest::newRow("a file whose last line has no line end") << QByteArray("last line") << true;
        // The mark has to stay at the very start, and the appended record must not bring a second
        // one into the middle of the file.
        QTest::newRow("a file that starts with a byte-order mark")
            << QByteArray("\xEF\xBB\xBFrecords\r\n") << true;
        QTest::newRow("a file that does not exist") << QByteArray() << false;
    }

    void extendingAFile() {
        QFETCH(QByteArray, before);
        QFETCH(bool, exists);
        Window w;
        translate(w.p, menShoes);
        const QString path = folder.filePath(QString("extended-%1.txt").arg(QTest::currentDataTag()));
        if (exists)
            writeBytes(path, before);
        // Set beforehand to show that extending leaves the folder of an earlier dialog alone.
        w.p.saveFileDialog1.InitialDirectory = "/somewhere/earlier";
        w.responder.answerFile(DialogResult::OK, path);
        w.responder.answerMessage(DialogResult::OK);
        user::choose(w.p.dateiErweiternToolStripMenuItem);

        // For the missing file, before is empty, so the file has to be created with exactly one
        // record.
        QCOMPARE(bytesOf(path), before + germanRecord);
        const FileDialogCall& dialog = w.responder.fileDialogs[0];
        QVERIFY(!dialog.overwritePrompt);
        QCOMPARE(dialog.title, QString("Datei erweitern"));
        QCOMPARE(dialog.initialDirectory, QString("/somewhere/earlier"));
        QCOMPARE(w.responder.messages[0].text, QString("Speichern erfolgreich!"));
        QCOMPARE(w.form.getDateiNamePfad(), path);
    }

    // Translates once and saves twice with the clock moved in between, which shows that the date
    // is taken when saving and not when translating.
    void twoSavesOfOneTranslationDifferOnlyInTheDate() {
        Window w;
        translate(w.p, menShoes);
        const QString path = folder.filePath("twice.txt");
        for (int second : {33, 34}) {
            DateTime::setNowForTesting(QDateTime(QDate(2017, 7, 9), QTime(14, 5, second)));
            w.responder.answerFile(DialogResult::OK, path);
            w.responder.answerMessage(DialogResult::OK);
            user::choose(w.p.dateiErweiternToolStripMenuItem);
        }
        const QList<QByteArray> lines = linesOf(bytesOf(path));
        QCOMPARE(lines.size(), 20);
        for (int i = 0; i < 10; ++i) {
            if (i == 1)
                QCOMPARE(lines[i + 10], QByteArray("Datum: 09.07.2017 14:05:34\r"));
            else
                QCOMPARE(lines[i + 10], lines[i]);
        }
    }

    void theNoteStaysOnItsLine_data() {
        QTest::addColumn<QString>("notiz");
        QTest::addColumn<QString>("line");
        QTest::newRow("CR LF, LF and CR")
            << QString("erste Zeile\r\nzweite\nund\rdritte") << QString("erste Zeile zweite und dritte");
        // The run is six characters long, CR LF, VT, U+2028, CR LF, and still becomes a single
        // space.
        QTest::newRow("a run of different breaks")
            << QString("erste\r\n\v\u2028\r\nzweite") << QString("erste zweite");
        const struct {
            const char* name;
            char16_t character;
        } breaks[] = {{"line feed", u'\n'},
                      {"vertical tab", u'\v'},
                      {"form feed", u'\f'},
                      {"carriage return", u'\r'},
                      {"next line U+0085", u'\u0085'},
                      {"line separator U+2028", u'\u2028'},
                      {"paragraph separator U+2029", u'\u2029'},
                      {"file separator U+001C", u'\u001c'},
                      {"group separator U+001D", u'\u001d'},
                      {"record separator U+001E", u'\u001e'}};
        // The names also become part of the file names, so they must hold only characters that a
        // file name may contain.
        for (const auto& mark : breaks)
            QTest::newRow(mark.name) << "erste" + QString(QChar(mark.character)) + "zweite"
                                     << QString("erste zweite");
    }

    void theNoteStaysOnItsLine() {
        QFETCH(QString, notiz);
        QFETCH(QString, line);
        Window w;
        translate(w.p, menShoes);
        w.p.textBox_Kommentar.setText(notiz);
        const QString path = folder.filePath(QString("note-%1.txt").arg(QTest::currentDataTag()));
        w.responder.answerFile(DialogResult::OK, path);
        w.responder.answerMessage(DialogResult::OK);
        user::choose(w.p.neueDateiToolStripMenuItem);
        // A reader that follows Unicode's line breaks sees the record's ten lines and no more.
        const QString text = QString::fromUtf8(bytesOf(path));
        // CR LF stands first among the alternatives so that the pair counts as one break. Matched
        // singly, the ten line ends would count as 20.
        static const QRegularExpression anyBreak(
            QStringLiteral("\\r\\n|[\\n\\x{0B}\\x{0C}\\r\\x{85}\\x{2028}\\x{2029}\\x{1C}-\\x{1E}]"));
        // Splitting at n breaks gives n + 1 pieces, hence the minus one.
        QCOMPARE(text.split(anyBreak).size() - 1, 10);
        QCOMPARE(linesOf(bytesOf(path))[7], (" - Notiz:\t\t" + line + "\r").toUtf8());
    }

    // The limit counts characters, not bytes: "ü" takes two bytes in UTF-8, so the 32767 kept
    // characters fill 65534 bytes of the file.
    void aPasteIntoTheNoteIsCutAtItsLimit_data() {
        QTest::addColumn<int>("pasted");
        QTest::addColumn<int>("kept");
        QTest::newRow("100000 characters, cut at 32767") << 100000 << 32767;
        QTest::newRow("32767 characters, kept whole") << 32767 << 32767;
    }

    void aPasteIntoTheNoteIsCutAtItsLimit() {
        QFETCH(int, pasted);
        QFETCH(int, kept);
        Window w;
        translate(w.p, menShoes);
        QGuiApplication::clipboard()->setText(QString(pasted, u'\u00FC'));
        // The click gives the note the focus, so that Ctrl+V reaches it as a user's paste would.
        user::click(w.p.textBox_Kommentar);
        keyboard::press(Qt::Key_V, Qt::ControlModifier);
        const QString note(kept, u'\u00FC');
        QCOMPARE(w.p.textBox_Kommentar.Text(), note);
        // Both rows may share this name, because a new file replaces what the row before it left.
        const QString path = folder.filePath("long note.txt");
        w.responder.answerFile(DialogResult::OK, path);
        w.responder.answerMessage(DialogResult::OK);
        user::choose(w.p.neueDateiToolStripMenuItem);
        QCOMPARE(linesOf(bytesOf(path))[7], " - Notiz:\t\t" + note.toUtf8() + "\r");
    }

    // The wanted size is missing for this row, so the record shows "( - )" in its place and still
    // names the size system, [UK].
    void aRowWithoutAWantedSizeIsRecordedWithItsMark() {
        Window w;
        translate(w.p, {"women", 3, 0, 12, 1});
        const QString path = folder.filePath("no-size.txt");
        w.responder.answerFile(DialogResult::OK, path);
        w.responder.answerMessage(DialogResult::OK);
        user::choose(w.p.neueDateiToolStripMenuItem);
        const QList<QByteArray> lines = linesOf(bytesOf(path));
        QCOMPARE(lines[3], QByteArray(" - Information f\xC3\xBCr:\tFrau\r"));
        QCOMPARE(lines[5], QByteArray(" - Bekannte Daten:\t11 [US]\r"));
        QCOMPARE(lines[6], QByteArray(" - Gesuchte Daten:\t( - ) [UK]\r"));
    }

    // Cancelling sets the kind of save although no path was chosen. That alone lets the next
    // calculation start without a message, and the unchecked rButtonMann shows that the form was
    // really cleared.
    void aCancelledDialogWritesNothingButCountsAsASave() {
        Window w;
        translate(w.p, menShoes);
        w.responder.answerFile(DialogResult::Cancel);
        user::choose(w.p.neueDateiToolStripMenuItem);
        QVERIFY(w.responder.messages.isEmpty());
        QCOMPARE(w.form.getSpeichernWahl(), SpeichernWahl::NeueDatei);
        QCOMPARE(w.form.getDateiNamePfad(), QString(""));
        QVERIFY(!w.p.button_Speichern.Visible());
        user::click(w.p.buttonNeueBerechnung);
        QVERIFY(w.responder.messages.isEmpty());
        QVERIFY(!w.p.rButtonMann.Checked());
    }

    // Follows the button through its states: hidden at first, visible but disabled after a first
    // save, enabled by the next translation, and disabled again once that result is saved.
    void theQuickSave() {
        Window w;
        translate(w.p, menShoes);
        QVERIFY(!w.p.button_Speichern.Visible() && !w.p.button_Speichern.Enabled());
        const QString path = folder.filePath("quick.txt");
        w.responder.answerFile(DialogResult::OK, path);
        w.responder.answerMessage(DialogResult::OK);
        user::choose(w.p.neueDateiToolStripMenuItem);

        user::click(w.p.buttonNeueBerechnung);
        QVERIFY(w.p.button_Speichern.Visible() && !w.p.button_Speichern.Enabled());
        translate(w.p, menShoes);
        QVERIFY(w.p.button_Speichern.Enabled());
        // Only a message is answered, because the quick save opens no file dialog; the count of
        // dialogs below stays at one.
        w.responder.answerMessage(DialogResult::OK);
        user::click(w.p.button_Speichern);
        // The quick save appends, so the file holds both records, equal because the clock stands
        // still.
        QCOMPARE(bytesOf(path), germanRecord + germanRecord);
        QVERIFY(!w.p.button_Speichern.Enabled());
        QCOMPARE(w.form.getSpeichernWahl(), SpeichernWahl::Schnell);
        QCOMPARE(w.responder.fileDialogs.size(), 1);

        // The file is gone: nothing is created and the button ends disabled.
        user::click(w.p.buttonNeueBerechnung);
        translate(w.p, menShoes);
        QVERIFY(QFile::remove(path));
        w.responder.answerMessage(DialogResult::OK);
        user::click(w.p.button_Speichern);
        QCOMPARE(w.responder.messages.last().text, QString("Speichern nicht m\xC3\xB6glich."));
        // Extending creates a missing file, but the quick save has to fail on one.
        QVERIFY(!QFile::exists(path));
        QVERIFY(w.p.button_Speichern.Visible() && !w.p.button_Speichern.Enabled());
        // True only if no queued answer is left over, which would mean that an expected dialog did
        // not appear.
        QVERIFY(w.responder.scriptDone());
    }

    // The quick-save button disables itself, which hands the focus on to the note as Tab would; its text
    // stays as the user left it, unselected, whether the window is active again at that moment
    // (Windows) or only later (X11).
    void theNoteIsNotSelectedAfterAQuickSave() {
        Window w;
        QVERIFY(w.p.activate());
        translate(w.p, menShoes);
        w.responder.answerFile(DialogResult::OK, folder.filePath("focus.txt"));
        w.responder.answerMessage(DialogResult::OK);
        user::choose(w.p.neueDateiToolStripMenuItem);
        user::click(w.p.buttonNeueBerechnung);
        translate(w.p, menShoes);
        auto* note = static_cast<QLineEdit*>(w.p.textBox_Kommentar.widget());
        note->setText("Geschenk");
        w.responder.answerMessage(DialogResult::OK);
        user::click(w.p.button_Speichern);
        QVERIFY(!w.p.button_Speichern.Enabled());
        QVERIFY(note->hasFocus());
        QVERIFY2(!note->hasSelectedText(), qPrintable(note->selectedText()));
        QVERIFY(w.responder.scriptDone());
    }
};

// A Q_OBJECT class declared in a .cpp file needs its moc output included after it, or its
// meta-object is not defined.
QTEST_MAIN(RecordsTest)
#include "tst_records.moc"
