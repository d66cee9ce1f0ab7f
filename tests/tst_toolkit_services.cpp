#include "support/Files.h"
#include "toolkit/base/DateTime.h"
#include "toolkit/base/Exceptions.h"
#include "toolkit/controls/StoredPicture.h"
#include "toolkit/io/File.h"
#include "toolkit/io/Resources.h"
#include "toolkit/io/StreamReader.h"
#include "toolkit/io/StreamWriter.h"
#include "toolkit/io/UserFile.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

using namespace toolkit;

namespace {

// Reads with the loop a caller would use: Peek returns -1 at the end, so an empty line does not
// stop it.
QStringList readLines(const QByteArray& bytes) {
    StreamReader reader(std::make_unique<Stream>(bytes));
    QStringList lines;
    while (reader.Peek() > -1)
        lines << reader.ReadLine();
    // Past the end ReadLine must return a null string, which is distinct from the empty string of
    // a blank line. Since QString's == treats the two as equal, null is tested here, and a failure
    // adds a marker line that makes the comparison fail.
    if (!reader.ReadLine().isNull())
        lines << "<a line after the end>";
    return lines;
}

} // namespace

class ToolkitServicesTest : public QObject {
    Q_OBJECT

private slots:
    void theReaderDecodesUtf8Only_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("byte-order mark skipped, marker first")
            << QByteArray("\xEF\xBB\xBF*1*\r\nA\r\n") << QStringList {"*1*", "A"};
        QTest::newRow("CR LF, LF and CR all end a line")
            << QByteArray("a\r\nb\nc\rd\r\n") << QStringList {"a", "b", "c", "d"};
        QTest::newRow("empty lines are lines")
            << QByteArray("\r\n\r\nx\n\n") << QStringList {"", "", "x", ""};
        QTest::newRow("last line without line end") << QByteArray("a\r\nlast") << QStringList {"a", "last"};
        QTest::newRow("CR CR LF is two line ends") << QByteArray("a\r\r\nb") << QStringList {"a", "", "b"};
        QTest::newRow("invalid bytes read as U+FFFD") << QByteArray("a\xFF"
                                                                    "b\r\n")
                                                      << QStringList {QString("a") + QChar(0xFFFD) + "b"};
        QTest::newRow("a UTF-16 mark is not recognised")
            << QByteArray("\xFF\xFEx\x00", 4)
            << QStringList {QString(QChar(0xFFFD)) + QChar(0xFFFD) + "x" + QChar(0)};
        QTest::newRow("only the first byte-order mark is skipped")
            << QByteArray("\xEF\xBB\xBF\xEF\xBB\xBFz") << QStringList {QString(QChar(0xFEFF)) + "z"};
        QTest::newRow("Cyrillic and a Latin look-alike")
            << QByteArray("O\xD0\xB1\xD1\x83\xD0\xB2\xD1\x8C") << QStringList {QString::fromUtf8("Oбувь")};
        QTest::newRow("nothing") << QByteArray() << QStringList {};
    }

    void theReaderDecodesUtf8Only() {
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, lines);
        QCOMPARE(readLines(bytes), lines);
    }

    void peekReadToEndAndClose() {
        StreamReader reader(std::make_unique<Stream>(QByteArray("\xEF\xBB\xBFxy\r\nz")));
        // Peek looks past the byte-order mark and consumes nothing: ReadLine still returns "xy"
        // with its first letter.
        QCOMPARE(reader.Peek(), int('x'));
        QCOMPARE(reader.ReadLine(), QString("xy"));
        QCOMPARE(reader.ReadToEnd(), QString("z"));
        // The end of the text and a closed reader are different states: at the end Peek gives -1
        // and ReadLine null, while after Close ReadLine throws.
        QCOMPARE(reader.Peek(), -1);
        QVERIFY(reader.ReadLine().isNull());
        reader.Close();
        QVERIFY_THROWS_EXCEPTION(ObjectDisposedException, reader.ReadLine());
    }

    void aReaderOverNothingOrAMissingFileFails() {
        QTemporaryDir folder;
        QVERIFY_THROWS_EXCEPTION(ArgumentNullException, StreamReader(std::unique_ptr<Stream>()));
        QVERIFY_THROWS_EXCEPTION(IOException, UserFile(folder.filePath("missing.txt")));
        QVERIFY_THROWS_EXCEPTION(IOException, UserFile(folder.path()));
        QVERIFY_THROWS_EXCEPTION(ArgumentException, UserFile(QString("")));
    }

    void embeddedTextsAreFoundByTheirExactName_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("found");
        QTest::newRow("men") << "Mann_Daten.txt" << true;
        QTest::newRow("women") << "Frau_Daten.txt" << true;
        QTest::newRow("children") << "Kind_Daten.txt" << true;
        QTest::newRow("other case") << "mann_daten.txt" << false;
        QTest::newRow("empty name") << "" << false;
        QTest::newRow("unknown") << "Hund_Daten.txt" << false;
        QTest::newRow("a path out of the set") << "../manifest/Mann_Daten.txt" << false;
        QTest::newRow("a prefixed name") << "Mensurio.Mann_Daten.txt" << false;
    }

    void embeddedTextsAreFoundByTheirExactName() {
        QFETCH(QString, name);
        QFETCH(bool, found);
        const auto stream = Assembly::GetExecutingAssembly()->GetManifestResourceStream(name);
        QCOMPARE(stream != nullptr, found);
        // Embedded texts keep their byte-order mark, which the reader skips. The check runs only
        // for found names because the stream is null otherwise.
        if (found)
            QVERIFY(stream->bytes().startsWith("\xEF\xBB\xBF"));
    }

    void fileExistsNeverFails_data() {
        QTest::addColumn<QString>("relative");
        QTest::addColumn<bool>("exists");
        QTest::newRow("a file") << "a.txt" << true;
        QTest::newRow("a folder") << "sub" << false;
        QTest::newRow("missing") << "b.txt" << false;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("malformed") << QString("a") + QChar(0) + "b" << false;
    }

    void fileExistsNeverFails() {
        QFETCH(QString, relative);
        QFETCH(bool, exists);
        QTemporaryDir folder;
        QDir(folder.path()).mkdir("sub");
        QVERIFY(QFile(folder.filePath("a.txt")).open(QIODevice::WriteOnly));
        const QString path =
            relative.isEmpty() || relative.contains(QChar(0)) ? relative : folder.filePath(relative);
        QCOMPARE(File::Exists(path), exists);
    }

    void getFullPathResolvesAgainstTheWorkingDirectory() {
        // "x/.." cancels out, leaving records.txt in the working directory.
        QCOMPARE(Path::GetFullPath("x/../records.txt"), QDir::current().filePath("records.txt"));
#ifdef Q_OS_WIN
        QCOMPARE(Path::GetFullPath("C:\\tmp\\\\a.txt"), QString("C:/tmp/a.txt"));
#else
        QCOMPARE(Path::GetFullPath("/tmp//a.txt"), QString("/tmp/a.txt"));
#endif
        QVERIFY_THROWS_EXCEPTION(ArgumentException, Path::GetFullPath(""));
    }

    void aWriterCreatesOrEmptiesAndWritesUtf8WithCrLf() {
        QTemporaryDir folder;
        const QString path = folder.filePath("out.txt");
        // The file starts with longer content, so any remainder that was not cut off would show
        // after the new text.
        writeBytes(path, "old content that must go");
        StreamWriter writer(path, false);
        writer.WriteLine("Größe");
        writer.Write("ohne Zeilenende");
        writer.Close();
        // No byte-order mark comes first, ö and ß take two bytes each, and only WriteLine adds CR
        // LF. The literal is split so that the "e" is not read as part of the hex escape.
        QCOMPARE(bytesOf(path), QByteArray("Gr\xC3\xB6\xC3\x9F"
                                           "e\r\nohne Zeilenende"));
    }

    void appendingKeepsEveryByteAndAddsNoMark() {
        QTemporaryDir folder;
        const QString path = folder.filePath("log.txt");
        writeBytes(path, "\xEF\xBB\xBFno line end");
        auto writer = File::AppendText(path);
        // The existing text has no line end, so this empty WriteLine only supplies the missing CR
        // LF; "next" then starts on a line of its own.
        writer->WriteLine("");
        writer->WriteLine("next");
        writer->Close();
        QCOMPARE(bytesOf(path), QByteArray("\xEF\xBB\xBFno line end\r\nnext\r\n"));
        // Appending to a file that does not exist creates it, again without a mark.
        auto created = File::AppendText(folder.filePath("new.txt"));
        created->WriteLine("x");
        created->Close();
        QCOMPARE(bytesOf(folder.filePath("new.txt")), QByteArray("x\r\n"));
    }

    void aWriterThatIsNeverClosedLeavesTheFileAsItWas() {
        QTemporaryDir folder;
        const QString path = folder.filePath("log.txt");
        writeBytes(path, "kept\r\n");
        {
            // The inner block destroys the writer without Close. The text must then be dropped, so
            // Close is what commits a write and a half-finished record cannot reach the file.
            auto writer = File::AppendText(path);
            writer->WriteLine("half a record");
        }
        QCOMPARE(bytesOf(path), QByteArray("kept\r\n"));
    }

    void openingForWritingFails_data() {
        QTest::addColumn<QString>("relative");
        QTest::newRow("a folder") << "sub";
        // The parent folder is absent and is not created on the way; opening fails instead.
        QTest::newRow("a missing folder") << "missing/out.txt";
    }

    void openingForWritingFails() {
        QFETCH(QString, relative);
        QTemporaryDir folder;
        QDir(folder.path()).mkdir("sub");
        QVERIFY_THROWS_EXCEPTION(IOException, StreamWriter(folder.filePath(relative), false));
        QVERIFY_THROWS_EXCEPTION(IOException, File::AppendText(folder.filePath(relative)));
        QVERIFY_THROWS_EXCEPTION(ArgumentException, StreamWriter(QString(""), false));
    }

    void aReadyMadePictureReadsBackOrNotAtAll_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("reads");
        // This format stores colour and alpha unmultiplied, so the translucent colour can be
        // compared exactly after the round trip.
        QImage copy(3, 2, QImage::Format_ARGB32);
        copy.fill(QColor(10, 20, 30, 40));
        // The stored size, 30 by 20, deliberately differs from the 3 by 2 copy, so mixing up the
        // two would be noticed.
        const QByteArray written = writeReadyPicture({QSize(30, 20), {copy}});
        QTest::newRow("as written") << written << true;
        QTest::newRow("cut short inside the copy") << written.chopped(4) << false;
        QTest::newRow("a PNG file") << QByteArray("\x89PNG\r\n\x1a\n", 8) << false;
        QTest::newRow("nothing") << QByteArray() << false;
    }

    void aReadyMadePictureReadsBackOrNotAtAll() {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, reads);
        const auto made = readReadyPicture(bytes);
        QCOMPARE(made.has_value(), reads);
        if (made) {
            QCOMPARE(made->storedSize, QSize(30, 20));
            QCOMPARE(made->copies.size(), 1);
            // Column 2, row 1 is the last pixel of the 3 by 2 copy, so this also shows that the
            // data was read to its end.
            QCOMPARE(made->copies[0].pixelColor(2, 1), QColor(10, 20, 30, 40));
        }
    }

    void datesFollowThePatternOrTheUsersCulture_data() {
        QTest::addColumn<QByteArray>("culture");
        // The bytes a record's second line carries: plain ASCII blanks under every Qt's culture data.
        QTest::addColumn<QByteArray>("general");
        QTest::newRow("German") << QByteArray("de_DE.UTF-8") << QByteArray("09.07.2017 14:05:33");
        QTest::newRow("US English") << QByteArray("en_US.UTF-8") << QByteArray("7/9/2017 2:05:33 PM");
        QTest::newRow("British English") << QByteArray("en_GB.UTF-8") << QByteArray("09/07/2017 14:05:33");
        QTest::newRow("Russian") << QByteArray("ru_RU.UTF-8") << QByteArray("09.07.2017 14:05:33");
        QTest::newRow("Spanish") << QByteArray("es_ES.UTF-8") << QByteArray("9/7/2017 14:05:33");
        QTest::newRow("Turkish") << QByteArray("tr_TR.UTF-8") << QByteArray("9.07.2017 14:05:33");
        QTest::newRow("invariant") << QByteArray("C") << QByteArray("07/09/2017 14:05:33");
    }

    void datesFollowThePatternOrTheUsersCulture() {
        QFETCH(QByteArray, culture);
        QFETCH(QByteArray, general);
        const QByteArray saved = qgetenv("LC_ALL");
        qputenv("LC_ALL", culture);
        DateTime::setNowForTesting(QDateTime(QDate(2017, 7, 9), QTime(14, 5, 33)));
        const DateTime now = DateTime::Now();
        QCOMPARE(now.ToString().toUtf8(), general);
        QCOMPARE(now.Date().ToString("dd.MM.yyyy"), QString("09.07.2017"));
        QCOMPARE(now.Date().ToString("HH:mm"), QString("00:00"));
        DateTime::setNowForTesting(std::nullopt);
        qputenv("LC_ALL", saved);
    }
};

// Creates only a QCoreApplication, so the suite runs without a display; QImage and the file
// classes need no more than that.
QTEST_GUILESS_MAIN(ToolkitServicesTest)
#include "tst_toolkit_services.moc"
