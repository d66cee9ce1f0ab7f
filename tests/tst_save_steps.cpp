#include "support/Files.h"
#include "toolkit/base/Exceptions.h"
#include "toolkit/io/FileSave.h"
#include "toolkit/platform/Saving.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <functional>
#include <optional>
#include <tuple>

#ifdef Q_OS_WIN
#include "support/Wine.h"

#include <windows.h>
#else
#include <cerrno>
#include <cstdio>
#include <sys/file.h>
#include <sys/xattr.h>
#include <unistd.h>
#endif

using namespace toolkit;
using namespace toolkit::platform;

// Every step of each kind of save made to fail with each error a system gives, and the save stopped at
// each as a kill would stop it, through primitives that wrap the system's own: whatever happens, the file
// holds its old bytes and the save failed, or the new record and it succeeded, and nothing else stays. A
// stopped save may leave one hidden copy, and the next save of the file leaves the file alone with whole
// records. The same table runs on every system; on Linux, strace's table checks the system calls too.

namespace {

const Failure errors[] = {Failure::NoRoom, Failure::Io, Failure::Interrupted, Failure::NoPermission,
                          Failure::NoLocks};

const char* nameOf(Failure failure) {
    switch (failure) {
    case Failure::NoRoom:
        return "no room";
    case Failure::Io:
        return "an I/O error";
    case Failure::Interrupted:
        return "interrupted";
    case Failure::NoPermission:
        return "no permission";
    case Failure::NoLocks:
        return "no lock support";
    default:
        return "another error";
    }
}

// The system's primitives, but that the k-th call of one kind fails with an error, or stops the save
// there: from then on nothing more reaches the disk, as after a kill. A stopped write leaves the first
// half of its bytes, as a kill in the middle of a large write does.
class FaultyFiles : public FilePrimitives {
public:
    QString kind;
    int when = 0;
    std::optional<Failure> error; // none: the save stops there
    QMap<QString, int> calls;
    QStringList copyNames;
    bool stopped = false;
    // Answers beyond the table's: from its k-th call on, a call answers times calls in a row with a
    // system's error. A replace answered so leaves the old file under the name aside where oldNameGoes
    // says, as Windows' ReplaceFileW does with ERROR_UNABLE_TO_MOVE_REPLACEMENT_2 when the old file could
    // not be put back either; moving it from there counts as the call "placeBack".
    struct Answer {
        QString call;
        int from = 1;
        int times = 1;
        Status status;
    };
    QList<Answer> answers;
    bool oldNameGoes = false;
    QString aside;
    // A file system with neither unnamed files nor name exchange, as Windows' are.
    bool plainNames = false;
    // What another program does in the moment a call is made, once, given the path the call names.
    QString meanwhileAt;
    std::function<void(const QString&)> meanwhile;
    // How often the save read every name of the folder.
    int folderReads = 0;

private:
    FilePrimitives& real = systemFiles();
    Descriptor::Handle folderHandle = Descriptor::none;

    // The answer for a call that does not reach the system, or none for one that does.
    void another(const char* call, const Folder& folder, const QString& name) {
        if (meanwhile && meanwhileAt == call)
            std::exchange(meanwhile, nullptr)(QDir(folder.path).filePath(name));
    }
    void another(const char* call) {
        if (meanwhile && meanwhileAt == call)
            std::exchange(meanwhile, nullptr)(QString());
    }

    std::optional<Status> fault(const char* call) {
        if (stopped)
            return Status {Failure::Io};
        const int n = ++calls[call];
        for (const Answer& answer : answers)
            if (answer.call == call && n >= answer.from && n < answer.from + answer.times)
                return answer.status;
        if (n != when || kind != call)
            return std::nullopt;
        if (error)
            return Status {*error};
        stopped = true;
        return Status {Failure::Io};
    }

