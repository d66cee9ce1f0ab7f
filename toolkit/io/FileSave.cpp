#include "toolkit/io/FileSave.h"

#include "toolkit/base/Exceptions.h"
#include "toolkit/platform/Saving.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <algorithm>
#include <chrono>
#include <thread>
#include <tuple>
#include <utility>

// How a save meets the disk, written once for every system over the primitives of
// toolkit/platform/Saving.h, each of which may fail.
//
// - The new content goes into a copy beside the file: unnamed where the file system makes such files, else
//   under a hidden name nobody can take in advance (".name~" and eight random letters), made only where
//   nothing is, and tried again under another name on a clash. The copy is written whole and synced,
//   then takes the old file's place in one step, by exchanging the two names where the file system can,
//   by a rename where not, and the folder is synced. So a failure at any step leaves the old file whole.
// - The copy carries the old file's access over first: owner, group, permissions, and the rest the system
//   keeps (an ACL, extended attributes and flags; attributes and the security descriptor). Where that
//   cannot be done, a copy would change who may read the file.
// - The file is rewritten in place only where no copy can take over: the folder takes no new files (no
//   write permission), the copy cannot be given the old file's access (another user's file, an ACL this
//   process may not set), or the file has other hard links, which see the new record only so. That rewrite
//   takes the room first, keeps the bytes it overwrites to put them back, and gives back the blocks it took.
// - An extension holds the file's exclusive lock from taking its length to its last byte, so that two
//   instances add their records whole one after the other, and a failure cuts the file back to that
//   length: it removes only its own bytes. It leaves a note on the file while it writes; the next
//   extension finds the note of one that was killed and cuts its torn record away.
// - A kill can leave a copy under its hidden name (between its naming and its place, or the old file once
//   the names were exchanged), or, rewriting in place, the new record over the start of the old content.
//   The next save of the file removes every hidden copy of it that its user owns and no save holds locked.
// - Another instance holds a record file's lock only for the milliseconds of one record; one that holds it
//   for three seconds makes a locked file, and the save fails instead of freezing the window.
// - A file another program holds open so that it cannot be replaced (Windows' sharing rules) is tried
//   again for a moment, as virus scanners, indexers and sync clients hold a new file only briefly, and
//   then rewritten in place, which such a program allows. A replacement that moves the old file away
//   before the copy comes moves it to a hidden name, so that a copy that cannot follow leaves the old
//   file to be put back. Where neither could be, the copy or the old file is moved into the empty name,
//   a few times.

namespace toolkit {

using namespace platform;

namespace {

[[noreturn]] void fail(const QString& path, const char* what, const QString& reason) {
    throw IOException(QString("cannot %1 %2: %3").arg(what, path, reason).toStdString());
}

[[noreturn]] void fail(const QString& path, const char* what, const Status& status) {
    fail(path, what, status.text());
}

void check(const Status& status, const QString& path, const char* what) {
    if (!status)
        fail(path, what, status);
}

Status lockWithinThreeSeconds(FilePrimitives& files, const Descriptor& file) {
    using namespace std::chrono;
    const auto giveUp = steady_clock::now() + seconds(3);
    for (auto pause = milliseconds(1);; pause = std::min(pause * 2, milliseconds(20))) {
        const Status tried = files.tryLock(file);
        if (tried.failure != Failure::HeldByAnother || steady_clock::now() >= giveUp)
            return tried;
        std::this_thread::sleep_for(pause);
    }
}

// A step tried again within about a second while it fails in a way that may pass, as another program's
// brief hold does.
template <typename Step, typename Passing>
Status triedAgain(Step step, Passing mayPass) {
    using namespace std::chrono;
    Status done = step();
    for (auto pause = milliseconds(50); !done && mayPass(done) && pause <= milliseconds(400); pause *= 2) {
        std::this_thread::sleep_for(pause);
        done = step();
    }
    return done;
}

// An exclusive lock on an open file, let go when it ends. Where the file system has no locks, the save
// goes on without one, as other programs there do.
class Lock {
public:
    Lock(FilePrimitives& files, const Descriptor& file) : files_(files), file_(file) {}
    Lock(const Lock&) = delete;
    Lock& operator=(const Lock&) = delete;
    ~Lock() { release(); }

