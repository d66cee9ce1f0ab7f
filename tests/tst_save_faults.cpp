#include "support/Files.h"
#include "support/Keyboard.h"
#include "support/Wizard.h"
#include "toolkit/base/Exceptions.h"
#include "toolkit/controls/FileDialog.h"
#include "toolkit/io/File.h"
#include "toolkit/io/StreamWriter.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

#ifdef Q_OS_WIN
#include "support/NamedPipe.h"
#include "support/Wine.h"

#include <QProcess>

#include <windows.h>
#else
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

using namespace toolkit;

// Saving where things go wrong: full disks, folders without write permission, paths that are no plain
// file, and two instances writing one file. Root writes into any folder, so this suite runs as an
// unprivileged user; its CTest entry runs it as nobody when the tests run as root. On Windows the paths
// that are no file on a disk are its own (pipes, reserved device names), and a read-only file stands for
// one the user may not write.

namespace {

const char* const notSaved = "Speichern nicht m\xC3\xB6glich.";

#ifndef Q_OS_WIN
// Lowers the largest file this process may write, as a full disk would stop it.
class FileSizeLimit {
public:
    // A write past the limit raises SIGXFSZ, which by default ends the process; ignored, it makes
    // the write fail with an error instead. The signal is therefore dealt with before the limit
    // drops. Only the soft limit is lowered, because an unprivileged process may raise that one
    // again. It holds for any file the process writes, and counts from the start of the file, so
    // bytes already there use it up.
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &saved_);
        previousSignal_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit lowered = saved_;
        lowered.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &lowered);
    }
    // Undone in reverse: the limit is lifted before the signal gets its old handler back, so no
    // write can meet the low limit with the default handler in place.
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, previousSignal_);
    }

private:
    rlimit saved_ {};
    void (*previousSignal_)(int) = nullptr;
};
#endif

// A record that says which writer wrote it, and which of its records it is, in the note.
QByteArray recordOf(int writer, int index) {
    return QByteArray(germanRecord)
        .replace(" - Notiz:\t\t\r\n",
                 QString(" - Notiz:\t\tSchreiber %1, Eintrag %2\r\n").arg(writer).arg(index).toUtf8());
}

#ifndef Q_OS_WIN
// A socket bound at the path, kept until the end of the test.
class BoundSocket {
public:
    explicit BoundSocket(const QString& path) : fd_(socket(AF_UNIX, SOCK_STREAM, 0)) {
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        const QByteArray name = QFile::encodeName(path);
        std::strncpy(address.sun_path, name.constData(), sizeof address.sun_path - 1);
        bound_ = fd_ >= 0 && bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    }
    ~BoundSocket() {
        if (fd_ >= 0)
            close(fd_);
    }
    bool bound() const { return bound_; }

private:
    int fd_;
    bool bound_ = false;
};
#endif

// Every regular file below the folder, by its path relative to it.
QStringList filesBelow(const QString& folder) {
    // Without QDir::System Qt leaves out FIFOs and sockets, so those a test makes itself do not
    // count as files left behind. Hidden files are included, since a leftover copy might have a
    // dotted name.
    QStringList files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QDir(folder).relativeFilePath(it.next());
    return files;
}

#ifdef Q_OS_WIN
// A second program that holds an exclusive lock on every byte of the file until it goes.
class LockingProgram {
public:
    // Waits up to ten seconds for the helper's line "locked". Going on earlier would let the save
    // run before the lock is held. If the helper is missing or silent, locked() stays false and
    // the test fails there.
    explicit LockingProgram(const QString& path) {
        program_.start(QCoreApplication::applicationDirPath() + "/mensurio_hold_lock.exe",
                       {QDir::toNativeSeparators(path)});
        locked_ = program_.waitForReadyRead(10'000) && program_.readLine().trimmed() == "locked";
    }
    // Closing the helper's input is its sign to end. Waiting for it matters, because a file it
    // still holds open could not be removed with the temporary folder.
    ~LockingProgram() {
        program_.closeWriteChannel();
        program_.waitForFinished(10'000);
    }
    bool locked() const { return locked_; }

private:
    QProcess program_;
    bool locked_ = false;
};

// Pipes share one name space on the machine, not a folder, so the process id keeps two test runs
// apart.
QString pipePath() { return QString(R"(\\.\pipe\mensurio-test-%1)").arg(QCoreApplication::applicationPid()); }
#else
const char* const asUserNote = "root writes into any folder: run this row as a user without root, as "
                               "the suite's CTest entry does through tests/as-nobody.sh";
#endif

} // namespace

class SaveFaultsTest : public QObject {
    Q_OBJECT

private slots:
    // The expected messages are the German ones.
    void init() { qputenv("LC_ALL", "de_DE.UTF-8"); }