    template <typename Call>
    Status step(const char* call, Call reach) {
        if (const auto stop = fault(call))
            return *stop;
        return reach();
    }

public:
    Status open(const QString& path, Opening how, Descriptor& file, FileFacts& facts) override {
        return step(how == Opening::ThroughLink ? "createThroughLink" : "open", [&] {
            return real.open(path, how, file, facts);
        });
    }
    Status pathOf(const Descriptor& file, QString& path) override {
        return step("pathOf", [&] {
            return real.pathOf(file, path);
        });
    }
    Status openFolder(const QString& path, Folder& folder) override {
        return step("openFolder", [&] {
            const Status opened = real.openFolder(path, folder);
            folderHandle = folder.handle.get();
            return opened;
        });
    }
    Abilities abilities(const Folder& folder) override {
        Abilities can = real.abilities(folder);
        if (plainNames)
            can = Abilities {false, false, true, can.names};
        return can;
    }
    QStringList namesIn(const Folder& folder, const QString& prefix) override {
        ++folderReads;
        return stopped ? QStringList() : real.namesIn(folder, prefix);
    }
    Status makeCopy(const Folder& folder, const QString& name, Descriptor& copy) override {
        if (!name.isEmpty())
            copyNames << name;
        return step(name.isEmpty() ? "makeUnnamedCopy" : "makeCopy", [&] {
            return real.makeCopy(folder, name, copy);
        });
    }
    Status openLeftCopy(const Folder& folder, const QString& name, Descriptor& copy) override {
        return step("openLeftCopy", [&] {
            return real.openLeftCopy(folder, name, copy);
        });
    }
    Status carryAccess(const Descriptor& old, const FileFacts& oldFacts, const Descriptor& copy) override {
        another("carryAccess");
        return step("carryAccess", [&] {
            return real.carryAccess(old, oldFacts, copy);
        });
    }
    Status lock(const Descriptor& file, bool take) override {
        if (!take)
            return stopped ? Status {Failure::Io} : real.lock(file, false);
        return step("tryLock", [&] {
            return real.lock(file, true);
        });
    }
    Status writeAt(const Descriptor& file, qint64 at, const char* data, qint64 size) override {
        const bool running = !stopped;
        if (const auto stop = fault("writeAt")) {
            if (running && stopped)
                std::ignore = real.writeAt(file, at, data, size / 2);
            return *stop;
        }
        return real.writeAt(file, at, data, size);
    }
    Status readAt(const Descriptor& file, qint64 at, char* data, qint64 size) override {
        return step("readAt", [&] {
            return real.readAt(file, at, data, size);
        });
    }
    Status cut(const Descriptor& file, qint64 size) override {
        return step("cut", [&] {
            return real.cut(file, size);
        });
    }
    Status allocate(const Descriptor& file, const Range& range, bool take) override {
        if (!take)
            return stopped ? Status {Failure::Io} : real.allocate(file, range, false);
        return step("reserve", [&] {
            return real.allocate(file, range, true);
        });
    }
    QList<Range> holes(const Descriptor& file, qint64 end) override {
        return stopped ? QList<Range>() : real.holes(file, end);
    }
    Status sync(const Descriptor& file) override {
        return step(file.get() == folderHandle ? "syncFolder" : "sync", [&] {
            return real.sync(file);
        });
    }
    Status facts(const Descriptor& file, FileFacts& facts) override {
        return step("facts", [&] {
            return real.facts(file, facts);
        });
    }
    Status factsOf(const QString& path, FileFacts& facts) override {
        return step("factsOf", [&] {
            return real.factsOf(path, facts);
        });
    }
    Status factsIn(const Folder& folder, const QString& name, FileFacts& facts) override {
        another("factsIn", folder, name);
        return step("factsIn", [&] {
            return real.factsIn(folder, name, facts);
        });
    }
    Status placeNew(const Folder& folder, const QString& from, const QString& to, Descriptor& copy) override {
        if (from.isEmpty())
            copyNames << to;
        another("placeNew", folder, to);
        return step(from.isEmpty()  ? "nameCopy"
                    : from == aside ? "placeBack"
                                    : "placeNew",
                    [&] {
                        return real.placeNew(folder, from, to, copy);
                    });
    }
    Status replace(const Folder& folder, const QString& from, const QString& to, const QString& aside,
                   Descriptor& copy) override {
        if (aside == from)
            return step("exchange", [&] {
                return real.replace(folder, from, to, aside, copy);
            });
        const bool running = !stopped;
        const std::optional<Status> answer = fault("replace");
        if (!answer)
            return real.replace(folder, from, to, aside, copy);
        if (running && oldNameGoes) {
            copy.close();
            QFile::rename(QDir(folder.path).filePath(to), QDir(folder.path).filePath(aside));
            this->aside = aside;
        }
        return *answer;
    }
    Status remove(const Folder& folder, const QString& name) override {
        return step("remove", [&] {
            return real.remove(folder, name);
        });
    }
    Status readNote(const Descriptor& file, QByteArray& note) override {
        return step("readNote", [&] {
            return real.readNote(file, note);
        });
    }
    Status writeNote(const Descriptor& file, const QByteArray& note) override {
        return step(note.isEmpty() ? "clearNote" : "writeNote", [&] {
            return real.writeNote(file, note);
        });
    }
};

// A record large enough that half of it is a torn record, not a short one.
const QByteArray record =
    QByteArray(germanRecord).replace("Notiz:\t\t", "Notiz:\t\t" + QByteArray(20000, 'n'));

struct Kind {
    const char* name;
    FileSave::Mode mode;
    QByteArray old; // null where there is no file yet
    bool locked;    // in a folder without write permission, where the file is rewritten in place
};

const Kind kinds[] = {
    {"new file over three records", FileSave::Mode::Replace, earlierRecords, false},
    {"new file where there is none", FileSave::Mode::Replace, QByteArray(), false},
    {"extend three records", FileSave::Mode::Append, earlierRecords, false},
    {"extend where there is no file", FileSave::Mode::Append, QByteArray(), false},
#ifndef Q_OS_WIN
    {"new file over three records in a folder without write permission", FileSave::Mode::Replace,
     earlierRecords, true},
    {"extend three records in a folder without write permission", FileSave::Mode::Append, earlierRecords,
     true},
#endif
};

QByteArray afterSaving(const Kind& kind, const QByteArray& before) {
    return kind.mode == FileSave::Mode::Replace || before.isNull() ? record : before + record;
}

bool save(const QString& path, const Kind& kind, FilePrimitives& files) {
    try {
        FileSave saving(path, kind.mode, files);
        saving.commit(record);
        return true;
    } catch (const IOException&) {
        return false;
    }
}

// The folder a kind saves in, with its file, locked where the kind says; unlocked when it goes.
class Place {
public:
    explicit Place(const Kind& kind) : kind_(kind), path_(dir_.filePath("records.txt")) {
        if (!kind.old.isNull())
            writeBytes(path_, kind.old);
        setLocked(kind.locked);
    }
    ~Place() { setLocked(false); }
    const QString& path() const { return path_; }
    QString folder() const { return dir_.path(); }
    void setLocked(bool locked) { allowWritingInto(dir_.path(), !locked); }

private:
    const Kind& kind_;
    QTemporaryDir dir_;
    QString path_;
};

QByteArray contentOf(const QString& path) { return QFile::exists(path) ? bytesOf(path) : QByteArray(); }

#ifdef Q_OS_WIN
// A share's root, \\server\share\, which Wine cannot give, stood in for by a folder: the paths under the
// root with its slash, short or long (\\?\UNC\server\share\), name the folder's files, and the system
// names the files by the short form, as Windows does. Anything else under the share, its root without the
// slash among them, reaches the system as it is.
class SharedRootFiles final : public FaultyFiles {
public:
    explicit SharedRootFiles(const QString& folder) : folder_(folder + '/') {}
    QStringList foldersOpened;

