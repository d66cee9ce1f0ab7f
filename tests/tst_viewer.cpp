#include "support/Files.h"
#include "support/Resident.h"
#include "support/Wizard.h"
#include "toolkit/base/Drawing.h"
#include "toolkit/base/Exceptions.h"
#include "toolkit/io/Resources.h"
#include "toolkit/io/StreamReader.h"
#include "toolkit/io/UserFile.h"

#include <QAbstractScrollArea>
#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QProgressBar>
#include <QScopeGuard>
#include <QFile>
#include <QFileInfo>
#include <QFontInfo>
#include <QImage>
#include <QPaintEvent>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstring>

#ifdef Q_OS_WIN
#include "support/NamedPipe.h"

#include <QCoreApplication>

#include <windows.h>
#else
#include <fcntl.h>
#include <malloc.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#endif

using namespace toolkit;

namespace {

// The face the viewer draws with: DejaVu Sans Mono stands in for Lucida Console, DejaVu Sans for Microsoft
// Sans Serif.
QString viewerFont(FormProbe& p) { return QFontInfo(p.textBoxDateiInhalt.widget()->font()).family(); }

// The viewer as the user meets it: a scrolled area, read by a screen reader through its text.
QAbstractScrollArea* viewerArea(FormProbe& p) {
    return qobject_cast<QAbstractScrollArea*>(p.textBoxDateiInhalt.widget());
}

QAccessibleTextInterface* screenReader(FormProbe& p) {
    return QAccessible::queryAccessibleInterface(p.textBoxDateiInhalt.widget())->textInterface();
}

qsizetype viewerLines(FormProbe& p) { return p.textBoxDateiInhalt.Text().count(u'\n') + 1; }

// The text box and its close button belong together, so the viewer counts as open only when both
// are visible and enabled.
bool viewerOpen(FormProbe& p) {
    return p.textBoxDateiInhalt.Visible() && p.textBoxDateiInhalt.Enabled() &&
           p.buttonDateiInhaltSchließen.Visible() && p.buttonDateiInhaltSchließen.Enabled();
}

// Returns the raw bytes, with the byte-order mark and the CRLF line ends still in place; callers
// strip or convert them as needed.
QByteArray embedded(const QString& name) {
    return Assembly::GetExecutingAssembly()->GetManifestResourceStream(name)->bytes();
}

// What the user is left with after choosing a file to open.
enum class Outcome {
    Shown,     // the viewer shows the file's text
    AsItWas,   // message 1; the file did not open, and the viewer shows what it showed before
    OpenEmpty, // message 1; the file opened and failed while read: the viewer is open and empty
};

// Checks that the memory resident before is about all that is resident soon after; a runaway or a text
// kept after it was closed shows as hundreds of MiB. A large text is let go of on a thread of its own.
// The address sanitizer keeps what is freed in quarantine, so under it the resident size tells nothing.
void verifyMemoryGivenBack(qint64 residentBefore, const char* after) {
#if !defined(__SANITIZE_ADDRESS__)
    const bool givenBack = QTest::qWaitFor(
        [residentBefore] {
            return residentBytes() - residentBefore < qint64(100) << 20;
        },
        5000);
    QVERIFY2(
        givenBack,
        qPrintable(
            QString("%1 MiB more resident %2").arg((residentBytes() - residentBefore) >> 20).arg(after)));
#else
    Q_UNUSED(residentBefore);
    Q_UNUSED(after);
#endif
}

#ifndef Q_OS_WIN
// The bytes the program has allocated and not freed, whether it touched them or not.
qint64 allocatedBytes() {
    const struct mallinfo2 counts = mallinfo2();
    return qint64(counts.uordblks + counts.hblkhd);
}
#endif

// Writes count copies of piece, a few MiB at a time, so that the test holds no copy of a large file.
void writeRepeated(const QString& path, const QByteArray& piece, qint64 count) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    const qint64 perBlock = std::max<qint64>(1, (4 << 20) / piece.size());
    const QByteArray block = piece.repeated(perBlock);
    for (qint64 written = 0; written < count; written += perBlock) {
        const QByteArray part = count - written >= perBlock ? block : piece.repeated(count - written);
        QCOMPARE(file.write(part), part.size());
    }
}