    Status take() {
        const Status taken = lockWithinThreeSeconds(files_, file_);
        held_ = bool(taken);
        return taken.failure == Failure::NoLocks ? Status() : taken;
    }
    void release() {
        if (std::exchange(held_, false))
            files_.unlock(file_);
    }

private:
    FilePrimitives& files_;
    const Descriptor& file_;
    bool held_ = false;
};

constexpr int randomLetters = 8;
const char letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";

// The start every copy's name of the file shares: the name cut at a character, never inside one, so that
// the whole fits the folder's limit in the units it counts.
QString copyPrefixOf(const QString& name, const NameLimit& limit) {
    const auto length = [&](const QString& text) {
        return limit.utf16 ? text.size() : QFile::encodeName(text).size();
    };
    const qsizetype room = limit.length - 2 - randomLetters;
    QString kept;
    for (qsizetype at = 0; at < name.size();) {
        const qsizetype next = name.at(at).isHighSurrogate() && at + 1 < name.size() ? at + 2 : at + 1;
        if (length(kept + name.mid(at, next - at)) > room)
            break;
        kept += name.mid(at, next - at);
        at = next;
    }
    return '.' + kept + '~';
}

QString randomName(const QString& prefix) {
    QString name = prefix;
    for (int i = 0; i < randomLetters; ++i)
        name += QChar(letters[QRandomGenerator::system()->bounded(int(sizeof letters - 1))]);
    return name;
}

bool isCopyName(const QString& name, const QString& prefix) {
    if (name.size() != prefix.size() + randomLetters || !name.startsWith(prefix))
        return false;
    return std::all_of(name.begin() + prefix.size(), name.end(), [](QChar c) {
        return QLatin1String(letters).contains(c);
    });
}

} // namespace

struct FileSave::Target {
    FilePrimitives& files;
    Mode mode;
    QString path;          // as the user picked it
    Folder folder;         // where the file lies, at the end of its links
    QString name;          // the file's own name in that folder
    Descriptor file;       // the file appended to or replaced; none while there is no file
    bool readable = false; // rewriting in place reads back the bytes it overwrites, to put them back
    bool created = false;  // made empty through a link by this save, and removed unless it is saved
    Abilities abilities;
    QString copyPrefix;
    Descriptor copy;  // the new content before it takes the file's place
    QString copyName; // the copy's hidden name, empty while it has none in the folder
    bool done = false;

