#include "support/Files.h"
#include "support/Wizard.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <sys/resource.h>
#include <unistd.h>

using namespace toolkit;

namespace {

QList<QByteArray> linesOf(const QByteArray& bytes) {
    QList<QByteArray> lines = bytes.split('\n');
    lines.removeLast();
    return lines;
}

// The German record of the men's shoes EU 42 into US, saved at 09.07.2017 14:05:33 with an empty note.
const QByteArray germanRecord = "\r\n"
                                "Datum: 09.07.2017 14:05:33\r\n"
                                "\r\n"
                                " - Information f\xC3\xBCr:\tMann\r\n"
                                " - Gew\xC3\xA4hltes Objekt:\tSchuhe\r\n"
                                " - Bekannte Daten:\t42 [EU]\r\n"
                                " - Gesuchte Daten:\t9 [US]\r\n"
                                " - Notiz:\t\t\r\n"
                                "\r\n"
                                "-----------------------------------\r\n";

// Lowers the largest file this process may write, as a full disk would stop it.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &saved_);
        previousSignal_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit lowered = saved_;
        lowered.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &lowered);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, previousSignal_);
    }

private:
    rlimit saved_{};
    void (*previousSignal_)(int) = nullptr;
};

} // namespace

class RecordsTest : public QObject {
    Q_OBJECT

    QTemporaryDir folder;

private slots:
    void init() { qputenv("LC_ALL", "de_DE.UTF-8"); }

    void aRecordInEachLanguage_data() {
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QByteArray>("record");
        QTest::newRow("German") << 1 << QString("Neue Datei erstellen")
                                << QByteArray("\r\n"
                                              "Datum: 09.07.2017 14:05:33\r\n"
                                              "\r\n"
                                              " - Information für:\tMann\r\n"
                                              " - Gewähltes Objekt:\tSchuhe\r\n"
                                              " - Bekannte Daten:\t42 [EU]\r\n"
                                              " - Gesuchte Daten:\t9 [US]\r\n"
                                              " - Notiz:\t\t\r\n"
                                              "\r\n"
                                              "-----------------------------------\r\n");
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
        Button* const flags[] = {&w.p.button_Deutsch, &w.p.button_Englisch, &w.p.button_Russisch,
                                 &w.p.button_Spanisch, &w.p.button_Tuerkisch};
        user::click(*flags[language - 1]);
        translate(w.p, menShoes);
        const QString path = folder.filePath(QString("record-%1.txt").arg(language));
        w.responder.answerFile(DialogResult::OK, path);
        w.responder.answerMessage(DialogResult::OK);
        user::choose(w.p.neueDateiToolStripMenuItem);

        QCOMPARE(bytesOf(path), record);
        QCOMPARE(w.responder.fileDialogs.size(), 1);
        const FileDialogCall& dialog = w.responder.fileDialogs[0];
        QCOMPARE(dialog.kind, FileDialogKind::Save);
        QCOMPARE(dialog.title, title);
        QCOMPARE(dialog.filter, QString("(*.txt)|*.txt"));
        QCOMPARE(dialog.fileName, QString(""));
        QCOMPARE(dialog.initialDirectory, QString("."));
        QVERIFY(dialog.overwritePrompt);
        QCOMPARE(w.responder.messages.size(), 1);
        QCOMPARE(w.responder.messages[0].icon, MessageBoxIcon::Information);
        QCOMPARE(w.responder.messages[0].caption, QString(" "));
        QCOMPARE(w.form.getDateiNamePfad(), path);
        QCOMPARE(w.form.getSpeichernWahl(), 1);
        // Offered from now on, but only after the next translation.
        QVERIFY(w.p.button_Speichern.Visible() && !w.p.button_Speichern.Enabled());
    }

    void aNewFileReplacesAnExistingOne() {
        Window w;
        translate(w.p, menShoes);
        const QString path = folder.filePath("replaced.txt");
        writeBytes(path, "old records that the user agreed to replace\r\n");
        w.responder.answerFile(DialogResult::OK, path);
        w.responder.answerMessage(DialogResult::OK);
        user::choose(w.p.neueDateiToolStripMenuItem);
        QCOMPARE(bytesOf(path), germanRecord);
    }

    void extendingAFile_data() {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<bool>("exists");
        QTest::newRow("a file whose last line has no line end") << QByteArray("last line") << true;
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
        w.p.saveFileDialog1.InitialDirectory = "/somewhere/earlier";
        w.responder.answerFile(DialogResult::OK, path);
        w.responder.answerMessage(DialogResult::OK);
        user::choose(w.p.dateiErweiternToolStripMenuItem);

        QCOMPARE(bytesOf(path), before + germanRecord);
        const FileDialogCall& dialog = w.responder.fileDialogs[0];
        QVERIFY(!dialog.overwritePrompt);
        QCOMPARE(dialog.title, QString("Datei erweitern"));
        QCOMPARE(dialog.initialDirectory, QString("/somewhere/earlier"));
        QCOMPARE(w.responder.messages[0].text, QString("Speichern erfolgreich!"));
        QCOMPARE(w.form.getDateiNamePfad(), path);
    }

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

    void theNoteStaysOnItsLine() {
        Window w;
        translate(w.p, menShoes);
        w.p.textBox_Kommentar.setText("erste Zeile\r\nzweite\nund\rdritte");
        const QString path = folder.filePath("note.txt");
        w.responder.answerFile(DialogResult::OK, path);
        w.responder.answerMessage(DialogResult::OK);
        user::choose(w.p.neueDateiToolStripMenuItem);
        const QList<QByteArray> lines = linesOf(bytesOf(path));
        QCOMPARE(lines.size(), 10);
        QCOMPARE(lines[7], QByteArray(" - Notiz:\t\terste Zeile zweite und dritte\r"));
    }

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

