#include "toolkit/io/FileSave.h"

#include "toolkit/base/Exceptions.h"
#include "toolkit/platform/BackOff.h"
#include "toolkit/platform/Saving.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <algorithm>
#include <chrono>
#include <limits>
#include <memory>
#include <optional>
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
//   A new file is placed only where nothing is, so that it never replaces one another program made.
// - The copy carries the old file's access over first: owner, group, permissions, and the rest the system
//   keeps (an ACL, extended attributes and flags; attributes and the security descriptor). Where that
//   cannot be done, a copy would change who may read the file.
// - The file is rewritten in place only where no copy can take over: the folder takes no new files (no
//   write permission), the copy cannot be given the old file's access (another user's file, an ACL this
//   process may not set), or the file has other hard links, which see the new record only so. That rewrite
//   takes the room first, keeps the bytes it overwrites to put them back, and gives back the blocks it took.
// - An extension holds the file's exclusive lock from taking its length to its last byte, so that two
//   instances add their records whole one after the other, and a failure cuts the file back to that
//   length: it removes only its own bytes. A file that only takes appends (chattr +a) is extended too, but
//   cannot be cut back: a failed extension there can leave part of its record.
// - A save keeps a note on the file while it may leave something behind, always under the file's lock:
//   an extension notes where it starts, how many bytes it adds and the first of them; a copy about to get
//   a hidden name is named on the file and on the copy, so that whichever of the two a kill leaves under
//   the file's name leads to the other. The next save acts on a note only where it describes this very
//   file: it cuts a torn record away only where the file ends inside the record the note names, and it
//   removes the one hidden name the note gives, if its user owns that file and no save holds it locked.
//   A rewrite in place voids the note. So a save costs the same in a folder of any size, whatever others
//   put there. Where the file system keeps no notes (FAT, exFAT), and where there is no file yet to carry
//   one, the save looks for copies a killed save left by their names, as many as the folder holds.
// - Another instance holds a record file's lock only for the milliseconds of one record; one that holds it
//   for three seconds makes a locked file, and the save fails instead of freezing the window.
// - A file another program holds open so that it cannot be opened or replaced (Windows' sharing rules) is
//   tried again for a moment, as virus scanners, indexers and sync clients hold a file only briefly; one
//   that still cannot be replaced is then rewritten in place, which such a program allows. A replacement that
//   moves the old file away before the copy comes moves it to a hidden name, so that a copy that cannot
//   follow leaves the old file to be put back. Where neither could be, the copy or the old file is moved into
//   the empty name.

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

// Another instance holds a record file's lock for one record; another program a file it scans for a moment.
constexpr std::chrono::seconds lockPatience(3);
constexpr std::chrono::seconds holdPatience(1);

bool heldByAnother(const Status& status) { return status.failure == Failure::HeldByAnother; }
bool inUse(const Status& status) { return status.failure == Failure::InUse; }

// An exclusive lock on an open file, let go when it ends. Where the file system has no locks, the save
// goes on without one, as other programs there do.
class Lock {
public:
    Lock(FilePrimitives& files, const Descriptor& file) : files_(files), file_(file) {}
    Lock(const Lock&) = delete;
    Lock& operator=(const Lock&) = delete;
    ~Lock() { release(); }