    void aFailedSaveSaysSoAndLeavesTheFileAsItWas_data() {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("target");
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<qint64>("sizeLimit");
        QTest::addColumn<bool>("opened");
        const QByteArray earlier = "two records' worth of earlier work\r\n";
        const QByteArray none;
        // A quick save keeps the path an earlier save opened, whatever happens to it.
        QTest::newRow("new file, the path is a folder") << "new"
                                                        << "folder" << none << 0ll << false;
        QTest::newRow("extend, the path is a folder") << "extend"
                                                      << "folder" << none << 0ll << false;
        QTest::newRow("quick save, the path is a folder") << "quick"
                                                          << "folder" << none << 0ll << true;
        QTest::newRow("new file, a folder that does not exist") << "new"
                                                                << "missing/x.txt" << none << 0ll << false;
        QTest::newRow("extend, a folder that does not exist") << "extend"
                                                              << "missing/x.txt" << none << 0ll << false;
#ifdef Q_OS_WIN
        QTest::newRow("extend, a file another program keeps locked")
            << "extend"
            << "in use.txt" << earlier << 0ll << true;
        QTest::newRow("quick save, a file another program keeps locked")
            << "quick"
            << "in use.txt" << earlier << 0ll << true;
        QTest::newRow("new file over a read-only one") << "new"
                                                       << "read-only.txt" << earlier << 0ll << false;
        QTest::newRow("extend a read-only file") << "extend"
                                                 << "read-only.txt" << earlier << 0ll << false;
        QTest::newRow("quick save into a read-only file") << "quick"
                                                          << "read-only.txt" << earlier << 0ll << true;
        QTest::newRow("new file, a named pipe that waits") << "new"
                                                           << "pipe" << none << 0ll << false;
        QTest::newRow("extend, a named pipe that waits") << "extend"
                                                         << "pipe" << none << 0ll << false;
        QTest::newRow("quick save, a named pipe that waits") << "quick"
                                                             << "pipe" << none << 0ll << true;
        QTest::newRow("new file, NUL") << "new"
                                       << "NUL" << none << 0ll << false;
        QTest::newRow("extend, NUL") << "extend"
                                     << "NUL" << none << 0ll << false;
        QTest::newRow("quick save, NUL") << "quick"
                                         << "NUL" << none << 0ll << true;
        QTest::newRow("new file, nul.txt, a reserved name with an extension")
            << "new"
            << "nul.txt" << none << 0ll << false;
        QTest::newRow("new file, CON") << "new"
                                       << "CON" << none << 0ll << false;
        QTest::newRow("extend, COM1") << "extend"
                                      << "COM1" << none << 0ll << false;
        QTest::newRow("extend, LPT1.log") << "extend"
                                          << "LPT1.log" << none << 0ll << false;
        QTest::newRow("new file, aux") << "new"
                                       << "aux" << none << 0ll << false;
        QTest::newRow("quick save, PRN.txt") << "quick"
                                             << "PRN.txt" << none << 0ll << true;
        // NTFS would write these into a stream of ads.txt that nobody sees; Wine makes a file of the name.
        QTest::newRow("new file, ads.txt:x, a stream of a file") << "new"
                                                                 << "ads.txt:x" << none << 0ll << false;
        QTest::newRow("extend, ads.txt:x, a stream of a file") << "extend"
                                                               << "ads.txt:x" << none << 0ll << false;
        QTest::newRow("new file, a stream of a file in the \\\\?\\ form")
            << "new"
            << "long ads.txt:x" << none << 0ll << false;
#else
        const qint64 full = earlier.size() + 20;
        QTest::newRow("extend, the disk is full") << "extend"
                                                  << "records.txt" << earlier << full << true;
        QTest::newRow("new file over an old one, the disk is full")
            << "new"
            << "records.txt" << earlier << full << true;
        QTest::newRow("quick save, the disk is full") << "quick"
                                                      << "records.txt" << earlier << full << true;
        QTest::newRow("extend, a folder without write permission") << "extend"
                                                                   << "locked/x.txt" << none << 0ll << false;
        QTest::newRow("new file, a folder without write permission")
            << "new"
            << "locked/x.txt" << none << 0ll << false;
        QTest::newRow("new file over an old one in a folder without write permission, the disk is full")
            << "new"
            << "locked/records.txt" << earlier << full << true;
        QTest::newRow("new file over 130 records in a folder without write permission, past the size limit")
            << "new"
            << "locked/records.txt" << germanRecord.repeated(130) << 100ll << true;
        QTest::newRow("extend in a folder without write permission, the disk is full")
            << "extend"
            << "locked/records.txt" << earlier << full << true;
        QTest::newRow("extend, a file another program keeps locked")
            << "extend"
            << "in use.txt" << earlier << 0ll << true;
        QTest::newRow("quick save, a file another program keeps locked")
            << "quick"
            << "in use.txt" << earlier << 0ll << true;
        QTest::newRow("new file, a FIFO nobody reads") << "new"
                                                       << "fifo" << none << 0ll << false;
        QTest::newRow("extend, a FIFO nobody reads") << "extend"
                                                     << "fifo" << none << 0ll << false;
        QTest::newRow("quick save, a FIFO nobody reads") << "quick"
                                                         << "fifo" << none << 0ll << true;
        QTest::newRow("new file, a FIFO that is read") << "new"
                                                       << "read fifo" << none << 0ll << false;
        QTest::newRow("extend, a FIFO that is read") << "extend"
                                                     << "read fifo" << none << 0ll << false;
        QTest::newRow("new file, a socket") << "new"
                                            << "socket" << none << 0ll << false;
        QTest::newRow("extend, a socket") << "extend"
                                          << "socket" << none << 0ll << false;
        QTest::newRow("new file, a device") << "new"
                                            << "/dev/null" << none << 0ll << false;
        QTest::newRow("extend, a device") << "extend"
                                          << "/dev/null" << none << 0ll << false;
        QTest::newRow("quick save, a device") << "quick"
                                              << "/dev/null" << none << 0ll << true;
#endif
    }

