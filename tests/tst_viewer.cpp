#include "support/Files.h"
#include "support/Wizard.h"
#include "toolkit/Exceptions.h"
#include "toolkit/LineView.h"
#include "toolkit/Resources.h"
#include "toolkit/StreamReader.h"

#include <QFile>
#include <QFontInfo>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>

using namespace toolkit;

namespace {

// The face the viewer draws with: DejaVu Sans Mono stands in for Lucida Console, DejaVu Sans for Microsoft
// Sans Serif.
QString viewerFont(FormProbe& p) { return QFontInfo(p.textBoxDateiInhalt.widget()->font()).family(); }

bool viewerOpen(FormProbe& p) {
    return p.textBoxDateiInhalt.Visible() && p.textBoxDateiInhalt.Enabled() &&
           p.buttonDateiInhaltSchließen.Visible() && p.buttonDateiInhaltSchließen.Enabled();
}

QByteArray embedded(const QString& name) {
    return Assembly::GetExecutingAssembly()->GetManifestResourceStream(name)->bytes();
}

} // namespace

class ViewerTest : public QObject {
    Q_OBJECT

    QTemporaryDir folder;

private slots:
    void cleanup() { Assembly::replaceForTesting({}); }

    void aFileIsShownAsUtf8_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("shown");
        QTest::newRow("a record file") << QByteArray("\r\nDatum: 09.07.2017\r\n - Notiz:\t\tx\r\n")
                                       << "\nDatum: 09.07.2017\n - Notiz:\t\tx\n";
        QTest::newRow("a byte-order mark is not shown") << QByteArray("\xEF\xBB\xBF"
                                                                      "Gr\xC3\xB6\xC3\x9F"
                                                                      "e")
                                                        << QString::fromUtf8("Größe");
        QTest::newRow("an empty file") << QByteArray() << "";
        QTest::newRow("UTF-16 is read as UTF-8")
            << QByteArray("\xFF\xFEO\x00K\x00", 6)
            << QString(QChar(0xFFFD)) + QChar(0xFFFD) + "O" + QChar(0) + "K" + QChar(0);
        QTest::newRow("invalid bytes show as U+FFFD")
            << QByteArray("a\xC3(b") << QString("a") + QChar(0xFFFD) + "(b";
    }

    void aFileIsShownAsUtf8() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, shown);
        Window w;
        const QString path = folder.filePath("shown.txt");
        writeBytes(path, bytes);
        w.responder.answerFile(DialogResult::OK, path);
        user::choose(w.p.dateiÖffnenToolStripMenuItem);
        QVERIFY(w.responder.messages.isEmpty());
        QVERIFY(viewerOpen(w.p));
        QCOMPARE(w.p.textBoxDateiInhalt.Text(), shown);
        QCOMPARE(viewerFont(w.p), QString("DejaVu Sans Mono"));
        const FileDialogCall& dialog = w.responder.fileDialogs[0];
        QCOMPARE(dialog.kind, FileDialogKind::Open);
        QCOMPARE(dialog.filter, QString("(*.txt)|*.txt"));
        QCOMPARE(dialog.fileName, QString(""));
        QVERIFY(dialog.restoreDirectory);
        QCOMPARE(dialog.title, QString("Datei Öffnen"));
        user::click(w.p.buttonDateiInhaltSchließen);
        QVERIFY(!w.p.textBoxDateiInhalt.Visible() && !w.p.buttonDateiInhaltSchließen.Visible());
        QVERIFY(!w.p.textBoxDateiInhalt.Enabled() && !w.p.buttonDateiInhaltSchließen.Enabled());
        QCOMPARE(w.p.textBoxDateiInhalt.Text(), QString(""));
        QCOMPARE(viewerFont(w.p), QString("DejaVu Sans Mono"));
    }

    void longLinesAreNotWrapped() {
        Window w;
        const QString path = folder.filePath("long.txt");
        writeBytes(path, QByteArray(2000, 'x') + "\r\nend\r\n");
        w.responder.answerFile(DialogResult::OK, path);
        user::choose(w.p.dateiÖffnenToolStripMenuItem);
        auto* view = dynamic_cast<LineView*>(w.p.textBoxDateiInhalt.widget());
        QVERIFY(view);
        QVERIFY(w.p.textBoxDateiInhalt.ReadOnly());
        QCOMPARE(view->lineCount(), 3);
        // Unwrapped, the three lines fit the viewer's height, and only the long one needs scrolling.
        QCOMPARE(view->verticalScrollBar()->maximum(), 0);
        QVERIFY(view->horizontalScrollBar()->maximum() > 0);
        QTest::keyClick(view, Qt::Key_End);
        QVERIFY(view->horizontalScrollBar()->value() > 0);
        QVERIFY(view->viewport()->rect().contains(view->cursorRect()));
    }

    void theOpenDialogSpeaksTheInterfaceLanguage_data() {
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("title");
        QTest::newRow("English") << 2 << "Open file";
        QTest::newRow("Russian") << 3 << "Открыть файл";
        QTest::newRow("Spanish") << 4 << "Abrir el archivo";
        QTest::newRow("Turkish") << 5 << "Dosya aç";
        QTest::newRow("no language keeps the last title") << 0 << "Datei Öffnen";
    }

    void theOpenDialogSpeaksTheInterfaceLanguage() {
        QFETCH(int, language);
        QFETCH(QString, title);
        Window w;
        w.p.openFileDialog1.Title = "Datei Öffnen";
        w.form.setSpracheNummer(language);
        w.responder.answerFile(DialogResult::Cancel);
        user::choose(w.p.dateiÖffnenToolStripMenuItem);
        QCOMPARE(w.responder.fileDialogs[0].title, title);
    }

    void aFileThatCannotBeOpenedShowsMessageOne() {
        Window w;
        w.responder.answerFile(DialogResult::OK, folder.filePath("vanished.txt"));
        w.responder.answerMessage(DialogResult::OK);
        user::choose(w.p.dateiÖffnenToolStripMenuItem);
        QCOMPARE(w.messageTexts(), QStringList{"Öffnen der Datenbank nicht möglich!"});
        QVERIFY(!w.p.textBoxDateiInhalt.Visible());
    }

    void aFileTooLargeForMemoryShowsMessageOne() {
        Window w;
        const QString path = folder.filePath("huge.txt");
        {
            QFile huge(path);
            QVERIFY(huge.open(QIODevice::WriteOnly));
            // Sparse: it takes no room on the disk, and reading it would take more memory than there is.
            if (!huge.resize(qint64(1) << 42))
                QSKIP("the file system holds no sparse file of 4 TiB");
        }
        // The reader refuses it before reading, rather than leave the system to end the program later.
        QVERIFY_THROWS_EXCEPTION(IOException, StreamReader{path});
        w.responder.answerFile(DialogResult::OK, path);
        w.responder.answerMessage(DialogResult::OK);
        user::choose(w.p.dateiÖffnenToolStripMenuItem);
        QCOMPARE(w.messageTexts(), QStringList{"Öffnen der Datenbank nicht möglich!"});
        QVERIFY(!w.p.textBoxDateiInhalt.Visible());
    }

    void cancellingChangesOnlyTheFont() {
        Window w;
        user::choose(w.p.informationToolStripMenuItem);
        const QString information = w.p.textBoxDateiInhalt.Text();
        QCOMPARE(viewerFont(w.p), QString("DejaVu Sans"));
        w.responder.answerFile(DialogResult::Cancel);
        user::choose(w.p.dateiÖffnenToolStripMenuItem);
        QVERIFY(viewerOpen(w.p));
        QCOMPARE(w.p.textBoxDateiInhalt.Text(), information);
        QCOMPARE(viewerFont(w.p), QString("DejaVu Sans Mono"));
        QVERIFY(w.responder.messages.isEmpty());
    }

    void anotherFileReplacesTheText() {
        Window w;
        writeBytes(folder.filePath("a.txt"), "first");
        writeBytes(folder.filePath("b.txt"), "second");
        w.responder.answerFile(DialogResult::OK, folder.filePath("a.txt"));
        w.responder.answerFile(DialogResult::OK, folder.filePath("b.txt"));
        user::choose(w.p.dateiÖffnenToolStripMenuItem);
        user::choose(w.p.dateiÖffnenToolStripMenuItem);
        QCOMPARE(w.p.textBoxDateiInhalt.Text(), QString("second"));
    }

    void theInformationTextFollowsTheLanguage_data() {
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("resource");
        QTest::newRow("German") << 1 << "Information_DEU.txt";
        QTest::newRow("English") << 2 << "Information_ENG.txt";
        QTest::newRow("Russian") << 3 << "Information_ENG.txt";
        QTest::newRow("Spanish") << 4 << "Information_ENG.txt";
        QTest::newRow("Turkish") << 5 << "Information_ENG.txt";
    }

    void theInformationTextFollowsTheLanguage() {
        QFETCH(int, language);
        QFETCH(QString, resource);
        Window w;
        w.form.setSpracheNummer(language);
        user::choose(w.p.informationToolStripMenuItem);
        QVERIFY(viewerOpen(w.p));
        QCOMPARE(w.p.textBoxDateiInhalt.Text(),
                 QString::fromUtf8(embedded(resource).mid(3)).replace("\r\n", "\n"));
        QCOMPARE(w.form.getDatenbankNummer(), -1);
        QCOMPARE(w.form.getDatenbankNummerPuffer(), -1);
        QVERIFY(w.responder.messages.isEmpty());
    }

    void theInformationLeavesTheTranslationAlone() {
        Window w;
        user::click(w.p.rButtonFrau);
        user::pick(w.p.cBoxObjektwahl, 3);
        user::choose(w.p.informationToolStripMenuItem);
        QCOMPARE(w.form.getDatenbankNummer(), 2);
        QCOMPARE(w.form.getDatenbankNummerPuffer(), 2);
        QCOMPARE(w.p.cBoxObjektwahl.Items.Count(), 4);
        QCOMPARE(w.p.cBoxBekannteMasseinheit.Items.Count(), 6);
        user::click(w.p.buttonDateiInhaltSchließen);
        user::pick(w.p.cBoxBekannteMasseinheit, 1);
        QCOMPARE(w.p.cBoxBekannteGroesse.Items.Count(), 12);
    }

    void aFailedInformationTextGivesTheDatabaseBack() {
        Assembly::replaceForTesting({{"Information_DEU.txt", std::nullopt}});
        Window w;
        user::click(w.p.rButtonMann);
        w.responder.answerMessage(DialogResult::OK);
        user::choose(w.p.informationToolStripMenuItem);
        QCOMPARE(w.messageTexts(), QStringList{"Öffnen der Datenbank nicht möglich!"});
        QCOMPARE(w.form.getDatenbankNummer(), 1);
        QVERIFY(!w.p.textBoxDateiInhalt.Visible());
        user::pick(w.p.cBoxObjektwahl, 4);
        QCOMPARE(w.p.cBoxBekannteMasseinheit.Items.Count(), 6);
    }

    void aResetClosesTheViewer() {
        Window w;
        user::choose(w.p.informationToolStripMenuItem);
        user::click(w.p.buttonNeueBerechnung);
        QVERIFY(!w.p.textBoxDateiInhalt.Visible());
        QCOMPARE(w.p.textBoxDateiInhalt.Text(), QString(""));
    }

    void theInformationTextsKeepTheirFrame_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("lines");
        QTest::addColumn<QList<int>>("rules");
        QTest::newRow("German") << "Information_DEU.txt" << 66 << QList<int>{7, 11, 47, 60};
        QTest::newRow("English") << "Information_ENG.txt" << 64 << QList<int>{7, 11, 47, 58};
    }

    void theInformationTextsKeepTheirFrame() {
        QFETCH(QString, name);
        QFETCH(int, lines);
        QFETCH(QList<int>, rules);
        const QByteArray bytes = embedded(name);
        QVERIFY(bytes.startsWith("\xEF\xBB\xBF"));
        QVERIFY(bytes.endsWith("\r\n"));
        QCOMPARE(int(bytes.count("\r\n")), lines);
        QCOMPARE(int(bytes.count('\n')), lines);
        const QStringList text = QString::fromUtf8(bytes.mid(3)).split("\r\n");
        QCOMPARE(text[0], QString(96, QChar(0x00B0)));
        QCOMPARE(text[5], QString(96, QChar(0x00B0)));
        QCOMPARE(text[1], QString("\t\t           M E N S U R I O "));
        QCOMPARE(text[3], QString("\t\t\t       V1.5 (09.2017)"));
        for (int rule : rules)
            QCOMPARE(text[rule - 1], QString(128, u'-'));
        QVERIFY(!bytes.contains('@'));
    }
};

QTEST_MAIN(ViewerTest)
#include "tst_viewer.moc"
