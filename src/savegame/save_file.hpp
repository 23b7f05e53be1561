#pragma once

#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "savegame/result.hpp"
#include "savegame/write_journal.hpp"

namespace talviron {

// The system calls the savegame is accessed through; tests replace them to
// make a read or write fail. pwrite and every member after close may be
// null, meaning the program's own call, so a FileOps written for an older
// set of members keeps compiling and never skips a flush, a lock or the safe
// write.
struct FileOps {
    int (*open)(const char* path, int flags);
    int (*fstat)(int fd, struct stat* st);
    ssize_t (*pread)(int fd, void* buf, size_t count, off_t offset);
    // Null (as in PosixFileOps) means SaveFile's own write through a shared
    // mapping of the field's pages, which can never lengthen the file (or,
    // where the file system refuses the mapping, its checked positional
    // write). A test that sets it stands in for the write and gets its own
    // function called.
    ssize_t (*pwrite)(int fd, const void* buf, size_t count, off_t offset);
    int (*close)(int fd);
    int (*fdatasync)(int fd) = nullptr;
    int (*flock)(int fd, int operation) = nullptr;
    void* (*mmap)(void* addr, size_t length, int prot, int flags, int fd, off_t offset) = nullptr;
    int (*munmap)(void* addr, size_t length) = nullptr;
    // Asked why a write into the mapping faulted while the file was still
    // long enough: no space left, or an input/output error.
    int (*fstatvfs)(int fd, struct statvfs* st) = nullptr;
    // Whether the file may be written (access(2) with W_OK), asked once at
    // start-up where it is opened for reading only; null: not asked.
    int (*access)(const char* path, int mode) = nullptr;
};

const FileOps& PosixFileOps();

// How the savegame is opened, chosen once at start-up.
enum class OpenMode {
    ReadOnly,               // --print, --json: every Write refuses
    ReadWrite,              // --set, --max: a file that cannot be written does not open
    ReadWriteElseReadOnly,  // the full screen: shown read-only when it cannot be written
};

// The savegame, by the name given at start-up. That name is resolved once,
// in the constructor (a symbolic link named on the command line is followed
// then and never again), and the file is opened afresh by the resolved name,
// without following a link, for every access or every command; its contents
// are kept no longer than a command (see below), so another program's
// changes show at the next command.
//
// Identity: the file found at the name (device and inode) is remembered.
// When an access finds another file there (the game saves by writing a new
// file and renaming it over the old one), the access goes to the new file,
// Generation() goes up and TakeReplaced() gives a notice: the caller re-reads
// and re-detects the layout. A symbolic link put in the file's place is not
// followed: the access fails and nothing is written.
//
// Commands: BeginCommand opens one descriptor, checks the identity and takes
// an advisory lock (flock) that other TALVIRON runs on the same file honour,
// so a read-modify-write of one command never interleaves with another's.
// Every Read, Write, Size and Flush until EndCommand uses that descriptor.
// Outside a command each access opens and closes its own descriptor, unlocked.
//
// Reads in a command: the file is read in 4 KiB blocks, at most 256 KiB of
// them kept until the command ends, so each byte a command looks at is read
// from the file once (another program's changes show at the next command).
// Reads of more than 128 KiB go to the file as they are.
class SaveFile {
  public:
    // resolved: the name with no symbolic link on its way, when the caller
    // knows it already (a listing resolves each folder once), else empty.
    explicit SaveFile(std::string path, const FileOps& ops = PosixFileOps(),
                      OpenMode mode = OpenMode::ReadWrite, std::string resolved = {});
    ~SaveFile();
    SaveFile(const SaveFile&) = delete;
    SaveFile& operator=(const SaveFile&) = delete;

    // The name as given, for notices.
    const std::string& Path() const { return path_; }

    // False for ReadOnly, and for ReadWriteElseReadOnly when the file could
    // be read but not written at start-up; a Write then refuses, touching
    // nothing, and records "<name> is read-only: value not written".
    bool Writable() const { return writable_; }