    void aFailedSaveSaysSoAndLeavesTheFileAsItWas() {
        QFETCH(QString, mode);
        QFETCH(QString, target);
        QFETCH(QByteArray, before);
        QFETCH(qint64, sizeLimit);
        QFETCH(bool, opened);
#ifndef Q_OS_WIN
        if (target.startsWith("locked"))
            QVERIFY2(geteuid() != 0, asUserNote);
#endif
        QTemporaryDir place;
        QDir(place.path()).mkdir("folder");
        QDir(place.path()).mkdir("locked");
#ifdef Q_OS_WIN
        const QString path = target == "pipe" ? pipePath()
                             : target.startsWith("long ")
                                 ? R"(\\?\)" + QDir::toNativeSeparators(place.filePath(target.mid(5)))
                                 : place.filePath(target);
#else
        const QString path = target.startsWith('/') ? target : place.filePath(target);
#endif
        if (!before.isNull())
            writeBytes(path, before);
        allowWritingInto(place.filePath("locked"), false);
#ifdef Q_OS_WIN
        if (target == "read-only.txt")
            QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ReadUser));
        const NamedPipe pipe(target == "pipe" ? path : QString("-"));
        QVERIFY(target != "pipe" || pipe.made());
        std::optional<LockingProgram> otherProgram;
        if (target == "in use.txt") {
            otherProgram.emplace(path);
            QVERIFY(otherProgram->locked());
        }
#else
        if (target.endsWith("fifo"))
            QCOMPARE(mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        // Opened without waiting for a writer, so the save is the one that must not wait.
        const int reader =
            target == "read fifo" ? open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK) : -1;
        QFile otherProgram(path);
        if (target == "in use.txt") {
            QVERIFY(otherProgram.open(QIODevice::ReadOnly));
            QCOMPARE(flock(otherProgram.handle(), LOCK_EX), 0);
        }
        const BoundSocket socket(target == "socket" ? path : QString());
        QVERIFY(target != "socket" || socket.bound());
#endif