    Status take() {
        const Status taken = backOff(
            lockPatience,
            [this] {
                return files_.lock(file_, true);
            },
            heldByAnother);
        held_ = bool(taken);
        return taken.failure == Failure::NoLocks ? Status() : taken;
    }
    void release() {
        if (std::exchange(held_, false))
            std::ignore = files_.lock(file_, false);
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

// 64-bit FNV-1a, in 16 hexadecimal digits.
QByteArray fingerprintOf(const QByteArray& bytes) {
    quint64 hash = 14695981039346656037ull;
    for (const char byte : bytes)
        hash = (hash ^ quint8(byte)) * 1099511628211ull;
    return QByteArray::number(hash, 16).rightJustified(16, '0');
}

// The note a save keeps on the file while it may leave something behind: the hidden names a copy and the
// old file may be left under, or the extension under way. Read back, anything that is not exactly such a
// note is none. Short, so that the file system keeps it in the file's own entry (ext4 takes about 56
// bytes there) and writing it costs no block of its own.
struct Note {
    QStringList copies;
    // An extension: the length it starts from, how many bytes it adds, and a fingerprint of the first of
    // them, up to headSize.
    qint64 from = -1;
    qint64 count = 0;
    QByteArray fingerprint;

    static constexpr qint64 headSize = 64;

    static QByteArray ofCopies(const QStringList& names) { return "copies " + names.join('/').toUtf8(); }
    static QByteArray ofExtension(qint64 from, const QByteArray& record) {
        return "extending " + QByteArray::number(from) + ' ' + QByteArray::number(record.size()) + ' ' +
               fingerprintOf(record.left(headSize));
    }

    static Note read(const QByteArray& text) {
        Note note;
        if (text.startsWith("copies ")) {
            note.copies = QString::fromUtf8(text.mid(7)).split('/', Qt::SkipEmptyParts);
            return note;
        }
        const QList<QByteArray> parts = text.split(' ');
        if (parts.size() != 4 || parts[0] != "extending")
            return note;
        bool fromRead = false;
        bool countRead = false;
        const qint64 from = parts[1].toLongLong(&fromRead);
        const qint64 count = parts[2].toLongLong(&countRead);
        bool hex = false;
        const quint64 fingerprint = parts[3].toULongLong(&hex, 16);
        // Written back exactly as it was read, or it is no note of the save's; the end is never past the
        // largest length.
        if (!fromRead || !countRead || !hex || QByteArray::number(from) != parts[1] ||
            QByteArray::number(count) != parts[2] ||
            QByteArray::number(fingerprint, 16).rightJustified(16, '0') != parts[3] || from < 0 ||
            count <= 0 || count > std::numeric_limits<qint64>::max() - from)
            return note;
        note.from = from;
        note.count = count;
        note.fingerprint = parts[3];
        return note;
    }
    bool describesExtension() const { return from >= 0; }
};

// The new content before it takes the file's place: a file with no name, or one under a hidden name.
// Whatever is under that name when it ends goes, unless the name has become the file's or holds what must
// stay.
class HiddenCopy {
public:
    HiddenCopy(FilePrimitives& files, const Folder& folder) : files_(files), folder_(folder) {}
    HiddenCopy(const HiddenCopy&) = delete;
    HiddenCopy& operator=(const HiddenCopy&) = delete;
    ~HiddenCopy() {
        // Windows removes no file that is open without sharing.
        file.close();
        if (!name.isEmpty())
            files_.remove(folder_, name);
    }
    void keep() { name.clear(); }

    Descriptor file;
    QString name; // empty while the copy has no name in the folder

private:
    FilePrimitives& files_;
    const Folder& folder_;
};

} // namespace

struct FileSave::Target {
    FilePrimitives& files;
    Mode mode;
    QString path;    // as the user picked it
    Folder folder;   // where the file lies, at the end of its links
    QString name;    // the file's own name in that folder
    Descriptor file; // the file appended to or replaced; none while there is no file
    Opening opening = Opening::ReadWrite;
    FileFacts found;       // the file's, as it was opened
    bool readable = false; // rewriting in place and repairing read the file
    bool created = false;  // made empty through a link by this save, and removed unless it is saved
    std::optional<Abilities> abilities; // worked out once a copy needs them
    QString copyPrefix;
    QString aside;          // where a replacement that moves the old file away first moves it
    QStringList liveCopies; // another save's copies that the note names, on their way into place now
    QStringList seenCopies; // every copy the note named when this save settled them
    std::unique_ptr<HiddenCopy> copy;
    bool done = false;

    Target(FilePrimitives& primitives, Mode saveMode, const QString& picked)
        : files(primitives)
        , mode(saveMode)
        , path(picked) {}
    Target(const Target&) = delete;
    Target& operator=(const Target&) = delete;
    ~Target() {
        copy.reset();
        FileFacts named;
        FileFacts made;
        if (created && !done && files.factsIn(folder, name, named) && files.facts(file, made) &&
            named.id == made.id)
            files.remove(folder, name);
    }

