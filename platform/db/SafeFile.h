#pragma once

#include <QString>
#include <QStringList>

namespace desklab {

// File-system steps that must never lose or clobber a file: putting a finished file in place
// only when its name is free, a lock that serialises the creation of files in a folder, and
// checks of what a path names.
namespace SafeFile {

// An exclusive lock on a folder, held for the lifetime of the object. The system drops it
// when the process ends, however it ends, so a killed holder never blocks the next one.
class FolderLock
{
public:
    // wait: block until the lock is free; otherwise held() tells whether it was free.
    explicit FolderLock(const QString& folder, bool wait = true);
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;
    bool held() const { return m_held; }

private:
    int m_fd = -1;
    bool m_held = false;
};

enum class Placed
{
    Done,
    Exists,
    Failed
};

// Gives the finished file `from` the name `to` only if no file has that name, in one step:
// a hard link (then `from` is removed) or a rename that refuses to replace. Never copies and
// never replaces; `reason` receives the system's words on failure.
Placed placeNew(const QString& from, const QString& to, QString* reason = nullptr);

enum class Kind
{
    Missing,
    Regular,
    Other
};
// What the path names, symbolic links followed.
Kind kind(const QString& path);
// Flushes a file or a folder to disk; false on failure.
bool sync(const QString& path);
// True when both paths name the same file (device and inode), whatever the names.
bool sameFile(const QString& a, const QString& b);

// The longest name the folder accepts and the longest path the system accepts, in bytes.
int maxNameBytes(const QString& folder);
int maxPathBytes();

// A hidden temporary file beside a destination, ".NAME.XXXXXX.tmp", locked for as long as the
// object lives: a clean-up in the same folder can then tell a file that a running program is
// writing from one that an earlier, killed run left. Made with the owner's permissions only.
class HeldTemporary
{
public:
    HeldTemporary() = default;
    ~HeldTemporary();
    HeldTemporary(const HeldTemporary&) = delete;
    HeldTemporary& operator=(const HeldTemporary&) = delete;
    // Makes and locks the file for the destination; false with the system's words.
    bool create(const QString& destination, QString* reason = nullptr);
    QString path() const { return m_path; }
    // Drops the lock; the file itself stays.
    void release();

private:
    int m_fd = -1;
    QString m_path;
};

// Removes from the folder what killed runs left of HeldTemporary files for destinations with
// one of the given extensions ("db", "png"...): this user's regular files of that name that
// no running program holds, each with a database journal beside it. Symbolic links and other
// users' files are left alone. How many files were removed.
int removeStaleTemporaries(const QString& folder, const QStringList& extensions);

} // namespace SafeFile
} // namespace desklab