    void aCancelledDialogWritesNothingButCountsAsASave() {
        Window w;
        translate(w.p, menShoes);
        w.responder.answerFile(DialogResult::Cancel);
        user::choose(w.p.neueDateiToolStripMenuItem);
        QVERIFY(w.responder.messages.isEmpty());
        QCOMPARE(w.form.getSpeichernWahl(), 1);
        QCOMPARE(w.form.getDateiNamePfad(), QString(""));
        QVERIFY(!w.p.button_Speichern.Visible());
        user::click(w.p.buttonNeueBerechnung);
        QVERIFY(w.responder.messages.isEmpty());
        QVERIFY(!w.p.rButtonMann.Checked());
    }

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
        w.responder.answerMessage(DialogResult::OK);
        user::click(w.p.button_Speichern);
        QCOMPARE(bytesOf(path), germanRecord + germanRecord);
        QVERIFY(!w.p.button_Speichern.Enabled());
        QCOMPARE(w.form.getSpeichernWahl(), 3);
        QCOMPARE(w.responder.fileDialogs.size(), 1);

        // The file is gone: nothing is created and the button ends disabled.
        user::click(w.p.buttonNeueBerechnung);
        translate(w.p, menShoes);
        QVERIFY(QFile::remove(path));
        w.responder.answerMessage(DialogResult::OK);
        user::click(w.p.button_Speichern);
        QCOMPARE(w.responder.messages.last().text, QString("Speichern nicht m\xC3\xB6glich."));
        QVERIFY(!QFile::exists(path));
        QVERIFY(w.p.button_Speichern.Visible() && !w.p.button_Speichern.Enabled());
        QVERIFY(w.responder.scriptDone());
    }

    void aFailedSaveSaysSoAndLeavesTheFileAsItWas_data() {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("target");
        QTest::addColumn<bool>("opened");
        QTest::newRow("new file, the path is a folder") << "new"
                                                        << "folder" << false;
        QTest::newRow("extend, the path is a folder") << "extend"
                                                      << "folder" << false;
        QTest::newRow("new file, a folder that does not exist") << "new"
                                                                << "missing/x.txt" << false;
        QTest::newRow("extend, a folder that does not exist") << "extend"
                                                              << "missing/x.txt" << false;
        QTest::newRow("extend, the disk is full") << "extend"
                                                  << "full" << true;
        QTest::newRow("new file over an old one, the disk is full") << "new"
                                                                    << "full" << true;
        QTest::newRow("quick save, the disk is full") << "quick"
                                                      << "full" << true;
        QTest::newRow("extend, a folder without write permission") << "extend"
                                                                   << "locked/x.txt" << false;
        QTest::newRow("new file, a folder without write permission") << "new"
                                                                     << "locked/x.txt" << false;
    }

    void aFailedSaveSaysSoAndLeavesTheFileAsItWas() {
        QFETCH(QString, mode);
        QFETCH(QString, target);
        QFETCH(bool, opened);
        if (target.startsWith("locked") && geteuid() == 0)
            QSKIP("root writes into a folder without write permission; run the tests as a normal user");
        QTemporaryDir place;
        QDir(place.path()).mkdir("folder");
        QDir(place.path()).mkdir("locked");
        QFile::setPermissions(place.filePath("locked"), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        const QString path = place.filePath(target);
        const QByteArray before = "two records' worth of earlier work\r\n";
        if (target == "full")
            writeBytes(path, before);

        Window w;
        // A quick save goes to the file an earlier save opened.
        if (mode == "quick")
            w.form.setDateiNamePfad(path);
        translate(w.p, menShoes);
        if (mode != "quick")
            w.responder.answerFile(DialogResult::OK, path);
        w.responder.answerMessage(DialogResult::OK);
        {
            const FileSizeLimit limit(target == "full" ? before.size() + 20 : RLIM_INFINITY);
            if (mode == "new")
                user::choose(w.p.neueDateiToolStripMenuItem);
            else if (mode == "extend")
                user::choose(w.p.dateiErweiternToolStripMenuItem);
            else
                user::click(w.p.button_Speichern);
        }
        QFile::setPermissions(place.filePath("locked"),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

        QCOMPARE(w.messageTexts(), QStringList{"Speichern nicht m\xC3\xB6glich."});
        QCOMPARE(w.responder.messages[0].icon, MessageBoxIcon::Error);
        if (target == "full") {
            QCOMPARE(bytesOf(path), before);
            QCOMPARE(QDir(place.path()).entryList(QDir::Files), QStringList{"full"});
        } else {
            QVERIFY(!QFileInfo(path).isFile());
        }
        QCOMPARE(w.form.getDateiNamePfad(), opened ? path : QString(""));
        QCOMPARE(w.p.button_Speichern.Visible(), opened);
        QVERIFY(w.form.getSpeichernWahl() != -1);
        // The program goes on: the result is still there and a new translation starts without a warning.
        QCOMPARE(w.p.textBox_gesuchteGroeße.Text(), QString("9"));
        user::click(w.p.buttonNeueBerechnung);
        QCOMPARE(w.responder.messages.size(), 1);
    }
};

QTEST_MAIN(RecordsTest)
#include "tst_records.moc"