        Window w;
        translateForSaving(w, mode, path);
        QElapsedTimer saving;
        saving.start();
        {
#ifdef Q_OS_WIN
            Q_UNUSED(sizeLimit);
#else
            const FileSizeLimit limit(sizeLimit > 0 ? rlim_t(sizeLimit) : RLIM_INFINITY);
#endif
            chooseSave(w, mode);
        }
        // A save waits a few seconds at most, for a lock another instance holds.
        QVERIFY2(saving.elapsed() < 10'000, "the save waited instead of failing");
        allowWritingInto(place.filePath("locked"), true);

        QCOMPARE(w.messageTexts(), QStringList {notSaved});
        QCOMPARE(w.responder.messages[0].icon, MessageBoxIcon::Error);
        if (!before.isNull())
            QCOMPARE(bytesOf(path), before);
        // No copy and no new file stays behind.
        QCOMPARE(filesBelow(place.path()), before.isNull() ? QStringList() : QStringList {target});
#ifdef Q_OS_WIN
        QVERIFY2(!pipe.connected(), "the save opened the pipe");
#else
        if (reader >= 0) {
            char byte;
            QVERIFY2(read(reader, &byte, 1) <= 0, "the save wrote into the pipe");
            close(reader);
        }
#endif
        QCOMPARE(w.form.getDateiNamePfad(), opened ? path : QString(""));
        QCOMPARE(w.p.button_Speichern.Visible(), opened);
        QVERIFY(w.form.getSpeichernWahl() != SpeichernWahl::Keine);
        // The program goes on: the result is still there and a new translation starts without a warning.
        QCOMPARE(w.p.textBox_gesuchteGroeße.Text(), QString("9"));
        user::click(w.p.buttonNeueBerechnung);
        QCOMPARE(w.responder.messages.size(), 1);
    }

#ifdef Q_OS_WIN
    // Windows knows no devices COM0 and LPT0, so files of those names save as any other: the system says
    // which names are devices, not a list that looks at the letters.
    void aNameLikeADevicesIsAFile_data() {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("name");
        QTest::newRow("new file, com0.txt") << "new"
                                            << "com0.txt";
        QTest::newRow("extend, LPT0.log") << "extend"
                                          << "LPT0.log";
    }

    void aNameLikeADevicesIsAFile() {
        QFETCH(QString, mode);
        QFETCH(QString, name);
        QTemporaryDir place;
        const QString path = place.filePath(name);
        Window w;
        translateAndSave(w, mode, path);
        QCOMPARE(w.messageTexts(), QStringList {"Speichern erfolgreich!"});
        QCOMPARE(bytesOf(path), germanRecord);
        QCOMPARE(filesBelow(place.path()), QStringList {name});
    }
#endif

    // A user's own folder without write permission, a full disk and fork() are Linux's.
#ifndef Q_OS_WIN
    void savingInAFolderWithoutWritePermission_data() {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QByteArray>("after");
        QTest::newRow("new file over a longer one") << "new" << recordOf(1, 1).repeated(3) << germanRecord;
        QTest::newRow("new file over a shorter one") << "new" << QByteArray("x\r\n") << germanRecord;
        QTest::newRow("new file over an empty one") << "new" << QByteArray("") << germanRecord;
        QTest::newRow("extend a file") << "extend" << QByteArray("x\r\n") << "x\r\n" + germanRecord;
        QTest::newRow("quick save into a file") << "quick" << QByteArray("x\r\n") << "x\r\n" + germanRecord;
    }

