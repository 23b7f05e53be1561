#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace talviron {

// The system calls the savegame is accessed through; tests replace them to
// make a read or write fail.
struct FileOps {
    int (*open)(const char* path, int flags);
    int (*fstat)(int fd, struct stat* st);
    ssize_t (*pread)(int fd, void* buf, size_t count, off_t offset);
    ssize_t (*pwrite)(int fd, const void* buf, size_t count, off_t offset);
    int (*close)(int fd);
    // Null means the real fdatasync(2), so a FileOps copied from an older
    // set of members never skips the flush.
    int (*fdatasync)(int fd) = nullptr;
};

const FileOps& PosixFileOps();

// The savegame, by the name given at start-up. It is opened afresh for every
// field access and closed after it, so each write is in the file before the
// next access of any kind, and a file replaced or removed by another program
// is noticed at once.
class SaveFile {
  public:
    explicit SaveFile(std::string path, const FileOps& ops = PosixFileOps());

    const std::string& Path() const { return path_; }

    // Null when the file opens for reading and writing and is a regular file;
    // otherwise the reason it does not.
    std::optional<std::string> CheckOpenable() const;

    // The file's size in bytes; null (and the failure recorded) when it
    // cannot be opened.
    std::optional<std::int64_t> Size();

    // Reads count bytes at position; bytes past the end of the file read as 0.
    // Returns false (and records the failure) when the file could not be read.
    // When bytesInFile is given, it receives how many bytes came from the file.
    bool Read(std::int64_t position, std::span<std::uint8_t> out,
              std::size_t* bytesInFile = nullptr);

    // Writes the bytes in one call, so a value is never half-written. A
    // write that would reach past the end of the file is not made: the file
    // never grows.
    bool Write(std::int64_t position, std::span<const std::uint8_t> bytes);

    // Puts the writes made since the last flush on the disk (fdatasync), so
    // a value on screen survives a crash or power loss. Called once per
    // command, before the screen shows its result: one flush for all the
    // writes of a command costs a fraction of one per write.
    bool Flush();

    // The first failure since the last call, as a one-line notice, if any.
    std::optional<std::string> TakeFailure();

  private:
    int Reopen(std::string& reason) const;
    void Fail(const std::string& what);

    std::string path_;
    const FileOps* ops_;
    std::optional<std::string> failure_;
    bool unflushed_ = false;
};

}  // namespace talviron
