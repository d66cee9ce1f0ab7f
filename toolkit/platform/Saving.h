#pragma once

#include "toolkit/platform/Files.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace toolkit::platform {

// Why a file operation failed, in the words the save acts on; code keeps the system's own number.
enum class Failure {
    None,
    NotFound,
    Exists,
    NotPlainFile,
    NoPermission,
    NoRoom,
    Io,
    Interrupted,
    NoLocks,
    HeldByAnother,
    InUse, // another program has the file open in a way that refuses this, for a moment or for long
    Unsupported,
    Other
};

struct Status {
    Failure failure = Failure::None;
    long code = 0;

    explicit operator bool() const { return failure == Failure::None; }
    // The system's words for it.
    QString text() const;
};

// What the save compares and keeps of a file: id is the same for two handles of one file only.
struct FileFacts {
    QByteArray id;
    qint64 size = 0;
    qint64 links = 1;
    // The owner, group and permission bits where the system keeps them so; Windows keeps them in the
    // security descriptor.
    uint owner = 0;
    uint group = 0;
    uint permissions = 0;
};

// The folder a file lies in, open so that its entries are named relative to it where the system can.
struct Folder {
    Descriptor handle;
    QString path;
    // A folder that may only be searched cannot be synced; Windows' need not be, as every name moves
    // through to the disk.
    bool syncable = true;
};

// The longest name a folder takes, in bytes or in UTF-16 units (FAT, exFAT and Windows count those).
struct NameLimit {
    int length = 255;
    bool utf16 = false;
};

// What the file system of a folder can do beyond plain files and renames, and how long its names may be.
struct Abilities {
    bool unnamedFiles = false; // a copy can be made with no name and named when it is complete
    bool nameExchange = false; // two names can swap their files in one step
    bool movesAside = false;   // a replacement moves the old file to another name before the copy comes
    NameLimit names;
};

struct Range {
    qint64 start = 0;
    qint64 end = 0;
};

// How a path the user picked is opened.
enum class Opening {
    ReadWrite,
    WriteOnly,
    AppendOnly,  // every write goes to the end, as a file that only takes appends (chattr +a) allows
    ThroughLink, // the file a link that points to nothing yet points to, created; NotFound for no such link
};

// The file operations a save is made of, each one system operation, every one checked. The save itself
// is written once over them (toolkit/io/FileSave.cpp) and decides from a folder's abilities which of them
// it asks for; each system implements them, and a test implementation fails or stops any of them.
class FilePrimitives {
public:
    virtual ~FilePrimitives() = default;

    // Opens a path the user picked as an existing plain file, following links as the system's own rules
    // for links allow, never waiting: NotFound where there is none, NotPlainFile for a folder, a FIFO, a
    // socket or a device. The facts are those of the file opened.
    virtual Status open(const QString& path, Opening how, Descriptor& file, FileFacts& facts) = 0;
    // The full path the system knows an open file by, links resolved.
    virtual Status pathOf(const Descriptor& file, QString& path) = 0;
    virtual Status openFolder(const QString& path, Folder& folder) = 0;
    virtual Abilities abilities(const Folder& folder) = 0;
    // The names in the folder that begin with prefix.
    virtual QStringList namesIn(const Folder& folder, const QString& prefix) = 0;

    // A new file under name, created only where nothing is: Exists where anything is, a link included.
    // An empty name makes a copy with no name, where the folder's abilities say it can be.
    virtual Status makeCopy(const Folder& folder, const QString& name, Descriptor& copy) = 0;
    // A copy a save left, opened only where it is a plain file this user owns; never follows or waits.
    // NotFound where nothing has the name, NoPermission where something else has it, InUse where another
    // program holds it open so that it cannot be opened.
    virtual Status openLeftCopy(const Folder& folder, const QString& name, Descriptor& copy) = 0;
    // Gives the copy the old file's owner, group, permissions and the rest of its access (ACL and extended
    // attributes, attributes and security descriptor); NoPermission where this process may not. The old
    // file's facts are those its open gave.
    virtual Status carryAccess(const Descriptor& old, const FileFacts& oldFacts, const Descriptor& copy) = 0;

    // Takes an exclusive lock, tried once: HeldByAnother, or NoLocks where the file system has none; or,
    // not taking, lets it go.
    virtual Status lock(const Descriptor& file, bool take) = 0;

    // All bytes or a failure, after which some of them may be in the file.
    virtual Status writeAt(const Descriptor& file, qint64 at, const char* data, qint64 size) = 0;
    virtual Status readAt(const Descriptor& file, qint64 at, char* data, qint64 size) = 0;
    virtual Status cut(const Descriptor& file, qint64 size) = 0;
    // Takes the blocks for a range that starts at 0 without changing the length: NoRoom where the disk or
    // the user's limit on file sizes has none, Unsupported where the file system cannot. Or, not taking,
    // gives the blocks of a hole back.
    virtual Status allocate(const Descriptor& file, const Range& range, bool take) = 0;
    // The ranges before end that take no blocks.
    virtual QList<Range> holes(const Descriptor& file, qint64 end) = 0;
    // A file's bytes, or a folder's entries, on the disk: Unsupported where the file system cannot sync
    // such a thing, as some cannot a folder.
    virtual Status sync(const Descriptor& file) = 0;

    virtual Status facts(const Descriptor& file, FileFacts& facts) = 0;
    // Of the file a path names at the end of its links.
    virtual Status factsOf(const QString& path, FileFacts& facts) = 0;
    // Of what a name in the folder is itself, a link not followed.
    virtual Status factsIn(const Folder& folder, const QString& name, FileFacts& facts) = 0;

    // Moves the copy named from to a name where none is, the copy with no name where from is empty: Exists
    // where anything is, Unsupported where the system cannot refuse to replace a name. The copy is closed
    // first where the system needs it so.
    virtual Status placeNew(const Folder& folder, const QString& from, const QString& to,
                            Descriptor& copy) = 0;
    // The copy named from takes the place of to; the copy is closed first where the system needs it so.
    // Where kept is from itself, the two names swap their files in one step, the old file then under from,
    // as the folder's abilities say it can (nameExchange); Unsupported where the file system refuses. A
    // system that moves the old file away before the copy comes (movesAside) moves it to the name kept, so
    // that a failure between the two steps leaves it there, not gone; after a success it is gone too. InUse
    // where both names are as they were because another program holds a file open so that it cannot go.
    virtual Status replace(const Folder& folder, const QString& from, const QString& to, const QString& kept,
                           Descriptor& copy) = 0;
    virtual Status remove(const Folder& folder, const QString& name) = 0;

    // The save's note on the file itself, kept beside its content and never carried to a copy: NotFound
    // where there is none, Unsupported where the file system keeps no notes.
    virtual Status readNote(const Descriptor& file, QByteArray& note) = 0;
    // Stores the note, or removes it where it is empty.
    virtual Status writeNote(const Descriptor& file, const QByteArray& note) = 0;
};

// The system's own.
FilePrimitives& systemFiles();

} // namespace toolkit::platform