    void savingInAFolderWithoutWritePermission() {
        QFETCH(QString, mode);
        QFETCH(QByteArray, before);
        QFETCH(QByteArray, after);
        QVERIFY2(geteuid() != 0, asUserNote);
        QTemporaryDir place;
        const QString path = place.filePath("records.txt");
        writeBytes(path, before);
        const auto permissions = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup;
        QFile::setPermissions(path, permissions);
        allowWritingInto(place.path(), false);

        Window w;
        translateAndSave(w, mode, path);
        allowWritingInto(place.path(), true);

        QCOMPARE(w.messageTexts(), QStringList {"Speichern erfolgreich!"});
        QCOMPARE(bytesOf(path), after);
        QCOMPARE(permissionsOf(path), permissions);
        QCOMPARE(filesBelow(place.path()), QStringList {"records.txt"});
    }

    // The Start menu's shortcut and Explorer start the program in its own folder, which an ordinary user
    // may not write on Windows; the dialog starts where the first save can succeed.
    void theSaveDialogStartsWhereTheUserMayWrite_data() {
        QTest::addColumn<QString>("current");
        QTest::addColumn<bool>("kept");
        QTest::newRow("a folder of the user's") << "own" << true;
        QTest::newRow("the program's own folder") << "program" << false;
#ifndef Q_OS_WIN
        QTest::newRow("a folder without write permission") << "unwritable" << false;
#endif
    }

    void theSaveDialogStartsWhereTheUserMayWrite() {
        QFETCH(QString, current);
        QFETCH(bool, kept);
        QTemporaryDir place;
        QString folder = current == "program" ? QCoreApplication::applicationDirPath() : place.path();
#ifndef Q_OS_WIN
        if (current == "unwritable") {
            QVERIFY2(geteuid() != 0, asUserNote);
            allowWritingInto(folder, false);
        }
#endif
        const QString before = QDir::currentPath();
        QVERIFY(QDir::setCurrent(folder));
        SaveFileDialog dialog;
        dialog.Filter = "(*.txt)|*.txt";
        dialog.InitialDirectory = ".";
        QString shown;
        keyboard::whenModalShows([&shown](QWidget* modal) {
            if (auto* fileDialog = qobject_cast<QFileDialog*>(modal))
                shown = fileDialog->directory().absolutePath();
            QTest::keyClick(modal, Qt::Key_Escape);
        });
        const DialogResult result = dialog.ShowDialog();
        QVERIFY(QDir::setCurrent(before));
        allowWritingInto(place.path(), true);
        QCOMPARE(result, DialogResult::Cancel);
        const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        const QString expected = kept ? folder : QFileInfo(documents).isDir() ? documents : QDir::homePath();
        QCOMPARE(QFileInfo(shown).canonicalFilePath(), QFileInfo(expected).canonicalFilePath());
    }

    // A null before leaves the file, or the link's end, missing; a null after means that no file
    // may be there in the end.
    void savingThroughALinkOrALongName_data() {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("link"); // where the name points, "" for a plain file
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QByteArray>("after");
        const QByteArray old = "x\r\n";
        const QByteArray none;
        const QString saved = "Speichern erfolgreich!";
        // 246 letters and ".txt" make 250 bytes. Where a name may have 255, as on common Linux
        // file systems, five are left.
        const QString longName = QString(246, 'a') + ".txt";
        QTest::newRow("new file through a link into another folder")
            << "new"
            << "records.txt"
            << "other/records.txt" << old << saved << germanRecord;
        QTest::newRow("extend through a link into another folder")
            << "extend"
            << "records.txt"
            << "other/records.txt" << old << saved << old + germanRecord;
        QTest::newRow("quick save through a link into another folder")
            << "quick"
            << "records.txt"
            << "other/records.txt" << old << saved << old + germanRecord;
        // The link exists but its target does not: new and extend have to create the target in the
        // other folder and keep the link.
        QTest::newRow("new file through a link that points to nothing yet")
            << "new"
            << "records.txt"
            << "other/records.txt" << none << saved << germanRecord;
        QTest::newRow("extend through a link that points to nothing yet")
            << "extend"
            << "records.txt"
            << "other/records.txt" << none << saved << germanRecord;
        // Differs from new and extend: the quick save only adds to a file that exists, and must
        // not create one at the link's end.
        QTest::newRow("quick save through a link that points to nothing yet")
            << "quick"
            << "records.txt"
            << "other/records.txt" << none << notSaved << none;
        QTest::newRow("new file through a link into a folder that does not exist")
            << "new"
            << "records.txt"
            << "gone/records.txt" << none << notSaved << none;
        QTest::newRow("extend through a link into a folder that does not exist")
            << "extend"
            << "records.txt"
            << "gone/records.txt" << none << notSaved << none;
        // A name of 250 bytes leaves no room for a copy's name that adds to it.
        QTest::newRow("new file over a file with a 250-byte name")
            << "new" << longName << "" << old << saved << germanRecord;
        QTest::newRow("new file with a 250-byte name")
            << "new" << longName << "" << none << saved << germanRecord;
    }

