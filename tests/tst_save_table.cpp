#include "support/Files.h"
#include "toolkit/io/File.h"
#include "toolkit/io/StreamWriter.h"

#include <QCoreApplication>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <cstring>
#include <memory>

#include <unistd.h>

using namespace toolkit;

// Every system call a save makes is made to fail in turn, and the save is killed at each of them, by
// strace's fault injection: whatever happens, the file holds its old bytes and the save said "not saved"
// (message 4), or the new record and "saved" (message 3), and nothing else stays in the folder. The
// suite is its own saver: started with --save MODE PATH, it saves one record as the window does and exits
// with the message's number. SAVE_TABLE_MODE picks one kind of save, so that CTest runs the kinds side by
// side; the entries for a folder without write permission run as nobody when the tests run as root.

namespace {

enum Message { saved = 3, notSaved = 4 };

// A save as the window makes it: quick saves only into a file that exists.
int saveOnce(const QString& mode, const QString& path) {
    // Where the save begins and ends in a trace.
    ::access("save begins", F_OK);
    int message = notSaved;
    try {
        std::unique_ptr<StreamWriter> file;
        if (mode == "new")
            file = std::make_unique<StreamWriter>(path, false);
        else if (mode == "extend" || File::Exists(path))
            file = File::AppendText(path);
        if (file) {
            file->Write(QString::fromUtf8(germanRecord));
            file->Close();
            message = saved;
        }
    } catch (...) {
    }
    ::access("save ends", F_OK);
    return message;
}

struct Kind {
    const char* key;
    const char* name;
    const char* mode; // "new", "extend" or "quick"
    bool locked;      // in a folder without write permission
    QByteArray old;   // null where there is no file yet
    QString file = "records.txt";
};

const Kind kinds[] = {
    {"new", "new file over three records", "new", false, earlierRecords},
    {"new-none", "new file where there is none", "new", false, QByteArray()},
    // No copy's name fits beside a name of 250 bytes by adding to it.
    {"new-long", "new file over three records with a 250-byte name", "new", false, earlierRecords,
     QString(246, 'a') + ".txt"},
    {"extend", "extend three records", "extend", false, earlierRecords},
    {"extend-none", "extend where there is no file", "extend", false, QByteArray()},
    {"quick", "quick save into three records", "quick", false, earlierRecords},
    {"new", "new file over three records", "new", true, earlierRecords},
    {"new-short", "new file over a shorter file", "new", true, QByteArray("x\r\n")},
    {"extend", "extend three records", "extend", true, earlierRecords},
    {"quick", "quick save into three records", "quick", true, earlierRecords},
};

QByteArray expectedAfterSaving(const Kind& kind) {
    return QString(kind.mode) == "new" || kind.old.isNull() ? germanRecord : kind.old + germanRecord;
}

const char* const syscalls[] = {"openat", "write", "pwrite64", "pread64", "fsync", "fdatasync", "rename",
                                "renameat", "renameat2", "linkat", "unlinkat", "ftruncate", "fallocate",
                                "flock", "fchmod", "fchown", "close", "lseek", "newfstatat", "readlink",
                                // The note a save keeps on the file.
                                "fgetxattr", "fsetxattr", "fremovexattr"};
const char* const errors[] = {"ENOSPC", "EIO", "EINTR", "EAGAIN"};
const int callsTried = 4;

// The folder a kind saves in, with its file; a locked folder takes no new files.
QString prepare(const QTemporaryDir& place, const Kind& kind) {
    const QString path = place.filePath(kind.file);
    if (!kind.old.isNull())
        writeBytes(path, kind.old);
    if (kind.locked)
        allowWritingInto(place.path(), false);
    return path;
}

struct Run {
    int message = 0; // 0 when the saver was killed
    bool killed = false;
};

Run runSaver(const QString& mode, const QString& path, const QStringList& straceOptions = {}) {
    QProcess process;
    QStringList arguments {QCoreApplication::applicationFilePath(), "--save", mode, path};
    if (!straceOptions.isEmpty())
        arguments = QStringList {"-f", "-qq", "-o", "/dev/null"} + straceOptions + arguments;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(straceOptions.isEmpty() ? arguments.takeFirst() : QString("strace"), arguments);
    if (!process.waitForFinished(60'000))
        qFatal("the saver did not finish");
    if (process.exitStatus() == QProcess::CrashExit)
        return {0, true};
    // strace answers a tracee killed by a signal with 128 and the signal's number.
    if (process.exitCode() == 128 + 9)
        return {0, true};
    return {process.exitCode(), false};
}

// How often the save itself makes each system call, and how many of each come before it.
struct Calls {
    QMap<QString, int> before;
    QMap<QString, int> during;
    int unnamedCopy = 0; // the openat call that makes an unnamed copy, counted from the start
};

Calls countCalls(const Kind& kind) {
    QTemporaryDir place;
    const QString path = prepare(place, kind);
    QTemporaryDir logs;
    const QString log = logs.filePath("trace");
    QStringList traced;
    for (const char* name : syscalls)
        traced << name;
    QProcess process;
    process.start("strace", {"-f", "-qq", "-o", log, "-e", "trace=access," + traced.join(','),
                             QCoreApplication::applicationFilePath(), "--save", kind.mode, path});
    if (!process.waitForFinished(60'000) || process.exitStatus() != QProcess::NormalExit)
        qFatal("strace did not run the saver");
    allowWritingInto(place.path(), true);
    QFile file(log);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("strace left no trace");
    static const QRegularExpression call(R"(^\d+\s+(\w+)\()");
    Calls calls;
    int stage = 0;
    for (const QByteArray& line : file.readAll().split('\n')) {
        if (line.contains("\"save begins\"") || line.contains("\"save ends\"")) {
            ++stage;
            continue;
        }
        const auto match = call.match(QString::fromUtf8(line));
        if (match.hasMatch() && stage < 2)
            ++(stage == 0 ? calls.before : calls.during)[match.captured(1)];
        if (line.contains("O_TMPFILE") && match.captured(1) == "openat")
            calls.unnamedCopy = calls.before.value("openat") + calls.during.value("openat");
    }
    if (stage != 2)
        qFatal("the trace does not show the save");
    return calls;
}

QString ordinal(int n) { return QString::number(n) + (n == 1 ? "st" : n == 2 ? "nd" : n == 3 ? "rd" : "th"); }

void addTable(bool locked) {
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("syscall");
    QTest::addColumn<int>("when");
    QTest::addColumn<QString>("fault");
    const QByteArray only = qgetenv("SAVE_TABLE_MODE");
    for (int k = 0; k < int(std::size(kinds)); ++k) {
        const Kind& kind = kinds[k];
        if (kind.locked != locked || (!only.isEmpty() && only != kind.key))
            continue;
        const Calls calls = countCalls(kind);
        for (const char* name : syscalls) {
            const int made = std::min(calls.during.value(name), callsTried);
            for (int n = 1; n <= made; ++n) {
                const int when = calls.before.value(name) + n;
                for (const char* error : errors)
                    QTest::addRow("%s, %s fails at its %s call with %s", kind.name, name,
                                  qPrintable(ordinal(n)), error)
                        << k << QString(name) << when << QString(error);
                QTest::addRow("%s, killed at its %s %s", kind.name, qPrintable(ordinal(n)), name)
                    << k << QString(name) << when << QString("KILL");
            }
        }
    }
}

} // namespace

class SaveTableTest : public QObject {
    Q_OBJECT

    // Runs the saver under strace with the options, and checks what it said against what the folder holds.
    void check(const Kind& k, const QStringList& straceOptions, bool killing) {
        QTemporaryDir place;
        const QString path = prepare(place, k);
        const auto unlocked = qScopeGuard([&] {
            allowWritingInto(place.path(), true);
        });
        const Run run = runSaver(k.mode, path, straceOptions);
        const QByteArray after = QFile::exists(path) ? bytesOf(path) : QByteArray();
        const QByteArray saved = expectedAfterSaving(k);
        QCOMPARE(run.killed, killing);
        if (run.killed) {
            // A kill in the moment an old file is rewritten in place can leave the new record over its start.
            const bool mixed = k.locked && QString(k.mode) == "new" && k.old.size() > saved.size() &&
                               after == saved + k.old.mid(saved.size());
            QVERIFY2(after == k.old || after == saved || mixed, after.constData());
        } else if (run.message == Message::saved) {
            QCOMPARE(after, saved);
        } else {
            QCOMPARE(run.message, int(Message::notSaved));
            QCOMPARE(after, k.old);
        }
        const QStringList left = after.isNull() ? QStringList() : QStringList {k.file};
        const QStringList files = filesIn(place.path());
        if (run.killed && files != left) {
            // A copy killed in the moment between its name and its place stays hidden until the next save.
            QCOMPARE(files.size(), left.size() + 1);
            for (const QString& file : files)
                QVERIFY2(file == k.file || file.startsWith('.'), qPrintable(file));
            const Run again = runSaver(k.mode, path);
            QCOMPARE(again.message, int(Message::saved));
            QCOMPARE(filesIn(place.path()), QStringList {k.file});
        } else {
            QCOMPARE(files, left);
        }
    }

    void checkOneRun() {
        QFETCH(int, kind);
        QFETCH(QString, syscall);
        QFETCH(int, when);
        QFETCH(QString, fault);
        const QString injection = fault == "KILL" ? ":signal=KILL" : ":error=" + fault;
        const QString inject = "inject=" + syscall + injection + ":when=" + QString::number(when);
        check(kinds[kind], {"-e", "trace=" + syscall, "-e", inject}, fault == "KILL");
    }

private slots:
    void init() {
        QVERIFY2(QFile::exists("/usr/bin/strace"),
                 "strace is missing: scripts/install-deps.sh test installs it");
    }

    void inAWritableFolder_data() { addTable(false); }
    void inAWritableFolder() { checkOneRun(); }

    void inAFolderWithoutWritePermission_data() {
        if (geteuid() == 0)
            QFAIL("root writes into any folder: run this as a user without root, as the suite's CTest entry "
                  "does through tests/as-nobody.sh");
        addTable(true);
    }
    void inAFolderWithoutWritePermission() { checkOneRun(); }

    // Where a file system has no unnamed files or cannot exchange two names (NFS, FAT, some user-space
    // ones), the copy has its hidden name from the start, or takes the file's place by a plain rename.
    void savingWhereTheFileSystemLacksUnnamedFilesOrExchange_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QStringList>("straceOptions");
        for (int k = 0; k < int(std::size(kinds)); ++k) {
            if (kinds[k].locked)
                continue;
            const Calls calls = countCalls(kinds[k]);
            if (calls.unnamedCopy == 0)
                continue;
            const QStringList noUnnamedFiles {"-e", "inject=openat:error=EOPNOTSUPP:when=" +
                                                        QString::number(calls.unnamedCopy)};
            const QStringList noExchange {"-e", "inject=renameat2:error=EINVAL"};
            const QStringList traced {"-e", "trace=openat,renameat2,pwrite64,fsync"};
            QTest::addRow("%s, no unnamed files", kinds[k].name) << k << traced + noUnnamedFiles;
            QTest::addRow("%s, no exchange of names", kinds[k].name) << k << traced + noExchange;
            QTest::addRow("%s, neither", kinds[k].name) << k << traced + noUnnamedFiles + noExchange;
            for (const char* step : {"pwrite64", "fsync"})
                QTest::addRow("%s, no unnamed files, killed at its first %s", kinds[k].name, step)
                    << k
                    << traced + noUnnamedFiles +
                           QStringList {"-e", QString("inject=%1:signal=KILL:when=%2")
                                                  .arg(step)
                                                  .arg(calls.before.value(step) + 1)};
        }
    }

    void savingWhereTheFileSystemLacksUnnamedFilesOrExchange() {
        QFETCH(int, kind);
        QFETCH(QStringList, straceOptions);
        check(kinds[kind], straceOptions, straceOptions.join(' ').contains("signal=KILL"));
    }

    // NFS without a lock service, and some user-space file systems, have no flock: saving goes on
    // without it, as other programs there do.
    void savingWhereFilesCannotBeLocked_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("error");
        for (int k = 0; k < int(std::size(kinds)); ++k)
            for (const char* error : {"ENOLCK", "EOPNOTSUPP", "ENOSYS"})
                if (!kinds[k].locked)
                    QTest::addRow("%s, flock answers %s", kinds[k].name, error) << k << QString(error);
    }

    void savingWhereFilesCannotBeLocked() {
        QFETCH(int, kind);
        QFETCH(QString, error);
        const Kind& k = kinds[kind];
        QTemporaryDir place;
        const QString path = prepare(place, k);
        const Run run = runSaver(k.mode, path, {"-e", "trace=flock", "-e", "inject=flock:error=" + error});
        QCOMPARE(run.message, int(Message::saved));
        QCOMPARE(bytesOf(path), expectedAfterSaving(k));
        QCOMPARE(filesIn(place.path()), QStringList {k.file});
    }
};

int main(int argc, char** argv) {
    if (argc == 4 && std::strcmp(argv[1], "--save") == 0)
        return saveOnce(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    QCoreApplication application(argc, argv);
    SaveTableTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_save_table.moc"