    Abilities& can() {
        if (!abilities)
            abilities = files.abilities(folder);
        return *abilities;
    }
    const QString& prefix() {
        if (copyPrefix.isEmpty())
            copyPrefix = copyPrefixOf(name, can().names);
        return copyPrefix;
    }
};

namespace {

using Target = FileSave::Target;

// A copy a save left when it was killed holds no lock any more; one that another instance is putting in
// place right now holds its lock, or is held open, and stays: true then. Other users' files under such
// names are never touched.
bool removeLeftCopy(Target& t, const QString& name) {
    FilePrimitives& files = t.files;
    Descriptor left;
    if (!isCopyName(name, t.prefix()))
        return false;
    if (const Status opened = files.openLeftCopy(t.folder, name, left); !opened)
        return inUse(opened);
    const Status locked = files.lock(left, true);
    if (!locked && locked.failure != Failure::NoLocks)
        return heldByAnother(locked);
    FileFacts opened;
    FileFacts named;
    if (files.facts(left, opened) && files.factsIn(t.folder, name, named) && opened.id == named.id)
        files.remove(t.folder, name);
    return false;
}

void removeCopiesByName(Target& t) {
    for (const QString& name : t.files.namesIn(t.folder, t.prefix()))
        removeLeftCopy(t, name);
}

// The copies a killed save of the file named in its note go; where the file system keeps no notes, every
// copy of the file's found by name. What the note says of an extension is for the next one alone.
Note settleLeftCopies(Target& t, bool byNameWithoutNotes) {
    QByteArray text;
    t.liveCopies.clear();
    const Status read = t.files.readNote(t.file, text);
    if (read.failure == Failure::Unsupported && byNameWithoutNotes)
        removeCopiesByName(t);
    const Note note = read ? Note::read(text) : Note();
    t.seenCopies = note.copies;
    for (const QString& name : note.copies)
        if (removeLeftCopy(t, name))
            t.liveCopies << name;
    return note;
}

// What the note says once this save is done: only the copies of another save still on their way.
QByteArray restingNote(const Target& t) {
    return t.liveCopies.isEmpty() ? QByteArray() : Note::ofCopies(t.liveCopies);
}

// The hidden names the copy may be left under, and the old file after an exchange or moved aside, on the
// file and on the copy: after an exchange the copy is the file.
void noteCopy(Target& t, const Descriptor& on, const QString& name) {
    QStringList names = t.liveCopies;
    names << name;
    if (t.can().movesAside)
        names << t.aside;
    std::ignore = t.files.writeNote(on, Note::ofCopies(names));
}

// Opens the user's path itself, as a shell's > does, so that the system's rules for links in shared
// folders apply to every name the save opens or creates. A file the user may write but not read is opened
// so; one that only takes appends is extended so.
void openFile(Target& t) {
    FilePrimitives& files = t.files;
    t.opening = Opening::ReadWrite;
    // Another program may hold the file without sharing for a moment, as it holds the replacement.
    Status opened = backOff(
        holdPatience,
        [&] {
            return files.open(t.path, t.opening, t.file, t.found);
        },
        inUse);
    if (opened.failure == Failure::NoPermission)
        opened = files.open(t.path, t.opening = Opening::WriteOnly, t.file, t.found);
    if (opened.failure == Failure::NoPermission && t.mode == FileSave::Mode::Append)
        opened = files.open(t.path, t.opening = Opening::AppendOnly, t.file, t.found);
    t.readable = opened && t.opening == Opening::ReadWrite;
    if (opened.failure == Failure::NotFound) {
        // A link that points to nothing yet gets its file there, where the kernel allows it.
        t.opening = Opening::ReadWrite;
        opened = files.open(t.path, Opening::ThroughLink, t.file, t.found);
        t.readable = bool(opened);
        t.created = t.created || t.readable;
        if (opened.failure == Failure::NotFound)
            opened = Status();
    }
    check(opened, t.path, "open");
}

// The folder that holds the file a clean absolute path names, up to the slash before its name. A root
// keeps that slash: without it "T:" would name drive T's current folder, and a share or a long path's
// drive is no folder at all.
QString folderOf(const QString& real, qsizetype slash) {
    static const QRegularExpression root(
        R"(^(|[A-Za-z]:|//[^/]+/[^/]+|//\?/[A-Za-z]:|//\?/UNC/[^/]+/[^/]+)$)",
        QRegularExpression::CaseInsensitiveOption);
    const QString folder = real.left(slash);
    return root.match(folder).hasMatch() ? real.left(slash + 1) : folder;
}

// Finds the folder and the name of the file the path opened, or of the one it would create. False where
// the links changed between the open and the look at them, as when another instance's copy took the
// file's place in that moment.
bool locate(Target& t) {
    FilePrimitives& files = t.files;
    QString real = QFileInfo(t.path).absoluteFilePath();
    if (t.file)
        check(files.pathOf(t.file, real), t.path, "open");
    real = QDir::cleanPath(real);
    const qsizetype slash = real.lastIndexOf('/');
    t.name = real.mid(slash + 1);
    t.copyPrefix.clear();
    check(files.openFolder(folderOf(real, slash), t.folder), t.path, "open");
    FileFacts named;
    return !t.file || (files.factsIn(t.folder, t.name, named) && t.found.id == named.id);
}

void openPath(Target& t, bool again = false) {
    for (int attempt = 1;; ++attempt) {
        if (again) {
            check(t.files.open(t.path, t.opening, t.file, t.found), t.path, "open");
            t.readable = t.opening == Opening::ReadWrite;
        } else
            openFile(t);
        if (locate(t))
            return;
        if (attempt == 4)
            fail(t.path, "open", "its links changed meanwhile");
    }
}

// The folder's entries on the disk, where the file system can sync them; Windows moves every name through
// to the disk.
Status syncFolder(const Target& t) {
    if (!t.folder.syncable)
        return Status();
    const Status synced = t.files.sync(t.folder.handle);
    return synced.failure == Failure::Unsupported ? Status() : synced;
}

// Where the old file moves aside before the copy comes, the name it goes to; where a rename replaces it in
// one step, none.
QString keptAside(Target& t) { return t.can().movesAside ? t.aside : QString(); }

// Another save of the file may have named its copies on the file since this one settled the note, which
// this one's overwrites. Read again under the file's lock, the names it gives that are new stay in the note
// this save leaves, so that the next save still finds a copy a kill left of that other save.
void claimNote(Target& t) {
    QByteArray text;
    if (!t.files.readNote(t.file, text))
        return;
    for (const QString& name : Note::read(text).copies)
        if (name != t.aside && (!t.copy || name != t.copy->name) && !t.seenCopies.contains(name))
            t.liveCopies << name;
}

// A copy with its hidden name from the start: under the file's lock the file names it before it exists, so
// that a kill leaves it to the next save.
Status makeNamedCopy(Target& t) {
    FilePrimitives& files = t.files;
    t.aside = randomName(t.prefix());
    Lock lock(files, t.file);
    const bool noting = t.file && lock.take();
    if (noting)
        claimNote(t);
    Status made;
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString name = randomName(t.prefix());
        if (noting)
            noteCopy(t, t.file, name);
        made = files.makeCopy(t.folder, name, t.copy->file);
        if (made)
            t.copy->name = name;
        if (made.failure != Failure::Exists)
            break;
    }
    return made;
}

// The copy the new content goes into, in the file's folder so that it takes the file's place without
// moving, locked so that no other save takes it for a left one.
Status makeCopy(Target& t) {
    // With no file to carry a note, a copy a killed save of a new file left is found by its name.
    if (!t.file)
        removeCopiesByName(t);
    t.copy = std::make_unique<HiddenCopy>(t.files, t.folder);
    Status made {Failure::Unsupported};
    if (t.can().unnamedFiles) {
        made = t.files.makeCopy(t.folder, QString(), t.copy->file);
        t.can().unnamedFiles = made.failure != Failure::Unsupported;
    }
    if (!t.can().unnamedFiles)
        made = makeNamedCopy(t);
    if (made)
        std::ignore = t.files.lock(t.copy->file, true);
    else
        t.copy.reset();
    return made;
}

void openForAppending(Target& t) {
    openPath(t);
    // A file that does not exist yet is made whole on commit, like a new one.
    if (!t.file)
        check(makeCopy(t), t.path, "create");
}

void openForReplacing(Target& t) {
    openPath(t);
    if (t.file)
        settleLeftCopies(t, true);
    // Every name of a file with other hard links sees the new record only when it is rewritten in place.
    if (t.file && t.found.links > 1)
        return;
    const Status made = makeCopy(t);
    // A folder that takes no new files still lets an existing file be rewritten in place.
    if (!made && (!t.file || made.failure != Failure::NoPermission))
        fail(t.path, "create", made);
    if (made && t.file) {
        const Status carried = t.files.carryAccess(t.file, t.found, t.copy->file);
        if (!carried && carried.failure != Failure::NoPermission && carried.failure != Failure::Unsupported)
            fail(t.path, "open", carried);
        if (!carried)
            t.copy.reset();
    }
}

// Where the system cannot refuse to replace a name, an empty file claims it first, only where nothing is,
// and locked, so that another instance's save waits for the copy that takes its place.
Status claimAndPlace(Target& t) {
    FilePrimitives& files = t.files;
    Descriptor claim;
    if (const Status claimed = files.makeCopy(t.folder, t.name, claim); !claimed)
        return claimed;
    std::ignore = files.lock(claim, true);
    noteCopy(t, claim, t.copy->name);
    FileFacts claimed;
    FileFacts named;
    const Status replaced = files.facts(claim, claimed)
                                ? files.replace(t.folder, t.copy->name, t.name, keptAside(t), t.copy->file)
                                : Status {Failure::Io};
    if (!replaced && files.factsIn(t.folder, t.name, named) && named.id == claimed.id)
        files.remove(t.folder, t.name);
    return replaced;
}

// Puts a complete copy where no file is. False, nothing changed, where another program created the file
// meanwhile.
bool placeNewFile(Target& t) {
    FilePrimitives& files = t.files;
    FileFacts copy;
    check(files.facts(t.copy->file, copy), t.path, "create");
    // A scanner or an indexer may hold the new copy for a moment.
    Status placed = backOff(
        holdPatience,
        [&] {
            return files.placeNew(t.folder, t.copy->name, t.name, t.copy->file);
        },
        inUse);
    if (placed.failure == Failure::Unsupported)
        placed = claimAndPlace(t);
    if (placed.failure == Failure::Exists)
        return false;
    check(placed, t.path, "create");
    t.copy->keep();
    if (const Status synced = syncFolder(t); !synced) {
        FileFacts named;
        if (files.factsIn(t.folder, t.name, named) && named.id == copy.id)
            files.remove(t.folder, t.name);
        fail(t.path, "sync the folder of", synced);
    }
    return true;
}

// Gives the copy a hidden name where it has none, so that it can take another's place; the file and the
// copy say which first.
void nameCopy(Target& t) {
    if (!t.copy->name.isEmpty()) {
        noteCopy(t, t.copy->file, t.copy->name);
        return;
    }
    t.aside = randomName(t.prefix());
    for (int attempt = 0; t.copy->name.isEmpty(); ++attempt) {
        const QString name = randomName(t.prefix());
        noteCopy(t, t.file, name);
        noteCopy(t, t.copy->file, name);
        const Status named = t.files.placeNew(t.folder, QString(), name, t.copy->file);
        if (named)
            t.copy->name = name;
        else if (named.failure != Failure::Exists || attempt == 100)
            fail(t.path, "replace", named);
    }
}

// Exchanged, the old file keeps the hidden name until the folder is on the disk, so that a folder that
// cannot be synced gets the old file back; then it goes, and the note that named it.
void settleExchange(Target& t) {
    FilePrimitives& files = t.files;
    if (const Status synced = syncFolder(t); !synced) {
        // Where the names cannot be swapped back, the old file stays under the hidden name.
        if (!files.replace(t.folder, t.copy->name, t.name, t.copy->name, t.copy->file))
            t.copy->keep();
        fail(t.path, "sync the folder of", synced);
    }
    // Should the removal fail, the end of the save tries once more, and the note leads the next save there.
    if (files.remove(t.folder, t.copy->name)) {
        t.copy->keep();
        std::ignore = files.writeNote(t.copy->file, restingNote(t));
    }
}

// The old file went aside and could not come back, nor the copy follow it. Whichever of the two moves
// into the name first is kept there: the copy, the text the user asked for, or the old file, which is then
// rewritten in place (false). Where neither moves, both stay under their hidden names.
bool placeEither(Target& t) {
    FilePrimitives& files = t.files;
    bool oldBack = false;
    const Status placed = backOff(
        holdPatience,
        [&] {
            const Status moved = files.placeNew(t.folder, t.copy->name, t.name, t.copy->file);
            Descriptor none;
            oldBack = !moved && files.placeNew(t.folder, t.aside, t.name, none);
            return oldBack ? Status() : moved;
        },
        [](const Status& refused) {
            return !refused;
        });
    if (oldBack)
        return false;
    t.copy->keep();
    check(placed, t.path, "replace");
    files.remove(t.folder, t.aside);
    return true;
}

// Where names cannot be exchanged, the copy moves over the old file. False, nothing changed, where another
// program keeps the old file open so that it cannot go, or the old file put aside came back to its name.
bool replaceOldFile(Target& t) {
    FilePrimitives& files = t.files;
    const Status replaced = backOff(
        holdPatience,
        [&] {
            return files.replace(t.folder, t.copy->name, t.name, keptAside(t), t.copy->file);
        },
        inUse);
    if (replaced.failure == Failure::InUse)
        return false;
    FileFacts old;
    if (!replaced && files.factsIn(t.folder, t.name, old).failure == Failure::NotFound) {
        if (!placeEither(t))
            return false;
    } else {
        check(replaced, t.path, "replace");
        t.copy->keep();
    }
    // The copy is the file now, and nothing is left under the names its note gives.
    if (t.copy->file)
        std::ignore = files.writeNote(t.copy->file, restingNote(t));
    check(syncFolder(t), t.path, "sync the folder of");
    return true;
}

// Puts a complete copy in the old file's place under the old file's lock: an instance appending to it
// finishes first, and one that comes later finds the new file. False, nothing changed, where the old file
// could not go and stays to be rewritten in place.
bool placeOverOldFile(Target& t) {
    Lock lock(t.files, t.file);
    check(lock.take(), t.path, "lock");
    claimNote(t);
    nameCopy(t);
    if (t.can().nameExchange) {
        const Status swapped = t.files.replace(t.folder, t.copy->name, t.name, t.copy->name, t.copy->file);
        if (swapped) {
            settleExchange(t);
            return true;
        }
        if (swapped.failure != Failure::Unsupported)
            fail(t.path, "replace", swapped);
        t.can().nameExchange = false;
    }
    return replaceOldFile(t);
}

// What a killed extension left past its starting length goes, so that the file holds whole records only,
// where the file ends inside the very record its note names: past the bytes its fingerprint covers, as a
// write torn by a kill is, in pages. The length afterwards.
qint64 repairKilledExtension(Target& t, const Note& note, qint64 size) {
    FilePrimitives& files = t.files;
    const qint64 covered = std::min(note.count, Note::headSize);
    if (!note.describesExtension() || !t.readable || size - note.from < covered ||
        size - note.from >= note.count)
        return size;
    QByteArray head(covered, Qt::Uninitialized);
    if (!files.readAt(t.file, note.from, head.data(), covered) || fingerprintOf(head) != note.fingerprint)
        return size;
    check(files.cut(t.file, note.from), t.path, "repair");
    check(files.sync(t.file), t.path, "repair");
    return note.from;
}

// Nobody else appends while the lock is held, so this writer's bytes begin at length. The note only helps
// the next save: a file system that keeps none, or a file that takes none, still takes the record, and a
// failure below still cuts it back where the file allows.
void extend(Target& t, qint64 length, const QByteArray& pending) {
    FilePrimitives& files = t.files;
    const bool noted =
        t.opening != Opening::AppendOnly && files.writeNote(t.file, Note::ofExtension(length, pending));
    // A note that could not be replaced might describe something else by now.
    if (!noted)
        std::ignore = files.writeNote(t.file, restingNote(t));
    Status written = files.writeAt(t.file, length, pending.constData(), pending.size());
    if (written)
        written = files.sync(t.file);
    if (!written) {
        // Only this writer's own bytes go; what others wrote before it stays.
        if (files.cut(t.file, length) && files.sync(t.file) && noted)
            std::ignore = files.writeNote(t.file, restingNote(t));
        fail(t.path, "write", written);
    }
    if (noted)
        std::ignore = files.writeNote(t.file, restingNote(t));
}

void append(Target& t, const QByteArray& pending) {
    FilePrimitives& files = t.files;
    for (int attempt = 0;; ++attempt) {
        Lock lock(files, t.file);
        check(lock.take(), t.path, "lock");
        FileFacts opened;
        FileFacts named;
        check(files.facts(t.file, opened), t.path, "write");
        // A record written into a file that was removed since it was opened would be lost unseen.
        check(files.factsOf(t.path, named), t.path, "write");
        if (opened.id == named.id) {
            const Note note = t.opening == Opening::AppendOnly ? Note() : settleLeftCopies(t, false);
            extend(t, repairKilledExtension(t, note, opened.size), pending);
            break;
        }
        // Another instance replaced the file meanwhile; the record belongs in the new one.
        if (attempt == 3)
            fail(t.path, "write", "another program keeps replacing it");
        lock.release();
        openPath(t, true);
    }
    // The record is on the disk: a failing close cannot take it back, and saying otherwise would make the
    // user save it twice.
    t.file.close();
}

void replaceInPlace(Target& t, const QByteArray& pending);

void replaceWithCopy(Target& t, const QByteArray& pending) {
    FilePrimitives& files = t.files;
    check(files.writeAt(t.copy->file, 0, pending.constData(), pending.size()), t.path, "write");
    check(files.sync(t.copy->file), t.path, "write");
    if (t.file) {
        if (!placeOverOldFile(t)) {
            t.copy.reset();
            replaceInPlace(t, pending);
        }
    } else if (!placeNewFile(t)) {
        // Another instance created the file since it was looked for.
        if (t.mode == FileSave::Mode::Replace)
            fail(t.path, "create", "another program created it meanwhile");
        openPath(t, true);
        append(t, pending);
    }
}

// Writes the new content over the old under the file's lock. Only the bytes it covers are kept to put
// back: a record is small, the file may not be.
void rewrite(Target& t, qint64 oldSize, const QByteArray& pending) {
    FilePrimitives& files = t.files;
    const Descriptor& file = t.file;
    const qint64 newSize = pending.size();
    const qint64 covered = std::min(oldSize, newSize);
    QByteArray old(covered, Qt::Uninitialized);
    check(files.readAt(file, 0, old.data(), covered), t.path, "read");
    const QList<Range> holes = files.holes(file, covered);
    // Blocks taken for a hole or past the old end go back to the file system. An undo that fails too
    // leaves the first failure as the one to report.
    const auto giveBack = [&] {
        for (const Range& hole : holes)
            std::ignore = files.allocate(file, hole, false);
        std::ignore = files.cut(file, oldSize);
        std::ignore = files.sync(file);
    };
    // Room for the new bytes comes first, so that no write below runs out of disk; the file keeps its
    // length until they are written.
    const Status room = files.allocate(file, {0, newSize}, true);
    if (!room && room.failure != Failure::Unsupported) {
        giveBack();
        fail(t.path, "make room in", room);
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
        fail(t.path, "write", written);
    }
    // Past the cut the old tail is gone, and a failing sync cannot bring it back: the cut is the file's
    // length alone, which a second sync writes again.
    if (newSize < oldSize && !files.sync(file))
        check(files.sync(file), t.path, "write");
}

void replaceInPlace(Target& t, const QByteArray& pending) {
    FilePrimitives& files = t.files;
    Lock lock(files, t.file);
    check(lock.take(), t.path, "lock");
    FileFacts facts;
    check(files.facts(t.file, facts), t.path, "write");
    if (!t.readable)
        fail(t.path, "rewrite", "it may not be read, so a failed rewrite could not be undone");
    // What a note said of an extension does not describe the file once it is rewritten.
    std::ignore = files.writeNote(t.file, restingNote(t));
    rewrite(t, facts.size, pending);
    lock.release();
    // The record is on the disk; a failing close cannot take it back.
    t.file.close();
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