    // Why the file itself may not be written ("Permission denied"), as found
    // at start-up: the full screen's fall-back to reading, or, opened for
    // reading only, the access check; nullopt when it may be.
    const std::optional<std::string>& NotWritable() const { return notWritable_; }

    // True for the full screen: memory lent for a command goes back to the
    // system when it ends (it waits for keys with no more than it needs).
    bool GivesMemoryBack() const { return keepsBlocksBack_; }

    // Ok when the file opens in the chosen mode and is a regular file;
    // otherwise the reason it does not.
    Result<void> CheckOpenable() const;

    // The file's size in bytes; null (and the failure recorded) when it
    // cannot be opened.
    [[nodiscard]] std::optional<std::int64_t> Size();

    // Reads count bytes at position; bytes past the end of the file read as 0.
    // Returns false (and records the failure) when the file could not be read.
    // When bytesInFile is given, it receives how many bytes came from the file.
    [[nodiscard]] bool Read(std::int64_t position, std::span<std::uint8_t> out,
                            std::size_t* bytesInFile = nullptr);

    // Writes the bytes in place. A write that would reach past the end of the
    // file is not made, and the file never grows, even when another program
    // truncates it during the write: that is reported as a failed write.
    [[nodiscard]] bool Write(std::int64_t position, std::span<const std::uint8_t> bytes);

    // Puts the writes made since the last flush on the disk (fdatasync on the
    // descriptor that wrote them), so a value on screen survives a crash or
    // power loss. Called once per command, before the screen shows its result.
    [[nodiscard]] bool Flush();

    // The first failure since the last call, as a one-line notice, if any.
    std::optional<std::string> TakeFailure();

    // Goes up by one each time the name is found to lead to another file than
    // before. Compare it after BeginCommand with the value the layout was
    // detected at: when it differs, re-read and re-detect before writing.
    std::uint64_t Generation() const { return generation_; }

    // Goes up by one each time the file's contents may have changed other
    // than by this object's own writes: another file at the name, or another
    // size or modification time than after the last access. What is found
    // by searching the file (the end marker, the bodies) is remembered for
    // one value of it (see savegame/remembered.hpp).
    std::uint64_t ContentGeneration() const { return contentGeneration_; }

    // Tells one SaveFile object from every other of the run.
    std::uint64_t Serial() const { return serial_; }

    // How many failures have been recorded, taken or not: a search whose
    // reads failed is not remembered.
    std::uint64_t Failures() const { return failures_; }

    // "<name> was replaced by another file: re-read", once per replacement.
    std::optional<std::string> TakeReplaced();

    // Every Write inside one of its groups is recorded with the bytes it
    // replaced (for U); a holding journal takes the writes instead of the
    // file, and Read sees them (--dry-run).
    WriteJournal& Journal() { return journal_; }

    // Starts a command: one descriptor, the identity checked, the lock taken
    // (exclusive when willWrite, shared otherwise; a file system without
    // locks leaves it untaken). A command that reads never waits: when
    // another program holds the lock it goes on without it. Returns false,
    // with the failure recorded, when the file cannot be opened or, for a
    // command that writes, another program keeps it locked for half a
    // second; writes of that command are then refused. Calls nest: only the
    // outermost pair opens and closes. A Write inside a command begun with
    // willWrite false is refused.
    bool BeginCommand(bool willWrite);
    // Ends it: the lock is released and the descriptor kept only until the
    // next Flush, when the command's writes are not flushed yet.
    void EndCommand();
    bool InCommand() const { return depth_ > 0; }
    bool Locked() const { return locked_; }

    // BeginCommand and EndCommand for a scope.
    class Command {
      public:
        Command(SaveFile& file, bool willWrite) : file_(file), ok_(file.BeginCommand(willWrite)) {}
        ~Command() { file_.EndCommand(); }
        Command(const Command&) = delete;
        Command& operator=(const Command&) = delete;
        bool Ok() const { return ok_; }

      private:
        SaveFile& file_;
        bool ok_;
    };

  private:
    struct Identity {
        dev_t device = 0;
        ino_t inode = 0;
        bool operator==(const Identity&) const = default;
    };

