#include "support/Files.h"
#include "support/Wizard.h"
#include "toolkit/io/StreamWriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace toolkit;

// Saving as root among other users' files: links another user put into a shared folder, files another
// user owns, and a small file system of its own. The suite needs root, as CI runs the tests.

namespace {

const char* const notSaved = "Speichern nicht m\xC3\xB6glich.";
const char* const saved = "Speichern erfolgreich!";
const uid_t nobody = 65534;
const gid_t nogroup = 65534;
const char* const asRootNote = "saving among other users' files needs root, as CI runs the tests";

// A kernel setting, set for the test and put back afterwards.
class KernelSetting {
public:
    KernelSetting(const QString& path, const QByteArray& value) : file_(path) {
        saved_ = bytesOf(path).trimmed();
        set_ = writeTo(value);
    }
    ~KernelSetting() {
        if (set_)
            writeTo(saved_);
    }
    bool set() const { return set_; }

private:
    bool writeTo(const QByteArray& value) {
        QFile file(file_);
        return file.open(QIODevice::WriteOnly) && file.write(value + '\n') == value.size() + 1 &&
               file.flush();
    }

    QString file_;
    QByteArray saved_;
    bool set_ = false;
};

// An ext4 file system in an image file, mounted on a folder until the end of the test.
class SmallFileSystem {
public:
    SmallFileSystem(const QTemporaryDir& place, const QString& size)
        : mountPoint_(place.filePath("mounted")) {
        const QString image = place.filePath("image");
        QDir(place.path()).mkdir("mounted");
        // No blocks kept for root, so that every user sees the same free space.
        mounted_ = run("truncate", {"-s", size, image}) && run("mkfs.ext4", {"-q", "-F", "-m", "0", image}) &&
                   run("mount", {"-o", "loop", image, mountPoint_});
    }
    ~SmallFileSystem() {
        if (mounted_)
            run("umount", {mountPoint_});
    }
    bool mounted() const { return mounted_; }
    QString filePath(const QString& name) const { return mountPoint_ + '/' + name; }
    qint64 freeBytes() const {
        struct statvfs status {};
        statvfs(QFile::encodeName(mountPoint_).constData(), &status);
        return qint64(status.f_bavail) * qint64(status.f_frsize);
    }

private:
    static bool run(const QString& program, const QStringList& arguments) {
        QProcess process;
        process.setProcessChannelMode(QProcess::ForwardedChannels);
        process.start(program, arguments);
        return process.waitForFinished(60'000) && process.exitStatus() == QProcess::NormalExit &&
               process.exitCode() == 0;
    }

    QString mountPoint_;
    bool mounted_ = false;
};

bool haveLoopDevices() {
    QProcess losetup;
    losetup.start("losetup", {"-f"});
    return losetup.waitForFinished(10'000) && losetup.exitCode() == 0;
}

// Saves the text as nobody in a process of its own: whether it was saved.
bool saveAsNobody(const QString& path, const QByteArray& text) {
    const pid_t child = fork();
    if (child == 0) {
        if (setgroups(0, nullptr) != 0 || setresgid(nogroup, nogroup, nogroup) != 0 ||
            setresuid(nobody, nobody, nobody) != 0)
            _exit(2);
        try {
            StreamWriter file(path, false);
            file.Write(QString::fromUtf8(text));
            file.Close();
            _exit(0);
        } catch (...) {
            _exit(1);
        }
    }
    int status = 0;
    return child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

struct stat statusOf(const QString& path) {
    struct stat status {};
    lstat(QFile::encodeName(path).constData(), &status);
    return status;
}

void chownTo(const QString& path, uid_t user, gid_t group) {
    QCOMPARE(lchown(QFile::encodeName(path).constData(), user, group), 0);
}

} // namespace

class SaveSharedTest : public QObject {
    Q_OBJECT

private slots:
    void init() {
        qputenv("LC_ALL", "de_DE.UTF-8");
        if (geteuid() != 0)
            QSKIP(asRootNote);
    }

    // In a sticky folder everyone writes into, as the system's temporary folder is, the kernel refuses to
    // follow a link for anyone but its owner and the folder's; a save goes by the same rule as a shell.
    void aLinkInASharedFolderIsFollowedOnlyAsTheKernelAllows_data() {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<bool>("othersLink");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QByteArray>("after");
        const QByteArray mine = "root's own\r\n";
        for (const char* mode : {"new", "extend", "quick"}) {
            QTest::addRow("%s, a link another user put there", mode) << mode << true << notSaved << mine;
            QTest::addRow("%s, a link of the folder's owner", mode)
                << mode << false << saved << (QString(mode) == "new" ? germanRecord : mine + germanRecord);
        }
    }

    void aLinkInASharedFolderIsFollowedOnlyAsTheKernelAllows() {
        QFETCH(QString, mode);
        QFETCH(bool, othersLink);
        QFETCH(QString, message);
        QFETCH(QByteArray, after);
        const KernelSetting protectedLinks("/proc/sys/fs/protected_symlinks", "1");
        QVERIFY2(protectedLinks.set(), "cannot set fs.protected_symlinks");
        QTemporaryDir place;
        const QString shared = place.filePath("shared");
        const QString file = place.filePath("root's file.txt");
        QVERIFY(QDir(place.path()).mkdir("shared"));
        QCOMPARE(chmod(QFile::encodeName(shared).constData(), 01777), 0);
        writeBytes(file, "root's own\r\n");
        const QString link = shared + "/records.txt";
        QVERIFY(QFile::link(file, link));
        if (othersLink)
            chownTo(link, nobody, nogroup);

        Window w;
        translateAndSave(w, mode, link);

        QCOMPARE(w.messageTexts(), QStringList{message});
        QCOMPARE(bytesOf(file), after);
        QVERIFY(QFileInfo(link).isSymLink());
        QCOMPARE(
            QDir(shared).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
            QStringList{"records.txt"});
    }

    // Replaced by root, another user's file stays theirs, and every name of it shows the new record.
    void replacingAnotherUsersFileKeepsItsOwnerAndNames_data() {
        QTest::addColumn<bool>("hardLink");
        QTest::newRow("nobody's file") << false;
        QTest::newRow("nobody's file with a second hard link") << true;
    }

    void replacingAnotherUsersFileKeepsItsOwnerAndNames() {
        QFETCH(bool, hardLink);
        QTemporaryDir place;
        const QString path = place.filePath("records.txt");
        const QString other = place.filePath("other name.txt");
        writeBytes(path, "earlier work\r\n");
        chownTo(path, nobody, nogroup);
        QCOMPARE(chmod(QFile::encodeName(path).constData(), 0664), 0);
        if (hardLink)
            QCOMPARE(link(QFile::encodeName(path).constData(), QFile::encodeName(other).constData()), 0);

        Window w;
        translateAndSave(w, "new", path);

        QCOMPARE(w.messageTexts(), QStringList{saved});
        QCOMPARE(bytesOf(path), germanRecord);
        const struct stat status = statusOf(path);
        QCOMPARE(status.st_uid, nobody);
        QCOMPARE(status.st_gid, nogroup);
        QCOMPARE(status.st_mode & 07777, mode_t(0664));
        if (hardLink) {
            QCOMPARE(status.st_nlink, nlink_t(2));
            QCOMPARE(bytesOf(other), germanRecord);
        }
        QCOMPARE(QDir(place.path()).entryList(QDir::Files | QDir::Hidden).size(), hardLink ? 2 : 1);
    }

    // A sparse record file in a folder without write permission is rewritten in place: it takes only the
    // blocks its new content needs, and a rewrite that fails gives back every block it took.
    void rewritingASparseFileInPlaceOnASmallFileSystem_data() {
        QTest::addColumn<int>("noteBytes");
        QTest::addColumn<qint64>("roomLeft");
        QTest::addColumn<bool>("fits");
        QTest::newRow("a record on a file system with room for it") << 0 << qint64(8 << 20) << true;
        QTest::newRow("a record of 64 KiB with 16 KiB left") << 65534 << qint64(16 << 10) << false;
    }

    void rewritingASparseFileInPlaceOnASmallFileSystem() {
        QFETCH(int, noteBytes);
        QFETCH(qint64, roomLeft);
        QFETCH(bool, fits);
        if (!haveLoopDevices())
            QSKIP("this machine has no loop devices to mount a small file system on; CI has them");
        QTemporaryDir place;
        // nobody saves on the small file system below.
        QFile::setPermissions(place.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                QFileDevice::ExeOwner | QFileDevice::ExeOther);
        const SmallFileSystem small(place, "32M");
        QVERIFY(small.mounted());
        const QString folder = small.filePath("records");
        const QString path = folder + "/records.txt";
        QVERIFY(QDir().mkdir(folder));
        // Far larger than the file system, and no block of it on the disk.
        writeBytes(path, "");
        QVERIFY(QFile::resize(path, qint64(1) << 30));
        chownTo(path, nobody, nogroup);
        chownTo(folder, nobody, nogroup);
        QCOMPARE(chmod(QFile::encodeName(folder).constData(), 0555), 0);
        {
            QFile filler(small.filePath("filler"));
            QVERIFY(filler.open(QIODevice::WriteOnly));
            // The file system's own bookkeeping takes blocks too, so the last of the room goes a block at a
            // time.
            qint64 size = small.freeBytes() - roomLeft - (256 << 10);
            QCOMPARE(posix_fallocate(filler.handle(), 0, size), 0);
            while (small.freeBytes() > roomLeft && posix_fallocate(filler.handle(), size, 1024) == 0)
                size += 1024;
            QCOMPARE(small.freeBytes(), roomLeft);
        }
        const QByteArray record =
            QByteArray(germanRecord)
                .replace("Notiz:\t\t",
                         "Notiz:\t\t" + QByteArray(noteBytes / 2, 'x').replace("x", "\xC3\xBC"));
        const qint64 freeBefore = small.freeBytes();

        QCOMPARE(saveAsNobody(path, record), fits);

        if (fits) {
            QCOMPARE(bytesOf(path), record);
            QVERIFY2(freeBefore - small.freeBytes() <= 4096,
                     "the rewrite took more than its record's blocks");
        } else {
            QCOMPARE(QFileInfo(path).size(), qint64(1) << 30);
            QCOMPARE(statusOf(path).st_blocks, blkcnt_t(0));
            QCOMPARE(small.freeBytes(), freeBefore);
        }
    }
};

QTEST_MAIN(SaveSharedTest)
#include "tst_save_shared.moc"