    void savingThroughALinkOrALongName() {
        QFETCH(QString, mode);
        QFETCH(QString, name);
        QFETCH(QString, link);
        QFETCH(QByteArray, before);
        QFETCH(QString, message);
        QFETCH(QByteArray, after);
        QTemporaryDir place;
        QDir(place.path()).mkdir("other");
        const QString path = place.filePath(name);
        const QString file = link.isEmpty() ? path : place.filePath(link);
        if (!link.isEmpty())
            QVERIFY(QFile::link(link, path));
        if (!before.isNull())
            writeBytes(file, before);
        const auto inode = [&] {
            struct stat status {};
            return stat(QFile::encodeName(file).constData(), &status) == 0 ? status.st_ino : 0;
        };
        const auto oldInode = inode();

        Window w;
        translateAndSave(w, mode, path);

        QCOMPARE(w.messageTexts(), QStringList {message});
        QCOMPARE(QFileInfo(file).exists() ? bytesOf(file) : QByteArray(), after);
        // A link stays a link, and no copy stays behind in either folder.
        QCOMPARE(QFileInfo(path).isSymLink(), !link.isEmpty());
        const auto entries = QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot;
        QStringList left =
            link.isEmpty() && after.isNull() ? QStringList {"other"} : QStringList {name, "other"};
        left.sort();
        QCOMPARE(QDir(place.path()).entryList(entries, QDir::Name), left);
        QCOMPARE(QDir(place.filePath("other")).entryList(entries),
                 link.startsWith("other") && !after.isNull() ? QStringList {"records.txt"} : QStringList());
        // A new file takes the place of the old one whole, never by rewriting it where it lies.
        if (mode == "new" && oldInode != 0)
            QVERIFY(inode() != oldInode);
    }

    void anotherWritersRecordSurvivesAFailure_data() {
        QTest::addColumn<bool>("firstFails");
        QTest::newRow("the writer that opened first fails after the other closed") << true;
        QTest::newRow("the writer that opened last fails after the other closed") << false;
    }

    // Both writers open the file while it holds one record, and the failing one closes last. When
    // it takes its partial bytes back, it must cut the file at the end of the other's record.
    // Cutting at the length it saw when opening would delete that record too.
    void anotherWritersRecordSurvivesAFailure() {
        QFETCH(bool, firstFails);
        QTemporaryDir folder;
        const QString path = folder.filePath("records.txt");
        writeBytes(path, germanRecord);
        auto first = File::AppendText(path);
        auto last = File::AppendText(path);
        auto& failing = firstFails ? first : last;
        auto& saving = firstFails ? last : first;
        // The record is handed over without an error here; the failure is expected from Close(),
        // when the limit is in force.
        failing->Write(recordOf(1, 1));
        saving->Write(recordOf(2, 1));
        saving->Close();
        {
            // Room for part of the record, so that a failure that kept its bytes would leave it torn.
            const FileSizeLimit limit(germanRecord.size() + recordOf(2, 1).size() + 20);
            QVERIFY_THROWS_EXCEPTION(IOException, failing->Close());
        }
        QCOMPARE(bytesOf(path), germanRecord + recordOf(2, 1));
    }

#endif

    void anAppendGoesToTheFileItsPathNamesWhenItCloses_data() {
        QTest::addColumn<bool>("replaced");
        QTest::newRow("the file was replaced after it was opened") << true;
        QTest::newRow("the file was removed after it was opened") << false;
    }