    Status open(const QString& path, Opening how, Descriptor& file, FileFacts& facts) override {
        return FaultyFiles::open(inFolder(path), how, file, facts);
    }
    Status pathOf(const Descriptor& file, QString& path) override {
        const Status found = FaultyFiles::pathOf(file, path);
        if (path.startsWith(folder_, Qt::CaseInsensitive))
            path = "//server/share/" + path.mid(folder_.size());
        return found;
    }
    Status openFolder(const QString& path, Folder& folder) override {
        foldersOpened << path;
        return FaultyFiles::openFolder(inFolder(path), folder);
    }
    Status factsOf(const QString& path, FileFacts& facts) override {
        return FaultyFiles::factsOf(inFolder(path), facts);
    }

private:
    QString inFolder(const QString& path) const {
        const QString plain = QDir::fromNativeSeparators(path);
        for (const QString root : {"//server/share/", "//?/UNC/server/share/"}) {
            if (plain.startsWith(root, Qt::CaseInsensitive))
                return folder_ + plain.mid(root.size());
        }
        return path;
    }

    QString folder_;
};
#endif

} // namespace

class SaveStepsTest : public QObject {
    Q_OBJECT

private slots:
    void everyStepFailsOrStopsAndTheFileStaysWhole_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("call");
        QTest::addColumn<int>("when");
        QTest::addColumn<int>("error"); // -1: the save stops there
        for (int k = 0; k < int(std::size(kinds)); ++k) {
#ifndef Q_OS_WIN
            if (kinds[k].locked && geteuid() == 0)
                continue;
#endif
            FaultyFiles counting;
            {
                const Place place(kinds[k]);
                if (!save(place.path(), kinds[k], counting))
                    qFatal("%s: the save fails without a fault", kinds[k].name);
            }
            for (auto it = counting.calls.cbegin(); it != counting.calls.cend(); ++it) {
                for (int n = 1; n <= std::min(it.value(), 4); ++n) {
                    for (const Failure error : errors)
                        QTest::addRow("%s, %s fails at its call %d with %s", kinds[k].name,
                                      qPrintable(it.key()), n, nameOf(error))
                            << k << it.key() << n << int(error);
                    QTest::addRow("%s, stopped at its call %d of %s", kinds[k].name, n, qPrintable(it.key()))
                        << k << it.key() << n << -1;
                }
            }
        }
    }

    void everyStepFailsOrStopsAndTheFileStaysWhole() {
        QFETCH(int, kind);
        QFETCH(QString, call);
        QFETCH(int, when);
        QFETCH(int, error);
        const Kind& k = kinds[kind];
        Place place(k);
        FaultyFiles faulty;
        faulty.kind = call;
        faulty.when = when;
        if (error >= 0)
            faulty.error = Failure(error);

        const bool saved = save(place.path(), k, faulty);
        const QByteArray after = contentOf(place.path());
        const QStringList left = after.isNull() ? QStringList() : QStringList {"records.txt"};

        if (!faulty.stopped) {
#ifdef Q_OS_WIN
            // Windows cannot exchange two names: once the copy took the old file's place, a folder that
            // fails to keep its entry cannot get the old file back.
            if (!saved && call == "syncFolder" && after == afterSaving(k, k.old))
                return;
#endif
            QCOMPARE(after, saved ? afterSaving(k, k.old) : k.old);
            place.setLocked(false);
            QCOMPARE(filesIn(place.folder()), left);
            return;
        }
        // Stopped: the old content, the new, a torn extension, or a rewrite in place over the old start.
        const bool torn = k.mode == FileSave::Mode::Append && after.startsWith(k.old) &&
                          record.startsWith(after.mid(k.old.size()));
        qsizetype written = 0;
        while (written < after.size() && written < record.size() && after[written] == record[written])
            ++written;
        const bool overStart = k.locked && after.mid(written) == k.old.mid(written);
        QVERIFY2(after == k.old || after == afterSaving(k, k.old) || torn || overStart,
                 after.left(200).constData());
        place.setLocked(false);
        const QStringList files = filesIn(place.folder());
        QVERIFY2(files.size() <= left.size() + 1, qPrintable(files.join(", ")));
        for (const QString& file : files)
            QVERIFY2(left.contains(file) || file.startsWith('.'), qPrintable(file));

        // The next save repairs what the stopped one left: whole records, and the file alone.
        place.setLocked(k.locked);
        const QByteArray landed = after == afterSaving(k, k.old) ? after : k.old;
        QVERIFY(save(place.path(), k, systemFiles()));
#ifdef Q_OS_WIN
        if (runsUnderWine() && torn && after != k.old && after != landed)
            QEXPECT_FAIL("", "Wine's files have no named streams, so a killed extension leaves no note",
                         Abort);
#endif
        QCOMPARE(contentOf(place.path()), afterSaving(k, landed));
        place.setLocked(false);
        QCOMPARE(filesIn(place.folder()), QStringList {"records.txt"});
    }

    // Answers of Windows' that Wine never gives, and file systems without locks, each under the same
    // policy on every system: the Windows codes name what each row imitates.
    void whatWindowsAnswersASaveGetsOver_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("call");
        QTest::addColumn<int>("times");
        QTest::addColumn<int>("failure");
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("movesFailing");
        QTest::addColumn<bool>("saved");
        const int always = 1000;
        const auto row = [](const char* name, int kind, const char* call, int times, Failure failure,
                            int code, int movesFailing, bool saved) {
            QTest::newRow(name) << kind << QString(call) << times << int(failure) << code << movesFailing
                                << saved;
        };
        row("new file over three records, the replacement refused once for sharing (32), as a virus "
            "scanner holds a file",
            0, "replace", 1, Failure::InUse, 32, 0, true);
        row("new file over three records, the replacement refused for sharing every time (1175), as "
            "another program keeps it open: rewritten in place",
            0, "replace", always, Failure::InUse, 1175, 0, true);
        row("new file over three records, the copy could not follow the old file moved aside, both names as "
            "they were (1176): tried again",
            0, "replace", 1, Failure::InUse, 1176, 0, true);
        row("new file over three records, 1176 every time: rewritten in place", 0, "replace", always,
            Failure::InUse, 1176, 0, true);
        row("new file over three records, the old file aside and not put back, the copy not moved into the "
            "name (1177)",
            0, "replace", 1, Failure::Other, 1177, 0, true);
        row("new file over three records, 1177, and the first move of the copy fails too", 0, "replace", 1,
            Failure::Other, 1177, 1, true);
        row("new file over three records, 1177, and every move of the copy fails: the old file goes back "
            "and is rewritten in place",
            0, "replace", 1, Failure::Other, 1177, always, true);
        row("new file over three records, 1177, and every move of either fails: both texts stay", 0,
            "replace", 1, Failure::Other, 1177, always, false);
        row("new file where there is none, an indexer holds the new copy for a moment (32)", 1, "placeNew", 2,
            Failure::InUse, 32, 0, true);
        row("new file over three records, the file itself held without sharing for a moment (32), as another "
            "program lets go of it just after the dialog",
            0, "open", 3, Failure::InUse, 32, 0, true);
        row("extend three records, the file itself held without sharing for a moment (32)", 2, "open", 3,
            Failure::InUse, 32, 0, true);
        row("extend three records, the file itself held without sharing all the time (32)", 2, "open", always,
            Failure::InUse, 32, 0, false);
        row("extend three records where the file system has no locks (50), as on a WebDAV drive", 2,
            "tryLock", always, Failure::NoLocks, 50, 0, true);
        row("new file over three records where the file system has no locks (1), as on a FUSE drive", 0,
            "tryLock", always, Failure::NoLocks, 1, 0, true);
        row("extend three records, the lock refused for a reason other than another's lock (87)", 2,
            "tryLock", always, Failure::Other, 87, 0, false);
    }

    void whatWindowsAnswersASaveGetsOver() {
        QFETCH(int, kind);
        QFETCH(QString, call);
        QFETCH(int, times);
        QFETCH(int, failure);
        QFETCH(int, code);
        QFETCH(int, movesFailing);
        QFETCH(bool, saved);
        const Kind& k = kinds[kind];
        Place place(k);
        FaultyFiles faulty;
        faulty.answers << FaultyFiles::Answer {call, 1, times, Status {Failure(failure), code}};
        if (movesFailing)
            faulty.answers << FaultyFiles::Answer {"placeNew", 1, movesFailing, Status {Failure::Io, 0}};
        if (!saved && code == 1177)
            faulty.answers << FaultyFiles::Answer {"placeBack", 1, movesFailing, Status {Failure::Io, 0}};
        faulty.oldNameGoes = code == 1177;
        faulty.plainNames = true;

        QCOMPARE(save(place.path(), k, faulty), saved);
        const QStringList files = filesIn(place.folder());
        if (saved) {
            QCOMPARE(bytesOf(place.path()), afterSaving(k, k.old));
            QCOMPARE(files, QStringList {"records.txt"});
#ifdef Q_OS_WIN
            QVERIFY(!(GetFileAttributesW(
                          reinterpret_cast<const wchar_t*>(QDir::toNativeSeparators(place.path()).utf16())) &
                      FILE_ATTRIBUTE_HIDDEN));
#endif
        } else if (code == 1177) {
            // No file has the name; the old text and the new wait under hidden names.
            QCOMPARE(files.size(), 2);
            QList<QByteArray> texts;
            for (const QString& name : files) {
                QVERIFY2(name.startsWith(".records.txt~"), qPrintable(name));
                texts << bytesOf(QDir(place.folder()).filePath(name));
            }
            QList<QByteArray> both {k.old, record};
            std::sort(texts.begin(), texts.end());
            std::sort(both.begin(), both.end());
            QCOMPARE(texts, both);
        } else {
            QCOMPARE(bytesOf(place.path()), k.old);
            QCOMPARE(files, QStringList {"records.txt"});
        }
    }

    // A copy's name is one nobody can know in advance, and fits the folder however long the file's name,
    // cut at a character, never inside one.
    void aCopysNameIsNewEachTimeAndCutAtACharacter_data() {
        QTest::addColumn<QString>("name");
        QTest::newRow("a short name") << "records.txt";
        QTest::newRow("a name of 125 Cyrillic letters, 250 bytes") << QString(121, QChar(0x0416)) + ".txt";
        QTest::newRow("a name of 63 letters beyond the first plane")
            << QString::fromUcs4(U"\U0001F600").repeated(61) + ".txt";
    }

    void aCopysNameIsNewEachTimeAndCutAtACharacter() {
        QFETCH(QString, name);
        QTemporaryDir place;
        const QString path = place.filePath(name);
        writeBytes(path, earlierRecords);
#ifdef Q_OS_WIN
        if (runsUnderWine() && name.toUtf8().size() > 245)
            QEXPECT_FAIL("", "Wine keeps names in the host's UTF-8, of at most 255 bytes", Abort);
#endif
        QStringList names;
        for (int i = 0; i < 2; ++i) {
            FaultyFiles files;
            // Where the file system makes unnamed copies, the name comes when the copy takes its place.
            QVERIFY(save(path, kinds[0], files));
            QCOMPARE(files.copyNames.size(), 1);
            names << files.copyNames;
        }
        QCOMPARE(bytesOf(path), record);
        QVERIFY(names[0] != names[1]);
        for (const QString& copy : names) {
            QVERIFY2(copy.startsWith('.'), qPrintable(copy));
            QVERIFY(QFile::encodeName(copy).size() <= 255);
            QCOMPARE(QString::fromUtf8(QFile::encodeName(copy)), copy);
            QVERIFY2(!copy.back().isHighSurrogate() &&
                         (copy.size() < 10 || !copy.at(copy.size() - 10).isHighSurrogate()),
                     qPrintable(copy));
            QVERIFY(name.startsWith(copy.mid(1, copy.size() - 10)));
        }
        QCOMPARE(filesIn(place.path()), QStringList {name});
    }