#ifdef Q_OS_WIN
QString pipePath() {
    return QString(R"(\\.\pipe\mensurio-viewer-%1)").arg(QCoreApplication::applicationPid());
}
#else
// A socket in the file system, as a server leaves it; nobody listens.
bool makeSocket(const QString& path) {
    const QByteArray name = QFile::encodeName(path);
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    if (size_t(name.size()) >= sizeof address.sun_path)
        return false;
    std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
    const int descriptor = socket(AF_UNIX, SOCK_STREAM, 0);
    const bool bound =
        descriptor >= 0 && bind(descriptor, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    if (descriptor >= 0)
        close(descriptor);
    return bound;
}

// Why this user cannot mount the stalling file system here and unmount it again, or nothing. FUSE opens
// /dev/fuse as the user, which a container may keep to root; a user's FUSE mount is unmounted through
// fusermount3, which looks for it in /etc/mtab, and a minimal root has none.
QString whyNoFuse() {
    const int device = open("/dev/fuse", O_RDWR | O_CLOEXEC);
    if (device < 0) {
        return QString("this user cannot open /dev/fuse (%1), as in a container; CI, as root, can")
            .arg(QString::fromLocal8Bit(std::strerror(errno)));
    }
    close(device);
    if (geteuid() != 0 && access("/etc/mtab", R_OK) != 0)
        return "fusermount3 unmounts a user's FUSE mount only through /etc/mtab, which this machine lacks; "
               "CI, as root, unmounts it itself";
    return {};
}

// Whether something is mounted on the folder, as the kernel lists this process's mounts.
bool mountedOn(const QString& folder) {
    QFile mounts("/proc/self/mountinfo");
    if (!mounts.open(QIODevice::ReadOnly))
        return true;
    const QByteArray target = QFile::encodeName(QFileInfo(folder).canonicalFilePath());
    for (const QByteArray& line : mounts.readAll().split('\n')) {
        const QList<QByteArray> fields = line.split(' ');
        if (fields.size() > 4 && fields[4] == target)
            return true;
    }
    return false;
}
#endif

// Makes the file that a row names by a plain name in folder; a row with a full path names the system's.
QString makeSource(const QTemporaryDir& folder, const QString& source) {
    if (QDir::isAbsolutePath(source))
        return source;
    const QString path = folder.filePath(source);
#ifdef Q_OS_WIN
    // Gives the name only; the test creates the pipe itself and holds it while the viewer is
    // tried.
    if (source == "pipe")
        return pipePath();
#else
    // An empty string reports that the fixture could not be made, and the test checks for it
    // before going on. The same holds for the socket and the folder below.
    if (source == "fifo")
        return mkfifo(QFile::encodeName(path).constData(), 0600) == 0 ? path : QString();
    if (source == "socket")
        return makeSocket(path) ? path : QString();
#endif
    if (source == "folder")
        return QDir().mkdir(path) ? path : QString();
    // One line without any line end: the extreme case for width.
    if (source == "line.txt")
        writeRepeated(path, "x", 200'000'000);
    // Nothing but line ends: the extreme case for the number of lines.
    if (source == "line-ends.txt")
        writeRepeated(path, "\n", 20'000'000);
    // A name without a case of its own, such as vanished.txt, gets a path at which nothing was
    // created.
    return path;
}

} // namespace

class ViewerTest : public QObject {
    Q_OBJECT