    void anAppendGoesToTheFileItsPathNamesWhenItCloses() {
        QFETCH(bool, replaced);
        QTemporaryDir folder;
        const QString path = folder.filePath("records.txt");
        writeBytes(path, germanRecord);
        auto appending = File::AppendText(path);
        appending->Write(recordOf(1, 1));
        QVERIFY(QFile::remove(path));
        if (replaced) {
            StreamWriter replacement(path, false);
            replacement.Write(recordOf(2, 1));
            replacement.Close();
            appending->Close();
            QCOMPARE(bytesOf(path), recordOf(2, 1) + recordOf(1, 1));
        } else {
            // Saved into a file nobody can open any more would be lost while the user reads "saved".
#ifdef Q_OS_WIN
            if (runsUnderWine())
                QEXPECT_FAIL("", "Wine keeps a removed file's name open to all until its last handle closes",
                             Abort);
#endif
            QVERIFY_THROWS_EXCEPTION(IOException, appending->Close());
            QVERIFY(!QFile::exists(path));
        }
    }

#ifndef Q_OS_WIN
    // A kill in the middle of a large write leaves part of the record; the next extension of the file
    // cuts it away, so that the file holds whole records only, however the kill fell.
    void aKilledExtensionLeavesWholeRecordsAfterTheNextOne() {
        const QByteArray large = recordOf(1, 1).replace("Eintrag 1", "Eintrag 1 " + QByteArray(3 << 20, 'n'));
        const QByteArray small = recordOf(2, 1);
        QTemporaryDir folder;
        const QString path = folder.filePath("records.txt");
        writeBytes(path, small);
        int torn = 0;
        for (int round = 0; round < 20; ++round) {
            const pid_t saver = fork();
            QVERIFY(saver >= 0);
            if (saver == 0) {
                for (;;) {
                    auto file = File::AppendText(path);
                    file->Write(large);
                    file->Close();
                }
            }
            // Somewhere inside the write of the large record, mostly.
            usleep(useconds_t(2000 + round * 1500));
            QCOMPARE(kill(saver, SIGKILL), 0);
            int status = 0;
            QCOMPARE(waitpid(saver, &status, 0), saver);
            const QByteArray left = bytesOf(path);
            torn += !left.endsWith("-----------------------------------\r\n");

            auto file = File::AppendText(path);
            file->Write(small);
            file->Close();
            const QByteArray bytes = bytesOf(path);
            for (qint64 at = 0; at < bytes.size();) {
                const qint64 end = bytes.indexOf("-----------------------------------\r\n", at);
                QVERIFY2(end >= 0, "the file ends in a torn record");
                const QByteArray record = bytes.mid(at, end + 37 - at);
                QVERIFY2(record == small || record == large,
                         qPrintable(QString("a torn record in round %1").arg(round)));
                at = end + 37;
            }
            QVERIFY(bytes.endsWith(small));
            // Keeps the file small enough that each round writes the large record again.
            writeBytes(path, small);
        }
        qInfo("%d of 20 kills tore a record", torn);
    }

    void concurrentAppendsKeepEveryRecordWhole_data() {
        QTest::addColumn<int>("failEvery");
        QTest::newRow("both writers have room") << 0;
        QTest::newRow("every third record of the second writer runs out of room part-way") << 3;
    }