    // A descriptor for one access: the command's, or a new one (owned).
    struct Access {
        int fd = -1;
        bool owned = false;
        Identity identity;
    };

    enum class Lock { Taken, Unsupported, Busy };

    // What tells another program's write: the size and the times.
    struct Stamp {
        std::int64_t size = -1;
        std::int64_t modified = 0;  // nanoseconds
        std::int64_t changed = 0;
        bool operator==(const Stamp&) const = default;
    };
    static Stamp StampOf(const struct stat& st);

    // A block of the file read in the command.
    struct Block {
        std::int64_t at = -1;    // -1: free
        std::size_t length = 0;  // short of BlockSize: the file ends there
    };
    static constexpr std::size_t BlockSize = 4096;
    static constexpr std::size_t BlockCount = 64;

    int OpenByName(std::string& reason, Identity* identity, int* error,
                   Stamp* stamp = nullptr) const;
    void NoteOwnWrite(int fd);
    bool CachedRead(int fd, std::int64_t position, std::span<std::uint8_t> out, std::size_t& done);
    void CacheWritten(std::int64_t position, std::span<const std::uint8_t> bytes);
    void DropCache();
    bool Acquire(Access& access, const char* suffix);
    void Release(Access& access);
    void NoteIdentity(const Identity& found, const Stamp* stamp = nullptr);
    Lock TakeLock(int fd, int kind, bool wait);
    bool SameFileAtName(const Identity& held);
    bool ReadAt(int fd, std::int64_t position, std::span<std::uint8_t> out, std::size_t& done);
    bool HoldWrite(int fd, std::int64_t position, std::span<const std::uint8_t> bytes);
    bool WriteAt(int fd, std::int64_t position, std::span<const std::uint8_t> bytes);
    bool PositionalWrite(int fd, std::int64_t position, std::span<const std::uint8_t> bytes);
    std::string FaultReason(int fd);
    void KeepForFlush(int fd, const Identity& identity);
    bool FlushFd(int fd);
    bool CloseKept();
    void Fail(const std::string& what);

    std::string path_;
    std::string resolved_;  // the name as resolved at start-up
    const FileOps* ops_;
    bool writable_ = true;
    std::optional<std::string> notWritable_{};
    std::optional<Identity> identity_;  // of the file last found at the name
    std::uint64_t generation_ = 0;
    std::uint64_t contentGeneration_ = 0;
    std::uint64_t serial_ = 0;
    std::uint64_t failures_ = 0;
    Stamp stamp_;  // as this object last saw or left the file
    // The command's blocks: BlockCount of them, taken at the first read and
    // given back when the command ends.
    std::uint8_t* cache_ = nullptr;
    // The full screen's: its blocks' memory goes back to the system at the
    // end of each command, not to the run's pool.
    bool keepsBlocksBack_ = false;
    Block blocks_[BlockCount];
    std::size_t nextBlock_ = 0;
    std::optional<std::string> replaced_;
    std::optional<std::string> failure_;
    // The constructor's look: why the file did not open, if it did not, and
    // whether nothing has opened it since (CheckOpenable then answers from it).
    std::optional<std::string> firstLook_;
    mutable bool firstLookFresh_ = false;
    std::int64_t commandSize_ = -1;  // the size when the command began
    WriteJournal journal_;

    int depth_ = 0;
    int commandFd_ = -1;
    Identity commandIdentity_;
    bool commandWrites_ = false;
    bool commandRefused_ = false;
    bool commandDirty_ = false;  // written and not flushed yet
    bool locked_ = false;
    // The SIGBUS handler armed for the command's mapped writes, and whether
    // SIGBUS was blocked before.
    bool busArmed_ = false;
    bool busWasBlocked_ = false;
    // The descriptor of writes made outside a command (or by a command that
    // has ended) and not flushed yet, so the flush reaches the file they
    // went to even when another one has been renamed into its place.
    int unflushedFd_ = -1;
    Identity unflushedIdentity_;
};

}  // namespace talviron