#ifndef Q_OS_WIN
    // A killed extension's note describes that extension alone: a record saved afterwards by a rewrite in
    // place, where no copy can take the file's place, is never cut by the next extension.
    void aRecordReportedSavedIsNeverCutByTheNextExtension_data() {
        QTest::addColumn<bool>("lockedFolder");
        QTest::newRow("in a folder without write permission") << true;
        QTest::newRow("a file with a second hard link") << false;
    }

    void aRecordReportedSavedIsNeverCutByTheNextExtension() {
        QFETCH(bool, lockedFolder);
        if (lockedFolder)
            QVERIFY2(geteuid() != 0, "root writes into any folder: run this as a user without root, as the "
                                     "suite's CTest entry does through tests/as-nobody.sh");
        const Kind& extending = kinds[lockedFolder ? 5 : 2];
        Place place(extending);
        if (!lockedFolder)
            QCOMPARE(link(QFile::encodeName(place.path()).constData(),
                          QFile::encodeName(place.folder() + "/second name.txt").constData()),
                     0);
        FaultyFiles killed;
        killed.kind = "writeAt";
        killed.when = 1;
        QVERIFY(!save(place.path(), extending, killed));
        QVERIFY(killed.stopped);
        // Longer than what the file held before the killed extension, shorter than where it would end.
        const QByteArray rewritten = germanRecord.repeated(8);
        QVERIFY(rewritten.size() > extending.old.size() &&
                rewritten.size() < extending.old.size() + record.size());
        {
            FileSave saving(place.path(), FileSave::Mode::Replace);
            saving.commit(rewritten);
        }
        QCOMPARE(contentOf(place.path()), rewritten);
        {
            FileSave saving(place.path(), FileSave::Mode::Append);
            saving.commit(record);
        }
        QCOMPARE(contentOf(place.path()), rewritten + record);
    }

    // A note that cannot describe the file is neither trusted nor computed with; the extension replaces
    // it and leaves none. One that describes a record the file ends inside still cuts that record away.
    void aNoteThatCannotDescribeTheFileIsIgnored_data() {
        QTest::addColumn<QByteArray>("note");
        QTest::addColumn<qint64>("kept"); // how much of the earlier records stays
        // A note as an extension writes it: where it starts, its length, and the 64-bit FNV-1a of its
        // first 64 bytes.
        const auto fingerprint = [](const QByteArray& bytes) {
            quint64 hash = 14695981039346656037ull;
            for (const char byte : bytes)
                hash = (hash ^ quint8(byte)) * 1099511628211ull;
            return QByteArray::number(hash, 16).rightJustified(16, '0');
        };
        const qint64 from = earlierRecords.size() - 100;
        const QByteArray head = fingerprint(earlierRecords.mid(from, 64));
        const QByteArray at = QByteArray::number(from);
        const qint64 all = earlierRecords.size();
        QTest::newRow("a negative length") << QByteArray("extending -5 100 " + head) << all;
        QTest::newRow("an end past the largest length")
            << QByteArray("extending 1 9223372036854775807 " + fingerprint(earlierRecords.mid(1, 64))) << all;
        QTest::newRow("the form an earlier version wrote") << QByteArray("0 309") << all;
        QTest::newRow("a length written with a sign")
            << QByteArray("extending +" + at + " 300 " + head) << all;
        QTest::newRow("a record other than the one the file ends in")
            << QByteArray("extending " + at + " 300 " + fingerprint("another record")) << all;
        QTest::newRow("an extension the file holds whole")
            << QByteArray("extending " + at + " 100 " + head) << all;
        QTest::newRow("no note of the save's at all") << QByteArray("\xff\xfe garbage") << all;
        QTest::newRow("an extension the file ends inside, cut away")
            << QByteArray("extending " + at + " 300 " + head) << from;
    }

    void aNoteThatCannotDescribeTheFileIsIgnored() {
        QFETCH(QByteArray, note);
        QFETCH(qint64, kept);
        const Kind& extending = kinds[2];
        Place place(extending);
        const QByteArray path = QFile::encodeName(place.path());
        QCOMPARE(setxattr(path.constData(), "user.mensurio.save", note.constData(), note.size(), 0), 0);
        for (int i = 0; i < 2; ++i) {
            FileSave saving(place.path(), FileSave::Mode::Append);
            saving.commit(record);
        }
        QCOMPARE(contentOf(place.path()), earlierRecords.left(kept) + record + record);
        char left[16];
        QCOMPARE(getxattr(path.constData(), "user.mensurio.save", left, sizeof left), -1);
        QCOMPARE(errno, ENODATA);
    }

    // A copy another instance is putting in place stays named on the file through an extension, so that a
    // kill of that instance still leaves its copy to the next save.
    void anotherSavesCopyStaysNamedThroughAnExtension() {
        const Kind& k = kinds[2];
        Place place(k);
        const QString copy = place.folder() + "/.records.txt~inflight";
        writeBytes(copy, "another instance's copy\r\n");
        QFile held(copy);
        QVERIFY(held.open(QIODevice::ReadOnly));
        QCOMPARE(flock(held.handle(), LOCK_EX), 0);
        const QByteArray path = QFile::encodeName(place.path());
        const QByteArray note = "copies .records.txt~inflight";
        QCOMPARE(setxattr(path.constData(), "user.mensurio.save", note.constData(), note.size(), 0), 0);
        const auto extend = [&] {
            FileSave saving(place.path(), FileSave::Mode::Append);
            saving.commit(record);
        };
        extend();
        QCOMPARE(contentOf(place.path()), k.old + record);
        QVERIFY(QFile::exists(copy));
        char left[64];
        const ssize_t got = getxattr(path.constData(), "user.mensurio.save", left, sizeof left);
        QCOMPARE(QByteArray(left, int(std::max<ssize_t>(got, 0))), note);
        held.close();
        extend();
        QCOMPARE(filesIn(place.folder()), QStringList {"records.txt"});
    }

    // Two new files over one old file at once: the second names its copy on the old file after the first
    // noted its own and is killed before its copy takes the place. The first leaves that name in its note,
    // so the next save removes the copy the kill left.
    void aCopyKilledWhileAnotherSaveRunsIsStillFound_data() {
        QTest::addColumn<bool>("plainNames");
        QTest::addColumn<QString>("stoppedAt");
        QTest::newRow("without unnamed files, the second stopped at its replacement") << true << "replace";
        QTest::newRow("without unnamed files, the second stopped writing its copy") << true << "writeAt";
        QTest::newRow("with unnamed files, the second stopped at its exchange") << false << "exchange";
    }

    void aCopyKilledWhileAnotherSaveRunsIsStillFound() {
        QFETCH(bool, plainNames);
        QFETCH(QString, stoppedAt);
        const Kind& k = kinds[0];
        Place place(k);
        FaultyFiles second;
        second.plainNames = plainNames;
        second.kind = stoppedAt;
        second.when = 1;
        FaultyFiles first;
        first.plainNames = plainNames;
        first.meanwhileAt = "carryAccess";
        first.meanwhile = [&](const QString&) {
            QVERIFY(!save(place.path(), k, second));
        };
        QVERIFY(save(place.path(), k, first));
        QVERIFY(second.stopped);
        QCOMPARE(filesIn(place.folder()).size(), 2);
        QVERIFY(save(place.path(), k, systemFiles()));
        QCOMPARE(contentOf(place.path()), record);
        QCOMPARE(filesIn(place.folder()), QStringList {"records.txt"});
    }

    // Another instance's copy can take the file's place between the open and the look at its name, which
    // a file system in user space leaves time for: the save opens the file again.
    void aFileReplacedBetweenItsOpenAndItsLookIsOpenedAgain_data() {
        QTest::addColumn<int>("kind");
        QTest::newRow("extend three records") << 2;
        QTest::newRow("new file over three records") << 0;
    }

    void aFileReplacedBetweenItsOpenAndItsLookIsOpenedAgain() {
        QFETCH(int, kind);
        const Kind& k = kinds[kind];
        Place place(k);
        const QByteArray other = "another instance's new file\r\n";
        FaultyFiles files;
        files.meanwhileAt = "factsIn";
        files.meanwhile = [&](const QString& path) {
            writeBytes(path + ".new", other);
            QCOMPARE(
                rename(QFile::encodeName(path + ".new").constData(), QFile::encodeName(path).constData()), 0);
        };
        QVERIFY(save(place.path(), k, files));
        QCOMPARE(contentOf(place.path()), afterSaving(k, other));
        QCOMPARE(filesIn(place.folder()), QStringList {"records.txt"});
    }

    // Where the file system cannot refuse to replace a name, as some in user space cannot, a new file still
    // never replaces one another program created in that moment.
    void aNewFileNeverReplacesOneThatAppearedMeanwhile_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("appears");
        QTest::addColumn<bool>("saved");
        QTest::newRow("new file where there is none") << 1 << false << true;
        QTest::newRow("new file, and another program creates the file meanwhile") << 1 << true << false;
        QTest::newRow("extend where there is no file, and another program creates it meanwhile")
            << 3 << true << true;
    }

    void aNewFileNeverReplacesOneThatAppearedMeanwhile() {
        QFETCH(int, kind);
        QFETCH(bool, appears);
        QFETCH(bool, saved);
        const Kind& k = kinds[kind];
        Place place(k);
        const QByteArray other = "another program's file\r\n";
        FaultyFiles files;
        files.plainNames = true;
        files.answers << FaultyFiles::Answer {"placeNew", 1, 1000, Status { Failure::Unsupported, EINVAL }};
        if (appears) {
            files.meanwhileAt = "placeNew";
            files.meanwhile = [&](const QString& path) {
                writeBytes(path, other);
            };
        }
        QCOMPARE(save(place.path(), k, files), saved);
        QCOMPARE(contentOf(place.path()), !appears ? record : saved ? other + record : other);
        QCOMPARE(filesIn(place.folder()), QStringList {"records.txt"});
    }

    // Saving a file that exists reads no folder, so it costs the same among any number of files, and names
    // planted where copies go are never opened.
    void aSavesWorkDoesNotGrowWithTheFolder_data() {
        QTest::addColumn<int>("kind");
        QTest::newRow("new file over three records") << 0;
        QTest::newRow("extend three records") << 2;
    }

    void aSavesWorkDoesNotGrowWithTheFolder() {
        QFETCH(int, kind);
        const Kind& k = kinds[kind];
        Place place(k);
        for (int i = 0; i < 200; ++i) {
            writeBytes(place.folder() + QString("/unrelated %1.txt").arg(i), "x");
            const QString planted = place.folder() + QString("/.records.txt~%1").arg(i, 8, 36, QChar('0'));
            QVERIFY(QFile::link("nowhere", planted));
        }
        FaultyFiles files;
        QVERIFY(save(place.path(), k, files));
        QCOMPARE(contentOf(place.path()), afterSaving(k, k.old));
        QCOMPARE(files.folderReads, 0);
        QCOMPARE(files.calls.value("openLeftCopy"), 0);
        QCOMPARE(filesIn(place.folder()).size(), 401);
    }