    void concurrentAppendsKeepEveryRecordWhole() {
        QFETCH(int, failEvery);
        const int records = 300;
        QTemporaryDir folder;
        const QString path = folder.filePath("records.txt");
        // Serves as a starting gate: both children block reading it until the parent closes the
        // write end, so they append at the same time.
        int start[2];
        QCOMPARE(pipe(start), 0);
        int reports[2][2];
        pid_t writers[2];
        for (int writer = 0; writer < 2; ++writer) {
            QCOMPARE(pipe(reports[writer]), 0);
            writers[writer] = fork();
            QVERIFY(writers[writer] >= 0);
            // The child must close its own copy of the write end first; while that is open, its
            // read() would not see the end of the pipe.
            if (writers[writer] == 0) {
                // A second instance of the program: it appends records and tells which of them it saved.
                close(start[1]);
                char go;
                [[maybe_unused]] const auto started = read(start[0], &go, 1);
                QByteArray saved;
                for (int i = 0; i < records; ++i) {
                    // Room for part of the record at most, however far the other writer got meanwhile.
                    std::optional<FileSizeLimit> full;
                    // The room is measured just before the append. A record is longer than 100
                    // bytes, so it cannot fit even if the other writer adds nothing, and fits less
                    // if it does. The limit ends with each round of the loop.
                    if (writer == 1 && failEvery > 0 && i % failEvery == failEvery - 1)
                        full.emplace(QFileInfo(path).size() + 100);
                    try {
                        auto file = File::AppendText(path);
                        file->Write(recordOf(writer, i));
                        file->Close();
                        saved += '+';
                    } catch (const IOException&) {
                        saved += '-';
                    }
                }
                // 300 bytes fit into the pipe's buffer, so the child can finish even while the
                // parent still reads from the other one.
                [[maybe_unused]] const auto told = write(reports[writer][1], saved.constData(), saved.size());
                // Leaves without running destructors: the child has a copy of the QTemporaryDir,
                // whose destructor would delete the folder that the other writer still uses.
                _exit(0);
            }
            // With the parent's copy closed, only the child holds the write end, also after the
            // second fork. Its exit then ends the parent's read loop below.
            close(reports[writer][1]);
        }
        close(start[0]);
        close(start[1]);

        QByteArray saved[2];
        for (int writer = 0; writer < 2; ++writer) {
            char buffer[512];
            for (ssize_t got; (got = read(reports[writer][0], buffer, sizeof buffer)) > 0;)
                saved[writer].append(buffer, got);
            close(reports[writer][0]);
            int status = 0;
            QCOMPARE(waitpid(writers[writer], &status, 0), writers[writer]);
            QVERIFY(WIFEXITED(status) && WEXITSTATUS(status) == 0);
            QCOMPARE(saved[writer].size(), records);
        }
        // Demands the exact pattern: the second writer fails on the planned records alone, and the
        // first one on none, however the two interleave.
        for (int i = 0; i < records; ++i)
            QCOMPARE(saved[1].at(i), failEvery > 0 && i % failEvery == failEvery - 1 ? '-' : '+');
        QCOMPARE(saved[0], QByteArray(records, '+'));

        // The file is the saved records one after another, each whole, each writer's in its own order.
        const QByteArray bytes = bytesOf(path);
        QList<int> found[2];
        qint64 at = 0;
        while (at < bytes.size()) {
            // Takes the file apart at the closing rule of each record; the rule and its line end
            // are 37 bytes. Bytes after the last rule have none to find and count as a torn
            // record.
            const qint64 end = bytes.indexOf("-----------------------------------\r\n", at);
            QVERIFY2(end >= 0, "the file ends in a torn record");
            const QByteArray record = bytes.mid(at, end + 37 - at);
            const qsizetype note = record.indexOf("Schreiber ");
            QVERIFY2(note >= 0, record.constData());
            // "Schreiber " has 10 bytes, so the writer's digit is at offset 10. ", Eintrag " takes
            // the next 10 after it, so the index starts at 21 and runs to the CR.
            const int writer = record.at(note + 10) - '0';
            const int index = record.mid(note + 21).split('\r').first().toInt();
            // Builds the record anew from the two numbers and compares it whole, so even one byte
            // of the other writer's inside it is noticed.
            QVERIFY2((writer == 0 || writer == 1) && record == recordOf(writer, index), record.constData());
            found[writer] << index;
            at = end + 37;
        }
        for (int writer = 0; writer < 2; ++writer) {
            QList<int> expected;
            for (int i = 0; i < records; ++i)
                if (saved[writer].at(i) == '+')
                    expected << i;
            // Comparing lists also checks the order and finds records that are doubled, missing or
            // reported as failed but still in the file.
            QCOMPARE(found[writer], expected);
        }
    }
#endif
};

QTEST_MAIN(SaveFaultsTest)
#include "tst_save_faults.moc"
