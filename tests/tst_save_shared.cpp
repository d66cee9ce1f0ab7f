#include "support/Files.h"
#include "support/Wizard.h"
#include "toolkit/base/Exceptions.h"
#include "toolkit/io/StreamWriter.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <cstdint>
#include <functional>
#include <memory>

#include <csignal>
#include <fcntl.h>
#include <sys/file.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <sys/xattr.h>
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

// What a program prints, or a marker no program prints when it fails.
QByteArray outputOf(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(60'000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0)
        return "<" + program.toUtf8() + " failed>";
    return process.readAllStandardOutput();
}

bool runs(const QString& program, const QStringList& arguments) {
    return !outputOf(program, arguments).startsWith('<');
}

// In a child process, gives up root for nobody, or ends the child.
void becomeNobody() {
    if (setgroups(0, nullptr) != 0 || setresgid(nogroup, nogroup, nogroup) != 0 ||
        setresuid(nobody, nobody, nobody) != 0)
        _exit(2);
}

// A child process as nobody that runs the step until it is stopped.
class AsNobody {
public:
    explicit AsNobody(const std::function<void()>& step) : child_(fork()) {
        if (child_ == 0) {
            becomeNobody();
            for (;;)
                step();
        }
    }
    ~AsNobody() {
        if (child_ > 0) {
            kill(child_, SIGKILL);
            waitpid(child_, nullptr, 0);
        }
    }

private:
    pid_t child_;
};

// A file system in an image file, ext4 or exFAT, mounted on a folder until the end of the test.
class SmallFileSystem {
public:
    SmallFileSystem(const QTemporaryDir& place, const QString& size, const QString& type = "ext4")
        : mountPoint_(place.filePath("mounted")) {
        const QString image = place.filePath("image");
        QDir(place.path()).mkdir("mounted");
        // No blocks kept for root, so that every user sees the same free space. exFAT comes through FUSE,
        // which every kernel has.
        const QStringList make = type == "ext4" ? QStringList {"mkfs.ext4", "-q", "-F", "-m", "0", image}
                                                : QStringList {"mkfs.exfat", image};
        mounted_ =
            run("truncate", {"-s", size, image}) && run(make.first(), make.mid(1)) &&
            run("mount", {"-t", type == "ext4" ? type : "exfat-fuse", "-o", "loop", image, mountPoint_});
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
    static bool run(const QString& program, const QStringList& arguments) { return runs(program, arguments); }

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
        becomeNobody();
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

        QCOMPARE(w.messageTexts(), QStringList {message});
        QCOMPARE(bytesOf(file), after);
        QVERIFY(QFileInfo(link).isSymLink());
        QCOMPARE(
            QDir(shared).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
            QStringList {"records.txt"});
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

        QCOMPARE(w.messageTexts(), QStringList {saved});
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

    // A replaced file keeps who may read and write it: its ACL, its extended attributes and its flags,
    // also where the folder would give a new file another ACL.
    void aReplacedFileKeepsItsAccessWhole_data() {
        QTest::addColumn<QStringList>("folderAcl"); // what setfacl gives the folder by default
        QTest::addColumn<QStringList>("fileAcl");
        QTest::addColumn<QStringList>("attribute"); // what setfattr gives the file
        QTest::addColumn<bool>("noDump");
        const QStringList none;
        const QStringList letsNobodyIn {"-d", "-m", "u:nobody:rw"};
        QTest::newRow("an ACL that lets a second user write and keeps the group to reading")
            << none << QStringList {"-m", "u:nobody:rw,g::r--,m::rw-"} << none << false;
        QTest::newRow("an ACL that takes a user off the file in a folder that lets them in by default")
            << letsNobodyIn << QStringList {"-m", "u:nobody:---"} << none << false;
        QTest::newRow("no ACL in a folder that gives new files one") << letsNobodyIn << none << none << false;
        QTest::newRow("an extended attribute of the user's")
            << none << none << QStringList {"-n", "user.origin", "-v", "kept"} << false;
        QTest::newRow("the flag that keeps it out of backups") << none << none << none << true;
    }

    void aReplacedFileKeepsItsAccessWhole() {
        QFETCH(QStringList, folderAcl);
        QFETCH(QStringList, fileAcl);
        QFETCH(QStringList, attribute);
        QFETCH(bool, noDump);
        QTemporaryDir place;
        const QString path = place.filePath("records.txt");
        writeBytes(path, "earlier work\r\n");
        if (!folderAcl.isEmpty())
            QVERIFY(runs("setfacl", folderAcl + QStringList {place.path()}));
        if (!fileAcl.isEmpty())
            QVERIFY(runs("setfacl", fileAcl + QStringList {path}));
        if (!attribute.isEmpty())
            QVERIFY(runs("setfattr", attribute + QStringList {path}));
        if (noDump)
            QVERIFY(runs("chattr", {"+d", path}));
        const auto access = [&] {
            return outputOf("getfacl", {"-c", "-p", path}) +
                   outputOf("getfattr", {"-d", "-m", "user\\.", path}) +
                   outputOf("lsattr", {path}).split(' ').first();
        };
        const QByteArray before = access();
        const ino_t inode = statusOf(path).st_ino;

        Window w;
        translateAndSave(w, "new", path);

        QCOMPARE(w.messageTexts(), QStringList {saved});
        QCOMPARE(bytesOf(path), germanRecord);
        QCOMPARE(access(), before);
        // Root may give a copy all of it, so the file is replaced, not rewritten.
        QVERIFY(statusOf(path).st_ino != inode);
        QCOMPARE(QDir(place.path()).entryList(QDir::Files | QDir::Hidden), QStringList {"records.txt"});
    }

    // Another user keeps making and removing a link at the picked name in a sticky folder: whatever the
    // moment, the save goes by the kernel's rule for links there and creates nothing where the link
    // points.
    void aLinkAnotherUserKeepsMakingIsNeverFollowed_data() {
        QTest::addColumn<bool>("append");
        QTest::newRow("new file") << false;
        QTest::newRow("extend") << true;
    }

    void aLinkAnotherUserKeepsMakingIsNeverFollowed() {
        QFETCH(bool, append);
        const KernelSetting protectedLinks("/proc/sys/fs/protected_symlinks", "1");
        QVERIFY2(protectedLinks.set(), "cannot set fs.protected_symlinks");
        QTemporaryDir place;
        QCOMPARE(chmod(QFile::encodeName(place.path()).constData(), 0755), 0);
        const QString shared = place.filePath("shared");
        QVERIFY(QDir(place.path()).mkdir("shared"));
        QCOMPARE(chmod(QFile::encodeName(shared).constData(), 01777), 0);
        const QByteArray target = QFile::encodeName(place.filePath("root's file.txt"));
        const QString link = shared + "/records.txt";
        const QByteArray linkName = QFile::encodeName(link);
        const AsNobody linker([&] {
            [[maybe_unused]] const int made = symlink(target.constData(), linkName.constData());
            unlink(linkName.constData());
        });
        for (int i = 0; i < 300; ++i) {
            try {
                StreamWriter file(link, append);
                file.Write(QString::fromUtf8(germanRecord));
                file.Close();
            } catch (const IOException&) {
            }
            QVERIFY2(!QFileInfo::exists(QFile::decodeName(target)),
                     qPrintable(QString("after save %1").arg(i + 1)));
            // A save that found no link made its own file, which the linker cannot remove.
            if (const struct stat status = statusOf(link); S_ISREG(status.st_mode))
                QCOMPARE(unlink(linkName.constData()), 0);
        }
    }

    // Another user's file, link, FIFO or locked file under a name like a copy's, even the one a copy
    // took before, neither stops a save nor makes it wait; a copy the saver left is removed.
    void namesPlantedWhereACopyGoesNeitherBlockNorWait_data() {
        QTest::addColumn<QString>("planted");
        for (const char* planted : {"a file", "a link", "a FIFO", "a locked file"})
            QTest::newRow(planted) << planted;
    }

    void namesPlantedWhereACopyGoesNeitherBlockNorWait() {
        QFETCH(QString, planted);
        const uid_t other = 65533;
        QTemporaryDir place;
        QCOMPARE(chmod(QFile::encodeName(place.path()).constData(), 0755), 0);
        const QString shared = place.filePath("shared");
        QVERIFY(QDir(place.path()).mkdir("shared"));
        QCOMPARE(chmod(QFile::encodeName(shared).constData(), 01777), 0);
        const QString path = shared + "/records.txt";
        writeBytes(path, "earlier work\r\n");
        chownTo(path, nobody, nogroup);
        const QString elsewhere = place.filePath("root's file.txt");
        writeBytes(elsewhere, "root's own\r\n");
        // The name every copy of records.txt took before, and one of the shape copies take now.
        std::uint32_t hash = 2166136261u;
        for (const char c : QByteArray("records.txt"))
            hash = (hash ^ std::uint8_t(c)) * 16777619u;
        const QStringList names {QString(".records.txt~%1").arg(hash, 8, 16, QChar('0')),
                                 ".records.txt~planted0"};
        QList<std::shared_ptr<QFile>> held;
        for (const QString& name : names) {
            const QString at = shared + '/' + name;
            const QByteArray atName = QFile::encodeName(at);
            if (planted == "a link")
                QVERIFY(QFile::link(elsewhere, at));
            else if (planted == "a FIFO")
                QCOMPARE(mkfifo(atName.constData(), 0644), 0);
            else
                writeBytes(at, "planted\r\n");
            chownTo(at, other, other);
            if (planted == "a locked file") {
                held << std::make_shared<QFile>(at);
                QVERIFY(held.last()->open(QIODevice::ReadOnly));
                QCOMPARE(flock(held.last()->handle(), LOCK_EX), 0);
            }
        }
        const QString left = shared + "/.records.txt~leftover";
        writeBytes(left, "a copy a killed save left\r\n");
        chownTo(left, nobody, nogroup);
        // As a killed save notes them on the file: its own copy, and here another user's name too.
        const QByteArray note = "copies .records.txt~leftover/" + QFile::encodeName(names.last());
        QCOMPARE(setxattr(QFile::encodeName(path).constData(), "user.mensurio.save", note.constData(),
                          note.size(), 0),
                 0);

        QElapsedTimer saving;
        saving.start();
        QVERIFY(saveAsNobody(path, germanRecord));
        QVERIFY2(saving.elapsed() < 3000, "the save waited");

        QCOMPARE(bytesOf(path), germanRecord);
        QCOMPARE(bytesOf(elsewhere), QByteArray("root's own\r\n"));
        QStringList expected = names + QStringList {"records.txt"};
        expected.sort();
        QCOMPARE(QDir(shared).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                        QDir::Name),
                 expected);
    }

    // A file that only takes appends (chattr +a) is extended as a shell's >> extends it; it cannot be
    // replaced, nor rewritten, and a save that asks so says it was not saved.
    void anAppendOnlyFileIsExtendedButNeverReplaced_data() {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("extended");
        QTest::newRow("extend") << "extend" << saved << true;
        QTest::newRow("quick save") << "quick" << saved << true;
        QTest::newRow("new file over it") << "new" << notSaved << false;
    }

    void anAppendOnlyFileIsExtendedButNeverReplaced() {
        QFETCH(QString, mode);
        QFETCH(QString, message);
        QFETCH(bool, extended);
        QTemporaryDir place;
        const QString path = place.filePath("log.txt");
        const QByteArray earlier = "earlier work\r\n";
        writeBytes(path, earlier);
        QVERIFY2(runs("chattr", {"+a", path}), "the temporary folder's file system keeps no chattr flags");
        const auto cleared = qScopeGuard([&] {
            runs("chattr", {"-a", path});
        });

        Window w;
        translateAndSave(w, mode, path);

        QCOMPARE(w.messageTexts(), QStringList {message});
        QCOMPARE(bytesOf(path), extended ? earlier + germanRecord : earlier);
        QCOMPARE(QDir(place.path()).entryList(QDir::Files | QDir::Hidden), QStringList {"log.txt"});
    }

    // exFAT counts a name's length in UTF-16 units, where 250 bytes of Cyrillic are 127 of them: such a
    // name is saved, its copy's name is cut at a character, and the copy takes the old file's place.
    void aLongCyrillicNameOnExfat_data() {
        QTest::addColumn<bool>("existing");
        QTest::newRow("new file with a name of 250 bytes") << false;
        QTest::newRow("new file over one with a name of 250 bytes") << true;
    }

    void aLongCyrillicNameOnExfat() {
        QFETCH(bool, existing);
        if (!haveLoopDevices())
            QSKIP("this machine has no loop devices to mount a small file system on; CI has them");
        QTemporaryDir place;
        const SmallFileSystem small(place, "32M", "exfat");
        QVERIFY(small.mounted());
        const QString name = QString(123, QChar(0x0416)) + ".txt";
        const QString path = small.filePath(name);
        if (existing)
            writeBytes(path, "earlier work\r\n");
        const ino_t inode = statusOf(path).st_ino;

        Window w;
        translateAndSave(w, "new", path);

        QCOMPARE(w.messageTexts(), QStringList {saved});
        QCOMPARE(bytesOf(path), germanRecord);
        QCOMPARE(QDir(small.filePath("")).entryList(QDir::Files | QDir::Hidden), QStringList {name});
        // Replaced by its copy, not rewritten where it lies.
        if (existing)
            QVERIFY(statusOf(path).st_ino != inode);
    }
};

QTEST_MAIN(SaveSharedTest)
#include "tst_save_shared.moc"