#endif

#ifdef Q_OS_WIN
    // A file at a share's root, as \\server\share\ or as the long form \\?\UNC\server\share\, is saved
    // into that root: its folder keeps the slash, without which a share's root is no folder at all.
    void aRecordGoesIntoTheRootOfAShare_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("root");
        for (const char* root : {"//server/share", R"(\\server\share)", R"(\\?\UNC\server\share)"}) {
            for (const int kind : {0, 1, 2, 3})
                QTest::addRow("%s at %s", kinds[kind].name, root) << kind << QString(root);
        }
    }

    void aRecordGoesIntoTheRootOfAShare() {
        QFETCH(int, kind);
        QFETCH(QString, root);
        const Kind& k = kinds[kind];
        Place place(k);
        SharedRootFiles files(place.folder());
        QVERIFY(save(root + (root.contains('\\') ? "\\" : "/") + "records.txt", k, files));
        QCOMPARE(contentOf(place.path()), afterSaving(k, k.old));
        QCOMPARE(filesIn(place.folder()), QStringList {"records.txt"});
        for (const QString& folder : files.foldersOpened)
            QVERIFY2(folder.endsWith('/'), qPrintable(folder));
    }
#endif
};

QTEST_GUILESS_MAIN(SaveStepsTest)
#include "tst_save_steps.moc"