    Target(FilePrimitives& primitives, Mode saveMode, const QString& picked)
        : files(primitives)
        , mode(saveMode)
        , path(picked) {}
    Target(const Target&) = delete;
    Target& operator=(const Target&) = delete;
    ~Target() {
        // Windows removes no file that is open without sharing.
        copy.close();
        if (!copyName.isEmpty())
            files.remove(folder, copyName);
        FileFacts named;
        FileFacts made;
        if (created && !done && files.factsIn(folder, name, named) && files.facts(file, made) &&
            named.id == made.id)
            files.remove(folder, name);
    }
};

namespace {

// A copy a save left when it was killed holds no lock any more; one that another instance is putting in
// place right now holds its lock, and stays. Other users' files under such names are never touched.
void removeLeftCopies(FileSave::Target& target) {
    FilePrimitives& files = target.files;
    for (const QString& name : files.namesIn(target.folder, target.copyPrefix)) {
        Descriptor left;
        if (!isCopyName(name, target.copyPrefix) || !files.openLeftCopy(target.folder, name, left))
            continue;
        const Status locked = files.tryLock(left);
        FileFacts opened;
        FileFacts named;
        if ((locked || locked.failure == Failure::NoLocks) && files.facts(left, opened) &&
            files.factsIn(target.folder, name, named) && opened.id == named.id)
            files.remove(target.folder, name);
    }
}

// Finds the folder and the name of the file the path opened, or of the one it would create.
void locate(FileSave::Target& target) {
    FilePrimitives& files = target.files;
    QString real = QFileInfo(target.path).absoluteFilePath();
    if (target.file)
        check(files.pathOf(target.file, real), target.path, "open");
    real = QDir::cleanPath(real);
    const qsizetype slash = real.lastIndexOf('/');
    target.name = real.mid(slash + 1);
    check(files.openFolder(slash == 0 ? QString("/") : real.left(slash), target.folder), target.path, "open");
    FileFacts opened;
    FileFacts named;
    // The links changed between the open and the look at them.
    if (target.file && (!files.facts(target.file, opened) ||
                        !files.factsIn(target.folder, target.name, named) || opened.id != named.id))
        fail(target.path, "open", "its links changed meanwhile");
    target.abilities = files.abilities(target.folder);
    target.copyPrefix = copyPrefixOf(target.name, files.nameLimit(target.folder));
}

// Opens the user's path itself, as a shell's > does, so that the system's rules for links in shared
// folders apply to every name the save opens or creates.
void openPath(FileSave::Target& target) {
    FilePrimitives& files = target.files;
    const bool replacing = target.mode == FileSave::Mode::Replace;
    Status opened = files.open(target.path, replacing, target.file);
    target.readable = replacing && opened;
    if (replacing && opened.failure == Failure::NoPermission)
        opened = files.open(target.path, false, target.file);
    if (opened.failure == Failure::NotFound) {
        // A link that points to nothing yet gets its file there, where the kernel allows it.
        opened = files.createThroughLink(target.path, target.file);
        target.created = target.readable = bool(opened);
        if (opened.failure == Failure::NotFound)
            opened = Status();
    }
    check(opened, target.path, "open");
    locate(target);
    removeLeftCopies(target);
}

// The copy the new content goes into, in the file's folder so that it takes the file's place without
// moving, locked so that no other save takes it for a left one.
Status makeCopy(FileSave::Target& target) {
    FilePrimitives& files = target.files;
    Status made;
    if (target.abilities.unnamedFiles) {
        made = files.makeUnnamedCopy(target.folder, target.copy);
        target.abilities.unnamedFiles = made.failure != Failure::Unsupported;
    }
    for (int attempt = 0; !target.abilities.unnamedFiles && attempt < 100; ++attempt) {
        const QString name = randomName(target.copyPrefix);
        made = files.makeCopy(target.folder, name, target.copy);
        if (made)
            target.copyName = name;
        if (made.failure != Failure::Exists)
            break;
    }
    if (made)
        std::ignore = files.tryLock(target.copy);
    return made;
}

void dropCopy(FileSave::Target& target) {
    target.copy.close();
    if (!target.copyName.isEmpty())
        target.files.remove(target.folder, std::exchange(target.copyName, QString()));
}

void openForAppending(FileSave::Target& target) {
    openPath(target);
    // A file that does not exist yet is made whole on commit, like a new one.
    if (!target.file)
        check(makeCopy(target), target.path, "create");
}

void openForReplacing(FileSave::Target& target) {
    openPath(target);
    FileFacts old;
    if (target.file)
        check(target.files.facts(target.file, old), target.path, "open");
    // Every name of a file with other hard links sees the new record only when it is rewritten in place.
    if (target.file && old.links > 1)
        return;
    const Status made = makeCopy(target);
    // A folder that takes no new files still lets an existing file be rewritten in place.
    if (!made && (!target.file || made.failure != Failure::NoPermission))
        fail(target.path, "create", made);
    if (made && target.file) {
        const Status carried = target.files.carryAccess(target.file, target.copy);
        if (!carried && carried.failure != Failure::NoPermission && carried.failure != Failure::Unsupported)
            fail(target.path, "open", carried);
        if (!carried)
            dropCopy(target);
    }
}

// Gives the unnamed copy a hidden name, so that it can take another's place.
void nameCopy(FileSave::Target& target) {
    for (int attempt = 0; target.copyName.isEmpty(); ++attempt) {
        const QString name = randomName(target.copyPrefix);
        const Status named = target.files.nameCopy(target.folder, target.copy, name);
        if (named)
            target.copyName = name;
        else if (named.failure != Failure::Exists || attempt == 100)
            fail(target.path, "replace", named);
    }
}

// Puts a complete copy where no file is. False, nothing changed, where another program created the file
// meanwhile.
bool placeNewFile(FileSave::Target& target) {
    FilePrimitives& files = target.files;
    FileFacts copy;
    check(files.facts(target.copy, copy), target.path, "create");
    // A scanner or an indexer may hold the new copy for a moment.
    const Status placed = triedAgain(
        [&] {
            return target.copyName.isEmpty()
                       ? files.nameCopy(target.folder, target.copy, target.name)
                       : files.placeNew(target.folder, target.copyName, target.name, target.copy);
        },
        [](const Status& refused) {
            return refused.failure == Failure::InUse;
        });
    if (placed.failure == Failure::Exists)
        return false;
    check(placed, target.path, "create");
    target.copyName.clear();
    if (const Status synced = files.syncFolder(target.folder); !synced) {
        FileFacts named;
        if (files.factsIn(target.folder, target.name, named) && named.id == copy.id)
            files.remove(target.folder, target.name);
        fail(target.path, "sync the folder of", synced);
    }
    return true;
}

// Puts a complete copy in the old file's place. Exchanged, the old file keeps the hidden name until the
// folder is on the disk, so that a folder that cannot be synced gets the old file back. False, nothing
// changed, where another program keeps the old file open so that it cannot go, or the old file put
// aside came back to its name.
bool placeOverOldFile(FileSave::Target& target) {
    FilePrimitives& files = target.files;
    // An instance appending to the old file finishes first; one that comes later finds the new file.
    Lock lock(files, target.file);
    check(lock.take(), target.path, "lock");
    nameCopy(target);
    bool exchanged = false;
    if (target.abilities.nameExchange) {
        const Status swapped = files.exchange(target.folder, target.copyName, target.name);
        target.abilities.nameExchange = swapped.failure != Failure::Unsupported;
        if (!swapped && target.abilities.nameExchange)
            fail(target.path, "replace", swapped);
        exchanged = bool(swapped);
    }
    if (!exchanged) {
        const QString aside = randomName(target.copyPrefix);
        Status replaced = triedAgain(
            [&] {
                return files.replace(target.folder, target.copyName, target.name, aside, target.copy);
            },
            [](const Status& refused) {
                return refused.failure == Failure::InUse;
            });
        if (replaced.failure == Failure::InUse)
            return false;
        FileFacts old;
        if (!replaced && files.factsIn(target.folder, target.name, old).failure == Failure::NotFound) {
            // The old file went aside and could not come back, nor the copy follow it. Whichever of the two
            // moves into the name first is kept there: the copy, the text the user asked for, or the old
            // file, which is then rewritten in place. Where neither moves, both stay under their names.
            bool oldBack = false;
            const Status placed = triedAgain(
                [&] {
                    const Status moved =
                        files.placeNew(target.folder, target.copyName, target.name, target.copy);
                    Descriptor none;
                    oldBack = !moved && files.placeNew(target.folder, aside, target.name, none);
                    return oldBack ? Status() : moved;
                },
                [](const Status&) {
                    return true;
                });
            if (oldBack)
                return false;
            if (placed) {
                replaced = placed;
                files.remove(target.folder, aside);
            } else {
                target.copyName.clear();
            }
        }
        if (replaced)
            target.copyName.clear();
        check(replaced, target.path, "replace");
    }
    if (const Status synced = files.syncFolder(target.folder); !synced) {
        if (exchanged && !files.exchange(target.folder, target.copyName, target.name))
            target.copyName.clear();
        fail(target.path, "sync the folder of", synced);
    }
    // The old file under the hidden name goes; should that fail, the end of the save tries once more.
    if (exchanged && files.remove(target.folder, target.copyName))
        target.copyName.clear();
    return true;
}

// What a killed extension left past its starting length goes, so that the file holds whole records only.
void repairKilledExtension(FileSave::Target& target, qint64 size) {
    FilePrimitives& files = target.files;
    qint64 from = 0;
    qint64 count = 0;
    if (!files.findExtension(target.folder, target.name, target.file, from, count))
        return;
    if (size > from && size < from + count) {
        check(files.cut(target.file, from), target.path, "repair");
        check(files.sync(target.file), target.path, "repair");
    }
    files.clearExtension(target.folder, target.name, target.file);
}

void append(FileSave::Target& target, const QByteArray& pending) {
    FilePrimitives& files = target.files;
    for (int attempt = 0;; ++attempt) {
        Lock lock(files, target.file);
        check(lock.take(), target.path, "lock");
        FileFacts opened;
        FileFacts named;
        check(files.facts(target.file, opened), target.path, "write");
        // A record written into a file that was removed since it was opened would be lost unseen.
        check(files.factsOf(target.path, named), target.path, "write");
        if (opened.id != named.id) {
            // Another instance replaced the file meanwhile; the record belongs in the new one.
            if (attempt == 3)
                fail(target.path, "write", "another program keeps replacing it");
            lock.release();
            check(files.open(target.path, false, target.file), target.path, "open");
            locate(target);
            continue;
        }
        repairKilledExtension(target, opened.size);
        check(files.facts(target.file, opened), target.path, "write");
        // Nobody else appends while the lock is held, so this writer's bytes begin at this length.
        const qint64 length = opened.size;
        // The note only helps the next save; a file system that keeps none, or refuses one, still takes
        // the record, and a failure below still cuts it back.
        std::ignore = files.markExtension(target.folder, target.name, target.file, length, pending.size());
        Status written = files.writeAt(target.file, length, pending.constData(), pending.size());
        if (written)
            written = files.sync(target.file);
        if (!written) {
            // Only this writer's own bytes go; what others wrote before it stays.
            if (files.cut(target.file, length) && files.sync(target.file))
                files.clearExtension(target.folder, target.name, target.file);
            fail(target.path, "write", written);
        }
        files.clearExtension(target.folder, target.name, target.file);
        break;
    }
    // The record is on the disk: a failing close cannot take it back, and saying otherwise would make the
    // user save it twice.
    target.file.close();
}

void replaceInPlace(FileSave::Target& target, const QByteArray& pending);

void replaceWithCopy(FileSave::Target& target, const QByteArray& pending) {
    FilePrimitives& files = target.files;
    check(files.writeAt(target.copy, 0, pending.constData(), pending.size()), target.path, "write");
    check(files.sync(target.copy), target.path, "write");
    if (target.file) {
        if (!placeOverOldFile(target)) {
            dropCopy(target);
            replaceInPlace(target, pending);
        }
    } else if (!placeNewFile(target)) {
        // Another instance created the file since it was looked for.
        if (target.mode == FileSave::Mode::Replace)
            fail(target.path, "create", "another program created it meanwhile");
        check(files.open(target.path, false, target.file), target.path, "open");
        locate(target);
        append(target, pending);
    }
}

void replaceInPlace(FileSave::Target& target, const QByteArray& pending) {
    FilePrimitives& files = target.files;
    const Descriptor& file = target.file;
    Lock lock(files, file);
    check(lock.take(), target.path, "lock");
    FileFacts facts;
    check(files.facts(file, facts), target.path, "write");
    const qint64 oldSize = facts.size;
    const qint64 newSize = pending.size();
    if (!target.readable)
        fail(target.path, "rewrite", "it may not be read, so a failed rewrite could not be undone");

    // Only the bytes the new content covers are kept to put back: a record is small, the file may not be.
    const qint64 covered = std::min(oldSize, newSize);
    QByteArray old(covered, Qt::Uninitialized);
    check(files.readAt(file, 0, old.data(), covered), target.path, "read");
    const QList<Range> holes = files.holes(file, covered);
    // Blocks taken for a hole or past the old end go back to the file system. An undo that fails too
    // leaves the first failure as the one to report.
    const auto giveBack = [&] {
        for (const Range& hole : holes)
            files.giveBack(file, hole);
        std::ignore = files.cut(file, oldSize);
        std::ignore = files.sync(file);
    };

    // Room for the new bytes comes first, so that no write below runs out of disk; the file keeps its
    // length until they are written.
    if (const Status room = files.reserve(file, newSize); !room && room.failure != Failure::Unsupported) {
        giveBack();
        fail(target.path, "make room in", room);
    }
    // The new bytes are on the disk before the file is cut to their length.
    Status written = files.writeAt(file, 0, pending.constData(), newSize);
    if (written)
        written = files.sync(file);
    if (written && newSize < oldSize)
        written = files.cut(file, newSize);
    if (!written) {
        std::ignore = files.writeAt(file, 0, old.constData(), covered);
        giveBack();
        fail(target.path, "write", written);
    }
    // Past the cut the old tail is gone, and a failing sync cannot bring it back: the cut is the file's
    // length alone, which a second sync writes again.
    if (newSize < oldSize && !files.sync(file))
        check(files.sync(file), target.path, "write");
    lock.release();
    // The record is on the disk; a failing close cannot take it back.
    target.file.close();
}

} // namespace

FileSave::FileSave(const QString& path, Mode mode) : FileSave(path, mode, systemFiles()) {}

FileSave::FileSave(const QString& path, Mode mode, FilePrimitives& files)
    : target_(std::make_unique<Target>(files, mode, path)) {
    if (mode == Mode::Append)
        openForAppending(*target_);
    else
        openForReplacing(*target_);
}

FileSave::~FileSave() = default;

void FileSave::commit(const QByteArray& bytes) {
    if (!target_)
        return;
    // Whatever happens, the save is over afterwards and an unfinished copy is gone.
    const std::unique_ptr<Target> target = std::move(target_);
    if (target->mode == Mode::Append && target->file)
        append(*target, bytes);
    else if (target->copy)
        replaceWithCopy(*target, bytes);
    else
        replaceInPlace(*target, bytes);
    target->done = true;
}

} // namespace toolkit