    QTemporaryDir folder;

private slots:
    // Undoes the replaced information text even when the test that set it stopped at a failed
    // check.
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
        // The first 64 KiB are read on the window's thread where the system has them at hand, the rest on
        // the reading thread, which goes on where the first read stopped.
        QTest::newRow("the first read's 64 KiB exactly") << QByteArray(65536, 'a') << QString(65536, 'a');
        QTest::newRow("a CR LF across the first read's end")
            << QByteArray(65535, 'a') + "\r\nb" << QString(65535, 'a') + "\nb";
        QTest::newRow("a character across the first read's end")
            << QByteArray(65535, 'a') + "\xC3\xB6z" << QString(65535, 'a') + QString::fromUtf8("\xC3\xB6z");
    }

    void aFileIsShownAsUtf8() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, shown);
        Window w;
        const QString path = folder.filePath("shown.txt");
        writeBytes(path, bytes);
        w.responder.answerFile(DialogResult::OK, path);
        user::choose(w.p.dateiÖffnenToolStripMenuItem);
        QVERIFY(w.readWhole());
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
        QVERIFY(w.readWhole());
        QAbstractScrollArea* view = viewerArea(w.p);
        QVERIFY(view);
        QVERIFY(w.p.textBoxDateiInhalt.ReadOnly());
        QCOMPARE(viewerLines(w.p), 3);
        // Unwrapped, the three lines fit the viewer's height, and only the long one needs scrolling.
        QCOMPARE(view->verticalScrollBar()->maximum(), 0);
        QVERIFY(view->horizontalScrollBar()->maximum() > 0);
        QTest::keyClick(view, Qt::Key_End);
        QVERIFY(view->horizontalScrollBar()->value() > 0);
        QAccessibleTextInterface* reader = screenReader(w.p);
        const QRect caret = reader->characterRect(reader->cursorPosition());
        QVERIFY(QRect(view->viewport()->mapToGlobal(QPoint()), view->viewport()->size())
                    .contains(caret.topLeft()));
    }

    void theOpenDialogSpeaksTheInterfaceLanguage_data() {
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("title");
        QTest::newRow("English") << 2 << "Open file";
        QTest::newRow("Russian") << 3 << "Открыть файл";
        QTest::newRow("Spanish") << 4 << "Abrir el archivo";
        QTest::newRow("Turkish") << 5 << "Dosya aç";
        // 0 matches none of the languages, so the title set before the command has to survive.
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
        QVERIFY(w.readWhole());
        QCOMPARE(w.responder.fileDialogs[0].title, title);
    }

    // Lines and characters are compared only for the outcome Shown, so the other rows carry 0. A
    // value of -1 marks text that differs from run to run and is checked by its content.
    void noFileHangsFreezesOrExhaustsTheViewer_data() {
        QTest::addColumn<QString>("source");
        QTest::addColumn<Outcome>("outcome");
        QTest::addColumn<qint64>("lines");
        QTest::addColumn<qint64>("characters");
#ifdef Q_OS_WIN
        // Opening a pipe would connect to its server, and a device would be acted on.
        QTest::newRow("a named pipe that waits") << "pipe" << Outcome::AsItWas << qint64(0) << qint64(0);
        QTest::newRow("NUL") << "NUL" << Outcome::AsItWas << qint64(0) << qint64(0);
        QTest::newRow("nul.txt, a reserved name with an extension")
            << "nul.txt" << Outcome::AsItWas << qint64(0) << qint64(0);
        QTest::newRow("CON") << "CON" << Outcome::AsItWas << qint64(0) << qint64(0);
        QTest::newRow("COM1") << "COM1" << Outcome::AsItWas << qint64(0) << qint64(0);
        QTest::newRow(R"(\\.\C:, a drive)") << R"(\\.\C:)" << Outcome::AsItWas << qint64(0) << qint64(0);
        QTest::newRow("a folder") << "folder" << Outcome::AsItWas << qint64(0) << qint64(0);
        QTest::newRow("a vanished file") << "vanished.txt" << Outcome::AsItWas << qint64(0) << qint64(0);
#else
        // A FIFO would keep open() waiting for a writer; the devices never end.
        QTest::newRow("a FIFO") << "fifo" << Outcome::AsItWas << qint64(0) << qint64(0);
        QTest::newRow("a socket") << "socket" << Outcome::AsItWas << qint64(0) << qint64(0);
        QTest::newRow("/dev/zero") << "/dev/zero" << Outcome::AsItWas << qint64(0) << qint64(0);
        QTest::newRow("/dev/urandom") << "/dev/urandom" << Outcome::AsItWas << qint64(0) << qint64(0);
        QTest::newRow("a folder") << "folder" << Outcome::AsItWas << qint64(0) << qint64(0);
        QTest::newRow("a vanished file") << "vanished.txt" << Outcome::AsItWas << qint64(0) << qint64(0);
        // Plain files that report a size of 0: a short text made as it is read, and a nearly endless one.
        QTest::newRow("/proc/self/maps, no size reported")
            << "/proc/self/maps" << Outcome::Shown << qint64(-1) << qint64(-1);
        QTest::newRow("/proc/self/pagemap, no size and no end")
            << "/proc/self/pagemap" << Outcome::OpenEmpty << qint64(0) << qint64(0);
        // A plain file that opens and fails with EIO when read: its first bytes are no mapped memory.
        QTest::newRow("/proc/self/mem, a read error")
            << "/proc/self/mem" << Outcome::OpenEmpty << qint64(0) << qint64(0);
#endif
        // Text without a line end still counts as one line.
        QTest::newRow("a 200 MB line") << "line.txt" << Outcome::Shown << qint64(1) << qint64(200'000'000);
        // One line more than there are line ends, because the empty text after the last one is a
        // line too.
        QTest::newRow("20 M line ends")
            << "line-ends.txt" << Outcome::Shown << qint64(20'000'001) << qint64(20'000'000);
    }

    void noFileHangsFreezesOrExhaustsTheViewer() {
        QFETCH(QString, source);
        QFETCH(Outcome, outcome);
        QFETCH(qint64, lines);
        QFETCH(qint64, characters);
        QTemporaryDir fixtures;
        const QString path = makeSource(fixtures, source);
        QVERIFY(!path.isEmpty());
#ifdef Q_OS_WIN
        const NamedPipe pipe(source == "pipe" ? path : QString("-"));
        QVERIFY(source != "pipe" || pipe.made());
#endif
        Window w;
        const QString before = folder.filePath("before.txt");
        writeBytes(before, "shown before");
        w.responder.answerFile(DialogResult::OK, before);
        user::choose(w.p.dateiÖffnenToolStripMenuItem);
        QVERIFY(w.readWhole());
        const qint64 residentBefore = residentBytes();

        w.responder.answerFile(DialogResult::OK, path);
        if (outcome != Outcome::Shown)
            w.responder.answerMessage(DialogResult::OK);
#ifndef Q_OS_WIN
        // A hang is the fault looked for here: the alarm ends the suite rather than leave it waiting. Qt
        // Test's own watchdog does on Windows.
        alarm(120);
#endif
        QElapsedTimer clock;
        clock.start();
        user::choose(w.p.dateiÖffnenToolStripMenuItem);
        QVERIFY(w.readWhole());
        const qint64 took = clock.elapsed();
#ifdef Q_OS_WIN
        QVERIFY2(!pipe.connected(), "the viewer opened the pipe");
#else
        alarm(0);
#endif

        QVERIFY2(took < 20'000, qPrintable(QString("the open command took %1 ms").arg(took)));
        QVERIFY(viewerOpen(w.p));
        switch (outcome) {
        case Outcome::Shown:
            QVERIFY(w.responder.messages.isEmpty());
            if (lines >= 0) {
                QCOMPARE(viewerLines(w.p), lines);
                QCOMPARE(w.p.textBoxDateiInhalt.Text().size(), characters);
            } else {
                QVERIFY(viewerLines(w.p) > 1);
                QVERIFY(w.p.textBoxDateiInhalt.Text().contains("[stack]"));
            }
            break;
        case Outcome::AsItWas:
            QCOMPARE(w.messageTexts(), QStringList {"Öffnen der Datenbank nicht möglich!"});
            QCOMPARE(w.p.textBoxDateiInhalt.Text(), QString("shown before"));
            break;
        case Outcome::OpenEmpty:
            QCOMPARE(w.messageTexts(), QStringList {"Öffnen der Datenbank nicht möglich!"});
            QCOMPARE(w.p.textBoxDateiInhalt.Text(), QString(""));
            break;
        }

        user::click(w.p.buttonDateiInhaltSchließen);
        verifyMemoryGivenBack(residentBefore, "after closing the viewer");
    }

    void aResetGivesTheViewersMemoryBack() {
        QTemporaryDir fixtures;
        const QString path = makeSource(fixtures, "line-ends.txt");
        Window w;
        const qint64 residentBefore = residentBytes();
        w.responder.answerFile(DialogResult::OK, path);
        user::choose(w.p.dateiÖffnenToolStripMenuItem);
        QVERIFY(w.readWhole());
        QVERIFY(viewerOpen(w.p));
        user::click(w.p.buttonNeueBerechnung);
        QVERIFY(!w.p.textBoxDateiInhalt.Visible());
        verifyMemoryGivenBack(residentBefore, "after the reset");
    }

    // A log that is written to while the viewer opens it shows what it held when it was opened; a file cut
    // short meanwhile shows what is left of it.
    void aFileThatChangesShowsWhatItHeldWhenOpened_data() {
        QTest::addColumn<qint64>("cutTo");
        QTest::addColumn<qsizetype>("lines");
        QTest::newRow("a log that grows") << qint64(-1) << qsizetype(100'000);
        QTest::newRow("a file cut to half") << qint64(350'000) << qsizetype(50'000);
    }

    void aFileThatChangesShowsWhatItHeldWhenOpened() {
        QFETCH(qint64, cutTo);
        QFETCH(qsizetype, lines);
        const QString path = folder.filePath("growing.txt");
        writeBytes(path, QByteArray("Zeile\r\n").repeated(100'000));
        UserFile file(path);
        {
            QFile log(path);
            if (cutTo >= 0) {
                QVERIFY(log.resize(cutTo));
            } else {
                QVERIFY(log.open(QIODevice::Append));
                QCOMPARE(log.write(QByteArray("later\r\n").repeated(100'000)), 700'000);
            }
        }
        Window w;
        bool failed = false;
        w.p.textBoxDateiInhalt.read(std::move(file), [&failed] {
            failed = true;
        });
        QVERIFY(w.readWhole());
        QVERIFY(!failed);
        QCOMPARE(w.p.textBoxDateiInhalt.Text(), QString("Zeile\n").repeated(lines));
    }

    // A file system whose reads stall for half a minute: the open command comes back at once with the first
    // screen, the rest goes on in the background with its progress shown, a screen reader's questions are
    // answered meanwhile, and closing the viewer, by its button or by Escape, cancels the read at once.
    void aStallingFileSystemNeverHoldsTheWindow_data() {
        QTest::addColumn<QString>("reads");
        QTest::addColumn<bool>("byEscape");
        QTest::addColumn<int>("reopened");
        QTest::newRow("closed by the button") << "30" << false << 0;
        QTest::newRow("closed by Escape") << "30" << true << 0;
        // Each read stays stuck in the file system; what it holds of the program's memory is its own
        // small buffer, never the room for the file.
        QTest::newRow("opened again and again while the reads stall") << "30" << true << 4;
        // A read that fails after the first screen ends as one that fails at once: message 1, and the
        // viewer open and empty.
        QTest::newRow("a read that fails after the first screen") << "fail" << false << 0;
    }

    void aStallingFileSystemNeverHoldsTheWindow() {
        QFETCH(QString, reads);
        QFETCH(bool, byEscape);
        QFETCH(int, reopened);
        const QString stallingFs = qEnvironmentVariable("MENSURIO_STALLING_FS");
        if (stallingFs.isEmpty())
            QSKIP("needs FUSE; the suite's stalling-fs entry runs this");
#ifndef Q_OS_WIN
        if (const QString why = whyNoFuse(); !why.isEmpty())
            QSKIP(qPrintable(why));
#endif
        QTemporaryDir mount;
        QProcess fileSystem;
        fileSystem.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        bool mounted = false;
        // The file system unmounts itself and ends once its input ends, as it does when this suite ends in
        // any way; the row's window has gone by then.
        const auto end = qScopeGuard([&] {
            fileSystem.closeWriteChannel();
            const bool ended = fileSystem.waitForFinished(60'000);
            if (!ended) {
                fileSystem.kill();
                fileSystem.waitForFinished();
            }
            if (!mounted)
                return;
            QVERIFY2(ended, "the stalling file system did not end within 60 s of its input");
            QVERIFY2(fileSystem.exitStatus() == QProcess::NormalExit && fileSystem.exitCode() == 0,
                     "the stalling file system failed to unmount");
#ifndef Q_OS_WIN
            QVERIFY2(!mountedOn(mount.path()), "the stalling file system is still mounted");
#endif
        });
        fileSystem.start(stallingFs, {mount.path(), "8000000", reads});
        QVERIFY(fileSystem.waitForReadyRead(60'000));
        QCOMPARE(fileSystem.readLine().trimmed(), QByteArray("mounted"));
        mounted = true;

        Window w;
        QWidget* view = w.p.textBoxDateiInhalt.widget();
        w.responder.answerFile(DialogResult::OK, mount.filePath("stalling.txt"));
        if (reads == "fail") {
            w.responder.answerMessage(DialogResult::OK);
            user::choose(w.p.dateiÖffnenToolStripMenuItem);
            QVERIFY(w.readWhole());
            QCOMPARE(w.messageTexts(), QStringList {"Öffnen der Datenbank nicht möglich!"});
            QVERIFY(viewerOpen(w.p));
            QCOMPARE(w.p.textBoxDateiInhalt.Text(), QString(""));
            return;
        }
        QElapsedTimer clock;
        clock.start();
        user::choose(w.p.dateiÖffnenToolStripMenuItem);
        QVERIFY(QTest::qWaitFor(
            [&w] {
                return viewerLines(w.p) > 100;
            },
            10'000));
        QVERIFY2(clock.elapsed() < 20'000, "the open command waited for the stalled read");
        QVERIFY(w.p.textBoxDateiInhalt.reading());
        QVERIFY(viewerOpen(w.p));
        QVERIFY(w.responder.messages.isEmpty());
        QVERIFY(w.p.textBoxDateiInhalt.Text().startsWith("0000000000 Mensurio Zeile.....\n"));
        QVERIFY(QTest::qWaitFor([view] {
            auto* shown = view->findChild<QProgressBar*>();
            return shown && shown->isVisible();
        }));
        auto* progress = view->findChild<QProgressBar*>();
        QVERIFY(progress->value() > 0 && progress->value() < progress->maximum());
        // A screen reader hears what the bar is, in the interface language, and that the text is busy.
        QCOMPARE(QAccessible::queryAccessibleInterface(progress)->text(QAccessible::Name),
                 QString("Datei wird gelesen"));
        QVERIFY(QAccessible::queryAccessibleInterface(view)->state().busy);
        // Half full, the bar's fill stands out from its groove at least 3:1 wherever it is drawn.
        const int arrived = progress->value();
        progress->setValue(progress->maximum() / 2);
        const QImage bar = progress->grab().toImage();
        progress->setValue(arrived);
        const QColor groove = bar.pixelColor(bar.width() - 4, bar.height() / 4);
        qreal least = 21;
        for (int x = 4; x < bar.width() / 4; ++x)
            least = std::min(least, toolkit::contrast(bar.pixelColor(x, bar.height() / 4), groove));
        QVERIFY2(least >= 3, qPrintable(QString("the fill stands out only %1:1").arg(least)));
        QCOMPARE(view->cursor().shape(), Qt::ArrowCursor);
        QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
        QAccessibleTextInterface* reader = QAccessible::queryAccessibleInterface(view)->textInterface();
        int from = 0;
        int to = 0;
        QCOMPARE(reader->textAtOffset(31, QAccessible::LineBoundary, &from, &to),
                 QString("0000000001 Mensurio Zeile.....\n"));
        QVERIFY(reader->characterCount() > 0 && reader->text(0, INT_MAX).size() <= (1 << 19));
        // Scrolling follows what has arrived.
        QTest::keyClick(view, Qt::Key_End, Qt::ControlModifier);
        QCOMPARE(reader->cursorPosition(), reader->characterCount());

        if (byEscape)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        else
            user::click(w.p.buttonDateiInhaltSchließen);
        QVERIFY(!w.p.textBoxDateiInhalt.reading());
        QVERIFY(!QAccessible::queryAccessibleInterface(view)->state().busy);
        QVERIFY(!w.p.textBoxDateiInhalt.Visible());
        QCOMPARE(w.p.textBoxDateiInhalt.Text(), QString(""));
        QVERIFY(w.responder.messages.isEmpty());

#ifndef Q_OS_WIN
        const qint64 allocatedBefore = allocatedBytes();
#endif
        for (int time = 0; time < reopened; ++time) {
            w.responder.answerFile(DialogResult::OK, mount.filePath("stalling.txt"));
            user::choose(w.p.dateiÖffnenToolStripMenuItem);
            QVERIFY(QTest::qWaitFor(
                [&w] {
                    return viewerLines(w.p) > 100;
                },
                10'000));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
            QVERIFY(!w.p.textBoxDateiInhalt.reading());
        }
#ifndef Q_OS_WIN
        const qint64 more = allocatedBytes() - allocatedBefore;
        QVERIFY2(more < (qint64(reopened) + 1) << 20,
                 qPrintable(
                     QString("%1 KiB more allocated after %2 stalled reads").arg(more >> 10).arg(reopened)));
#endif
    }

    // The focus goes into the text as the viewer opens, so that a screen reader reads it; Escape closes the
    // viewer as the close button does, and the focus goes back to where it was.
    void theFocusGoesIntoTheViewerAndBack_data() {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("close");
        QTest::newRow("a file, closed by Escape") << "open"
                                                  << "Escape";
        QTest::newRow("a file, closed by the button") << "open"
                                                      << "button";
        QTest::newRow("the information, closed by Escape") << "information"
                                                           << "Escape";
        QTest::newRow("the information, closed by the button") << "information"
                                                               << "button";
    }

    void theFocusGoesIntoTheViewerAndBack() {
        QFETCH(QString, command);
        QFETCH(QString, close);
        Window w;
        QVERIFY(QTest::qWaitForWindowActive(w.p.form.widget()));
        w.p.button_programmEnde.widget()->setFocus();
        QCOMPARE(QApplication::focusWidget(), w.p.button_programmEnde.widget());
        const QString path = folder.filePath("focus.txt");
        writeBytes(path, "eins\r\nzwei\r\n");
        w.responder.answerFile(DialogResult::OK, path);
        user::choose(command == "open" ? w.p.dateiÖffnenToolStripMenuItem : w.p.informationToolStripMenuItem);
        QVERIFY(w.readWhole());
        QCOMPARE(QApplication::focusWidget(), w.p.textBoxDateiInhalt.widget());
        if (close == "Escape")
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        else
            user::click(w.p.buttonDateiInhaltSchließen);
        QVERIFY(!viewerOpen(w.p));
        QCOMPARE(w.p.textBoxDateiInhalt.Text(), QString(""));
        QCOMPARE(QApplication::focusWidget(), w.p.button_programmEnde.widget());
        QVERIFY(w.responder.messages.isEmpty());
    }

    // Opening a file paints the viewer's text once, with the file's first screen, and nothing under the
    // viewer: the wizard's controls stay as they were drawn.
    void openingPaintsTheViewerOnce_data() {
        QTest::addColumn<bool>("viewerOpen");
        QTest::newRow("the viewer closed") << false;
        QTest::newRow("the viewer showing another file") << true;
    }

    void openingPaintsTheViewerOnce() {
        QFETCH(bool, viewerOpen);
        struct Paints : QObject {
            QHash<QObject*, int> counts;
            // What each widget painted, in the window's coordinates.
            QHash<QObject*, QRegion> painted;
            bool eventFilter(QObject* watched, QEvent* event) override {
                auto* widget = qobject_cast<QWidget*>(watched);
                if (event->type() == QEvent::Paint && widget) {
                    ++counts[watched];
                    painted[watched] += static_cast<QPaintEvent*>(event)->region().translated(
                        widget->mapTo(widget->window(), QPoint()));
                }
                return false;
            }
        } paints;
        const QString path = folder.filePath("records.txt");
        writeRepeated(path, " - Gew\xC3\xA4hltes Objekt:\tSchuhe [EU 42]\r\n", 25'000);
        Window w;
        if (viewerOpen) {
            w.responder.answerFile(DialogResult::OK, path);
            user::choose(w.p.dateiÖffnenToolStripMenuItem);
            QVERIFY(w.readWhole());
        }
        QTest::qWait(50);
        qApp->installEventFilter(&paints);
        w.responder.answerFile(DialogResult::OK, path);
        user::choose(w.p.dateiÖffnenToolStripMenuItem);
        QVERIFY(w.readWhole());
        QTest::qWait(50);
        qApp->removeEventFilter(&paints);
        const auto* viewer = qobject_cast<QAbstractScrollArea*>(w.p.textBoxDateiInhalt.widget());
        QCOMPARE(paints.counts.value(viewer->viewport()), 1);
        // The close button stands on the viewer; everything else it covers stays as it was drawn.
        const QRect covered(viewer->mapTo(viewer->window(), QPoint()), viewer->size());
        for (auto each = paints.counts.cbegin(); each != paints.counts.cend(); ++each) {
            auto* widget = qobject_cast<QWidget*>(each.key());
            if (!widget || widget == viewer || viewer->isAncestorOf(widget) ||
                widget == w.p.buttonDateiInhaltSchließen.widget())
                continue;
            QVERIFY2(!paints.painted.value(widget).intersects(covered),
                     qPrintable(QString("%1 under the viewer painted %2 times")
                                    .arg(widget->objectName())
                                    .arg(each.value())));
        }
    }

    void aFileThatCannotBeOpenedShowsMessageOne() {
        Window w;
        w.responder.answerFile(DialogResult::OK, folder.filePath("vanished.txt"));
        w.responder.answerMessage(DialogResult::OK);
        user::choose(w.p.dateiÖffnenToolStripMenuItem);
        QVERIFY(w.readWhole());
        QCOMPARE(w.messageTexts(), QStringList {"Öffnen der Datenbank nicht möglich!"});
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
        QVERIFY_THROWS_EXCEPTION(IOException, UserFile {path});
        w.responder.answerFile(DialogResult::OK, path);
        w.responder.answerMessage(DialogResult::OK);
        user::choose(w.p.dateiÖffnenToolStripMenuItem);
        QVERIFY(w.readWhole());
        QCOMPARE(w.messageTexts(), QStringList {"Öffnen der Datenbank nicht möglich!"});
        QVERIFY(!w.p.textBoxDateiInhalt.Visible());
    }

    void cancellingChangesOnlyTheFont() {
        Window w;
        user::choose(w.p.informationToolStripMenuItem);
        const QString information = w.p.textBoxDateiInhalt.Text();
        QCOMPARE(viewerFont(w.p), QString("DejaVu Sans"));
        w.responder.answerFile(DialogResult::Cancel);
        user::choose(w.p.dateiÖffnenToolStripMenuItem);
        QVERIFY(w.readWhole());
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
        QVERIFY(w.readWhole());
        user::choose(w.p.dateiÖffnenToolStripMenuItem);
        QVERIFY(w.readWhole());
        QCOMPARE(w.p.textBoxDateiInhalt.Text(), QString("second"));
    }

    void theInformationTextFollowsTheLanguage_data() {
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("resource");
        QTest::newRow("German") << 1 << "Information_DEU.txt";
        QTest::newRow("English") << 2 << "Information_ENG.txt";
        // Only German has a text of its own; the other four languages share the English one.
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
        // The expected text is the resource without its three-byte mark and with CRLF reduced to
        // line feeds, as for a file from disk.
        QCOMPARE(w.p.textBoxDateiInhalt.Text(),
                 QString::fromUtf8(embedded(resource).mid(3)).replace("\r\n", "\n"));
        // -1 is the number before any group is chosen. Reading the information text must not leave
        // its own number behind in either field.
        QCOMPARE(w.form.getDatenbankNummer(), -1);
        QCOMPARE(w.form.getDatenbankNummerPuffer(), -1);
        QVERIFY(w.responder.messages.isEmpty());
    }

    void theInformationLeavesTheTranslationAlone() {
        Window w;
        user::click(w.p.rButtonFrau);
        // Position 3 in the women's list is shoes.
        user::pick(w.p.cBoxObjektwahl, 3);
        user::choose(w.p.informationToolStripMenuItem);
        // 2 is the women's database, the same as before the information was opened.
        QCOMPARE(w.form.getDatenbankNummer(), 2);
        QCOMPARE(w.form.getDatenbankNummerPuffer(), 2);
        QCOMPARE(w.p.cBoxObjektwahl.Items.Count(), 4);
        QCOMPARE(w.p.cBoxBekannteMasseinheit.Items.Count(), 6);
        user::click(w.p.buttonDateiInhaltSchließen);
        // Going on with the translation shows that the sizes are still taken from the women's data
        // after the viewer was used.
        user::pick(w.p.cBoxBekannteMasseinheit, 1);
        QCOMPARE(w.p.cBoxBekannteGroesse.Items.Count(), 12);
    }

    void aFailedInformationTextGivesTheDatabaseBack() {
        Assembly::replaceForTesting({{"Information_DEU.txt", std::nullopt}});
        Window w;
        user::click(w.p.rButtonMann);
        w.responder.answerMessage(DialogResult::OK);
        user::choose(w.p.informationToolStripMenuItem);
        QCOMPARE(w.messageTexts(), QStringList {"Öffnen der Datenbank nicht möglich!"});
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
        // Questions go where faults go: to whoever gave the package, as the README says.
        QTest::addColumn<int>("contactLine");
        QTest::addColumn<QString>("contact");
        QTest::addColumn<QString>("thanks");
        QTest::newRow("German")
            << "Information_DEU.txt" << 66 << QList<int> {7, 11, 47, 60} << 64
            << "\tFragen, Anregungen und Verbesserungsvorschläge richten Sie bitte an den, von "
               "dem Sie das Paket haben."
            << "\tVielen Dank für Ihr Feedback!";
        QTest::newRow("English")
            << "Information_ENG.txt" << 64 << QList<int> {7, 11, 47, 58} << 63
            << "\tPlease send questions, suggestions and proposals for improvement to whoever "
               "gave you the package."
            << "\tThanks for your feedback!";
    }

    void theInformationTextsKeepTheirFrame() {
        QFETCH(QString, name);
        QFETCH(int, lines);
        QFETCH(QList<int>, rules);
        QFETCH(int, contactLine);
        QFETCH(QString, contact);
        QFETCH(QString, thanks);
        const QByteArray bytes = embedded(name);
        QVERIFY(bytes.startsWith("\xEF\xBB\xBF"));
        QVERIFY(bytes.endsWith("\r\n"));
        // Equal counts for CRLF and for the bare line feed mean that no line ends in a line feed
        // alone.
        QCOMPARE(int(bytes.count("\r\n")), lines);
        QCOMPARE(int(bytes.count('\n')), lines);
        const QStringList text = QString::fromUtf8(bytes.mid(3)).split("\r\n");
        QCOMPARE(text[0], QString(96, QChar(0x00B0)));
        QCOMPARE(text[5], QString(96, QChar(0x00B0)));
        QCOMPARE(text[1], QString("\t\t           M E N S U R I O "));
        QCOMPARE(text[3], QString("\t\t\t       V1.5 (09.2017)"));
        for (int rule : rules)
            QCOMPARE(text[rule - 1], QString(128, u'-'));
        QCOMPARE(text[contactLine - 1], contact);
        QCOMPARE(text[contactLine], thanks);
        // Without this character the text cannot contain an e-mail address.
        QVERIFY(!bytes.contains('@'));
    }
};

// Runs the slots of ViewerTest with an application object in place, which the widgets need before
// any Window is made.
QTEST_MAIN(ViewerTest)
#include "tst_viewer.moc"
