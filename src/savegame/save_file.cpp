#include "savegame/save_file.hpp"

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csetjmp>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "savegame/system_message.hpp"

namespace talviron {
namespace {

int PosixOpen(const char* path, int flags) {
    return ::open(path, flags);
}

// pwrite is null: the mapped write below is the real one.
// With the effective ids, as open(2) checks them.
int PosixAccess(const char* path, int mode) {
    return ::faccessat(AT_FDCWD, path, mode, AT_EACCESS);
}

const FileOps Posix{PosixOpen, ::fstat, ::pread,  nullptr,    ::close,    ::fdatasync,
                    ::flock,   ::mmap,  ::munmap, ::fstatvfs, PosixAccess};

// How long a command that writes waits for another program's lock to go
// before giving up; a command that only reads never waits.
constexpr auto LockWait = std::chrono::milliseconds(500);

std::string Errno(int error) {
    return SystemMessage(error);
}

// Whether the name leads to a file with no symbolic link on its way: one
// call, where realpath reads each part of the name as a link. False when
// this cannot be told (an older kernel).
bool NoLinkOnTheWay(const std::string& name) {
    struct open_how how {};
    how.flags = O_PATH | O_CLOEXEC;
    how.resolve = RESOLVE_NO_SYMLINKS;
    long fd = ::syscall(SYS_openat2, AT_FDCWD, name.c_str(), &how, sizeof how);
    if (fd < 0) return false;
    ::close(static_cast<int>(fd));
    return true;
}

// The name as it is opened from now on. A name with no symbolic link on its
// way is kept as given (a test's stand-in open may compare it); one with a
// link is replaced by its target, so the link is followed this once.
std::string Resolve(const std::string& name) {
    if (NoLinkOnTheWay(name)) {
        // Then the real path is the lexical one, unless that ends in a
        // separator or begins with two.
        std::error_code error;
        std::filesystem::path lexical = std::filesystem::absolute(name, error).lexically_normal();
        if (!error && lexical.has_filename() && lexical.string().rfind("//", 0) != 0) return name;
    }
    char* real = ::realpath(name.c_str(), nullptr);
    if (real == nullptr) return name;
    std::string target(real);
    std::free(real);
    std::error_code error;
    std::filesystem::path lexical = std::filesystem::absolute(name, error).lexically_normal();
    if (!error && lexical == target) return name;
    return target;
}

// SIGBUS during the copy into the mapping: a page the file no longer has
// (another program truncated it). The handler is installed only around
// copies and jumps back to the copy that faulted.
thread_local sigjmp_buf* volatile copyJump = nullptr;
std::mutex handlerMutex;
int handlerUsers = 0;
struct sigaction previousBus {};

void OnBus(int signal, siginfo_t* info, void* context) {
    if (copyJump != nullptr) siglongjmp(*copyJump, 1);
    // Not a copy of ours: what would have happened without this handler.
    if ((previousBus.sa_flags & SA_SIGINFO) != 0 && previousBus.sa_sigaction != nullptr) {
        previousBus.sa_sigaction(signal, info, context);
    } else if (previousBus.sa_handler != SIG_DFL && previousBus.sa_handler != SIG_IGN) {
        previousBus.sa_handler(signal);
    } else {
        std::signal(SIGBUS, SIG_DFL);
        std::raise(SIGBUS);
    }
}

void InstallBusHandler() {
    std::lock_guard<std::mutex> hold(handlerMutex);
    if (handlerUsers++ > 0) return;
    struct sigaction action {};
    action.sa_sigaction = OnBus;
    action.sa_flags = SA_SIGINFO;
    sigemptyset(&action.sa_mask);
    sigaction(SIGBUS, &action, &previousBus);
}

void RemoveBusHandler() {
    std::lock_guard<std::mutex> hold(handlerMutex);
    if (--handlerUsers == 0) sigaction(SIGBUS, &previousBus, nullptr);
}

// SIGBUS let through to the handler for a command's writes: a SIGBUS
// blocked by the mask the program was started with would not reach it, and
// the kernel would end the program instead. Set up at the command's first
// mapped write and undone when it ends (or around one write outside a
// command); only SIGBUS's own place in the mask is touched, so what the
// command does with the other signals meanwhile stays as it left it.
void ArmBus(bool& wasBlocked) {
    InstallBusHandler();
    sigset_t bus, mask;
    sigemptyset(&bus);
    sigaddset(&bus, SIGBUS);
    pthread_sigmask(SIG_UNBLOCK, &bus, &mask);
    wasBlocked = sigismember(&mask, SIGBUS) == 1;
}

void DisarmBus(bool wasBlocked) {
    if (wasBlocked) {
        sigset_t bus;
        sigemptyset(&bus);
        sigaddset(&bus, SIGBUS);
        pthread_sigmask(SIG_BLOCK, &bus, nullptr);
    }
    RemoveBusHandler();
}

// False when the copy faulted: a page the file had lost, or one the file
// system could not fill or find room for. The handler must be armed.
bool GuardedCopy(std::uint8_t* to, std::span<const std::uint8_t> bytes) {
    sigjmp_buf jump;
    volatile bool done = false;
    // The mask is not saved in the jump (one call less a write): the jump
    // out of the handler leaves SIGBUS blocked, and it is let through again
    // below.
    if (sigsetjmp(jump, 0) == 0) {
        copyJump = &jump;
        // The fences keep the compiler from moving the stores out of the
        // span the handler covers.
        std::atomic_signal_fence(std::memory_order_seq_cst);
        std::memcpy(to, bytes.data(), bytes.size());
        std::atomic_signal_fence(std::memory_order_seq_cst);
        done = true;
    }
    copyJump = nullptr;
    if (!done) {
        sigset_t bus;
        sigemptyset(&bus);
        sigaddset(&bus, SIGBUS);
        pthread_sigmask(SIG_UNBLOCK, &bus, nullptr);
    }
    return done;
}

enum class Copy { Done, Faulted, Refused, NoMapping };

// pwrite lengthens a file cut short since the size was checked, and nothing
// makes the check and the write one step. A store into a shared mapping
// cannot lengthen the file: past the new end it is lost or faults. Only the
// pages holding the bytes are mapped.
Copy MappedWrite(const FileOps& ops, int fd, std::int64_t position,
                 std::span<const std::uint8_t> bytes, int& error) {
    static const std::int64_t page = ::sysconf(_SC_PAGESIZE);
    std::int64_t start = position - position % page;
    auto length =
        static_cast<std::size_t>(position + static_cast<std::int64_t>(bytes.size()) - start);
    auto map = ops.mmap != nullptr ? ops.mmap : ::mmap;
    auto unmap = ops.munmap != nullptr ? ops.munmap : ::munmap;
    void* base =
        map(nullptr, length, PROT_READ | PROT_WRITE, MAP_SHARED, fd, static_cast<off_t>(start));
    if (base == MAP_FAILED) {
        error = errno;
        // The file system maps no files (FUSE with direct_io says ENODEV).
        return error == ENODEV || error == EOPNOTSUPP ? Copy::Refused : Copy::NoMapping;
    }
    bool done = GuardedCopy(static_cast<std::uint8_t*>(base) + (position - start), bytes);
    unmap(base, length);
    return done ? Copy::Done : Copy::Faulted;
}

std::uint64_t lastSerial = 0;

// The blocks' memory: one mapping kept for the run and lent to one command
// at a time (the options over many files make a command per file); another
// command at the same time maps its own.
struct BlockPool {
    std::uint8_t* bytes = nullptr;
    bool lent = false;
};
BlockPool pool;
constexpr std::size_t PoolBytes = 256 * 1024;

std::uint8_t* TakeBlocks() {
    if (pool.bytes != nullptr && !pool.lent) {
        pool.lent = true;
        return pool.bytes;
    }
    void* map =
        ::mmap(nullptr, PoolBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (map == MAP_FAILED) return nullptr;
    auto* bytes = static_cast<std::uint8_t*>(map);
    if (pool.bytes == nullptr) pool = {bytes, true};
    return bytes;
}

// keep false: the memory goes back to the system (the full screen waits for
// keys with no more than it needs).
void GiveBlocks(std::uint8_t* bytes, bool keep) {
    if (bytes == pool.bytes && keep) {
        pool.lent = false;
        return;
    }
    if (bytes == pool.bytes) pool = {};
    ::munmap(bytes, PoolBytes);
}

}  // namespace

const FileOps& PosixFileOps() {
    return Posix;
}

SaveFile::SaveFile(std::string path, const FileOps& ops, OpenMode mode, std::string resolved)
    : path_(std::move(path)),
      resolved_(resolved.empty() ? Resolve(path_) : std::move(resolved)),
      ops_(&ops),
      writable_(mode != OpenMode::ReadOnly),
      serial_(++lastSerial),
      keepsBlocksBack_(mode == OpenMode::ReadWriteElseReadOnly) {
    // The first look, at start-up: whose identity later accesses compare
    // with, and whether the full screen can write.
    std::string reason;
    Identity identity;
    int error = 0;
    int fd = OpenByName(reason, &identity, &error, &stamp_);
    if (fd < 0 && mode == OpenMode::ReadWriteElseReadOnly &&
        (error == EACCES || error == EROFS || error == EPERM || error == ETXTBSY)) {
        writable_ = false;
        fd = OpenByName(reason, &identity, nullptr, &stamp_);
        if (fd < 0) {
            writable_ = true;  // not readable either: it stays a failure to open
        } else {
            notWritable_ = Errno(error);
        }
    } else if (fd >= 0 && mode == OpenMode::ReadOnly && ops_->access != nullptr &&
               ops_->access(resolved_.c_str(), W_OK) != 0) {
        notWritable_ = Errno(errno);
    }
    if (fd >= 0) {
        identity_ = identity;
        ops_->close(fd);
    } else {
        firstLook_ = reason;
    }
    firstLookFresh_ = true;
}

SaveFile::~SaveFile() {
    if (busArmed_) DisarmBus(busWasBlocked_);
    DropCache();
    if (commandFd_ >= 0) ops_->close(commandFd_);
    if (unflushedFd_ >= 0) ops_->close(unflushedFd_);
}

SaveFile::Stamp SaveFile::StampOf(const struct stat& st) {
    auto ns = [](const struct timespec& t) {
        return static_cast<std::int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec;
    };
    return {st.st_size, ns(st.st_mtim), ns(st.st_ctim)};
}

int SaveFile::OpenByName(std::string& reason, Identity* identity, int* error, Stamp* stamp) const {
    // O_NOFOLLOW: a link put in the file's place leads to a file never named.
    // O_NONBLOCK: a FIFO put in its place must not hang the program.
    int flags = (writable_ ? O_RDWR : O_RDONLY) | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | O_NOFOLLOW;
    int fd = ops_->open(resolved_.c_str(), flags);
    if (fd < 0) {
        int e = errno;
        if (error != nullptr) *error = e;
        reason = e == ELOOP ? "replaced by a symbolic link, not followed" : Errno(e);
        return -1;
    }
    struct stat st {};
    if (ops_->fstat(fd, &st) != 0) {
        reason = Errno(errno);
        ops_->close(fd);
        return -1;
    }
    if (!S_ISREG(st.st_mode)) {
        reason = "not a regular file";
        ops_->close(fd);
        return -1;
    }
    if (identity != nullptr) *identity = {st.st_dev, st.st_ino};
    if (stamp != nullptr) *stamp = StampOf(st);
    return fd;
}

void SaveFile::NoteIdentity(const Identity& found, const Stamp* stamp) {
    if (identity_ && *identity_ != found) {
        ++generation_;
        ++contentGeneration_;
        replaced_ = path_ + " was replaced by another file: re-read";
    } else if (stamp != nullptr && !(*stamp == stamp_)) {
        ++contentGeneration_;  // written by another program, or first seen
    }
    identity_ = found;
    if (stamp != nullptr) stamp_ = *stamp;
}

void SaveFile::NoteOwnWrite(int fd) {
    struct stat st {};
    if (ops_->fstat(fd, &st) == 0) stamp_ = StampOf(st);
}

bool SaveFile::Acquire(Access& access, const char* suffix) {
    firstLookFresh_ = false;
    if (commandFd_ >= 0) {
        access = {commandFd_, false, commandIdentity_};
        return true;
    }
    std::string reason;
    Identity identity;
    Stamp stamp;
    int fd = OpenByName(reason, &identity, nullptr, &stamp);
    if (fd < 0) {
        Fail("cannot open (" + reason + ")" + suffix);
        return false;
    }
    NoteIdentity(identity, &stamp);
    access = {fd, true, identity};
    return true;
}

void SaveFile::Release(Access& access) {
    if (access.owned) ops_->close(access.fd);
    access = {};
}

Result<void> SaveFile::CheckOpenable() const {
    // Asked right after the constructor's look: its answer, not another open.
    if (std::exchange(firstLookFresh_, false)) {
        if (firstLook_) return Failure{*firstLook_};
        return {};
    }
    std::string reason;
    int fd = OpenByName(reason, nullptr, nullptr);
    if (fd < 0) return Failure{reason};
    ops_->close(fd);
    return {};
}

std::optional<std::int64_t> SaveFile::Size() {
    // In a command: the size found when it began, unless a write of this
    // object failed since (another program may have cut the file).
    if (depth_ > 0 && commandFd_ >= 0 && commandSize_ >= 0) return commandSize_;
    Access access;
    if (!Acquire(access, "")) return std::nullopt;
    struct stat st {};
    std::optional<std::int64_t> size;
    if (ops_->fstat(access.fd, &st) == 0) {
        size = st.st_size;
    } else {
        Fail("cannot read (" + Errno(errno) + ")");
    }
    Release(access);
    return size;
}

void SaveFile::Fail(const std::string& what) {
    ++failures_;
    if (!failure_) failure_ = path_ + ": " + what;
}

void SaveFile::DropCache() {
    if (cache_ != nullptr) GiveBlocks(cache_, !keepsBlocksBack_);
    cache_ = nullptr;
    for (Block& block : blocks_) block = {};
    nextBlock_ = 0;
}

bool SaveFile::CachedRead(int fd, std::int64_t position, std::span<std::uint8_t> out,
                          std::size_t& done) {
    done = 0;
    if (position < 0 || out.size() > BlockSize * BlockCount / 2) {
        return ReadAt(fd, position, out, done);
    }
    if (cache_ == nullptr) cache_ = TakeBlocks();
    if (cache_ == nullptr) return ReadAt(fd, position, out, done);
    const auto blockSize = static_cast<std::int64_t>(BlockSize);
    auto find = [&](std::int64_t at) -> Block* {
        for (Block& block : blocks_) {
            if (block.at == at) return &block;
        }
        return nullptr;
    };
    const std::int64_t end = position + static_cast<std::int64_t>(out.size());
    for (std::int64_t at = position - position % blockSize; at < end; at += blockSize) {
        Block* block = find(at);
        if (block == nullptr) {
            // The blocks not held from here on are read with one call, into
            // slots that follow each other; the oldest give way.
            std::size_t count = 1;
            while (at + static_cast<std::int64_t>(count) * blockSize < end &&
                   find(at + static_cast<std::int64_t>(count) * blockSize) == nullptr) {
                ++count;
            }
            if (nextBlock_ + count > BlockCount) nextBlock_ = 0;
            for (std::size_t k = 0; k < count; ++k) blocks_[nextBlock_ + k] = {};
            std::uint8_t* into = cache_ + nextBlock_ * BlockSize;
            std::size_t want = count * BlockSize;
            // No more than the size the command began with: a read that
            // reaches it ends without one more call to find the end.
            if (commandSize_ >= 0) {
                want = static_cast<std::size_t>(std::clamp<std::int64_t>(
                    commandSize_ - at, 0, static_cast<std::int64_t>(want)));
            }
            std::size_t got = 0;
            if (want > 0 && !ReadAt(fd, at, std::span(into, want), got)) return false;
            for (std::size_t k = 0; k < count; ++k) {
                std::size_t from = k * BlockSize;
                blocks_[nextBlock_ + k] = {at + static_cast<std::int64_t>(from),
                                           got > from ? std::min(BlockSize, got - from) : 0};
            }
            block = &blocks_[nextBlock_];
            nextBlock_ += count;
        }
        const std::uint8_t* bytes = cache_ + static_cast<std::size_t>(block - blocks_) * BlockSize;
        std::int64_t from = std::max(position, at);
        std::int64_t to = std::min(end, at + static_cast<std::int64_t>(block->length));
        if (to > from) {
            std::memcpy(out.data() + (from - position), bytes + (from - at),
                        static_cast<std::size_t>(to - from));
            done = static_cast<std::size_t>(to - position);
        }
        if (block->length < BlockSize) break;  // the file ends in this block
    }
    return true;
}

void SaveFile::CacheWritten(std::int64_t position, std::span<const std::uint8_t> bytes) {
    if (cache_ == nullptr) return;
    const std::int64_t end = position + static_cast<std::int64_t>(bytes.size());
    for (std::size_t i = 0; i < BlockCount; ++i) {
        const Block& block = blocks_[i];
        if (block.at < 0) continue;
        std::int64_t from = std::max(position, block.at);
        std::int64_t to = std::min(end, block.at + static_cast<std::int64_t>(block.length));
        if (to <= from) continue;
        std::memcpy(cache_ + i * BlockSize + (from - block.at), bytes.data() + (from - position),
                    static_cast<std::size_t>(to - from));
    }
}

bool SaveFile::ReadAt(int fd, std::int64_t position, std::span<std::uint8_t> out,
                      std::size_t& done) {
    done = 0;
    while (done < out.size()) {
        ssize_t n = ops_->pread(fd, out.data() + done, out.size() - done,
                                static_cast<off_t>(position + static_cast<std::int64_t>(done)));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            Fail("cannot read (" + Errno(errno) + ")");
            return false;
        }
        if (n == 0) break;  // end of file: the rest stays 0
        done += static_cast<std::size_t>(n);
    }
    return true;
}

bool SaveFile::Read(std::int64_t position, std::span<std::uint8_t> out, std::size_t* bytesInFile) {
    if (bytesInFile != nullptr) *bytesInFile = 0;
    Access access;
    if (!Acquire(access, "")) {
        std::fill(out.begin(), out.end(), std::uint8_t{0});
        return false;
    }
    std::size_t done = 0;
    bool ok = access.owned ? ReadAt(access.fd, position, out, done)
                           : CachedRead(access.fd, position, out, done);
    // The first done bytes are the file's; the rest (all of a failed read)
    // read as 0.
    std::fill(out.begin() + static_cast<std::ptrdiff_t>(ok ? done : 0), out.end(), std::uint8_t{0});
    if (journal_.Holding()) journal_.Overlay(position, out);
    if (bytesInFile != nullptr) *bytesInFile = done;
    Release(access);
    return ok;
}

bool SaveFile::WriteAt(int fd, std::int64_t position, std::span<const std::uint8_t> bytes) {
    const auto end = position + static_cast<std::int64_t>(bytes.size());
    auto tooShort = [&](std::int64_t size) {
        Fail("the file ends at byte " + std::to_string(size) + ": value at byte " +
             std::to_string(position) + " not written");
        return false;
    };
    struct stat st {};
    // In a command the size it began with, found under its lock and
    // forgotten when a write fails; the mapping cannot lengthen the file
    // even if another program cut it since, and the size is asked after
    // the copy.
    const bool sizeKnown = depth_ > 0 && fd == commandFd_ && commandSize_ >= 0;
    if (sizeKnown) {
        st.st_size = static_cast<off_t>(commandSize_);
    } else if (ops_->fstat(fd, &st) != 0) {
        Fail("cannot write (" + Errno(errno) + ")");
        return false;
    }
    if (position < 0 || end > st.st_size) return tooShort(st.st_size);
    if (bytes.empty()) return true;
    if (ops_->pwrite != nullptr) {
        // A test's stand-in for the write: one call for the whole field.
        ssize_t n;
        do {
            n = ops_->pwrite(fd, bytes.data(), bytes.size(), static_cast<off_t>(position));
        } while (n < 0 && errno == EINTR);
        if (n == static_cast<ssize_t>(bytes.size())) {
            NoteOwnWrite(fd);
            return true;
        }
        Fail("cannot write (" + (n < 0 ? Errno(errno) : std::string("short write")) + ")");
        return false;
    }
    // In a command the handler stays armed until it ends; outside one it is
    // armed around this write alone.
    const bool inCommand = depth_ > 0 && fd == commandFd_;
    bool wasBlocked = false;
    if (!inCommand) {
        ArmBus(wasBlocked);
    } else if (!busArmed_) {
        ArmBus(busWasBlocked_);
        busArmed_ = true;
    }
    int error = 0;
    Copy copy = MappedWrite(*ops_, fd, position, bytes, error);
    if (!inCommand) DisarmBus(wasBlocked);
    if (copy == Copy::Refused) return PositionalWrite(fd, position, bytes);
    if (copy == Copy::NoMapping) {
        Fail("cannot write (" + Errno(error) + ")");
        return false;
    }
    // Cut short during the copy: what went past the new end is not in the file.
    if (ops_->fstat(fd, &st) == 0 && end > st.st_size) return tooShort(st.st_size);
    if (copy == Copy::Faulted) {
        // The file still holds the bytes' place: the file system could not
        // find room for the page (a full copy-on-write file system) or read it.
        Fail("cannot write (" + FaultReason(fd) + "): value at byte " + std::to_string(position) +
             " not written");
        return false;
    }
    stamp_ = StampOf(st);  // this write's own times are no other program's
    return true;
}

std::string SaveFile::FaultReason(int fd) {
    auto ask = ops_->fstatvfs != nullptr ? ops_->fstatvfs : ::fstatvfs;
    struct statvfs vfs {};
    if (ask(fd, &vfs) == 0 && vfs.f_bavail == 0) return Errno(ENOSPC);
    return "no space left on the device, or an input/output error";
}

// Where the file system refuses the mapping, pwrite, which lengthens a file
// cut short before it: the size is checked again just before it, under the
// command's lock (which other TALVIRON runs honour), only bytes inside that
// size are written, and the size and the bytes are checked after it.
bool SaveFile::PositionalWrite(int fd, std::int64_t position, std::span<const std::uint8_t> bytes) {
    const auto end = position + static_cast<std::int64_t>(bytes.size());
    struct stat st {};
    if (ops_->fstat(fd, &st) != 0) {
        Fail("cannot write (" + Errno(errno) + ")");
        return false;
    }
    const std::int64_t before = st.st_size;
    if (end > before) {
        Fail("the file ends at byte " + std::to_string(before) + ": value at byte " +
             std::to_string(position) + " not written");
        return false;
    }
    std::size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::pwrite(fd, bytes.data() + done, bytes.size() - done,
                             static_cast<off_t>(position + static_cast<std::int64_t>(done)));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            Fail("cannot write (" + (n < 0 ? Errno(errno) : std::string("short write")) +
                 "): value at byte " + std::to_string(position) + " not written");
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    if (ops_->fstat(fd, &st) != 0) {
        Fail("cannot write (" + Errno(errno) + ")");
        return false;
    }
    if (st.st_size < end || (st.st_size == end && end < before)) {
        // Cut by another program between the check and the write: the value
        // is lost, or the write put the end back at the value's.
        Fail("the file was cut short during the write and now ends at byte " +
             std::to_string(st.st_size) + ": value at byte " + std::to_string(position) +
             " not kept");
        return false;
    }
    std::vector<std::uint8_t> back(bytes.size());
    std::size_t got = 0;
    if (!ReadAt(fd, position, back, got)) return false;
    if (got != back.size() || !std::equal(back.begin(), back.end(), bytes.begin())) {
        Fail("cannot write (the bytes read back differ): value at byte " +
             std::to_string(position) + " not kept");
        return false;
    }
    stamp_ = StampOf(st);  // this write's own times are no other program's
    return true;
}

// What a write would do, kept in the journal: the file is only read.
bool SaveFile::HoldWrite(int fd, std::int64_t position, std::span<const std::uint8_t> bytes) {
    struct stat st {};
    if (ops_->fstat(fd, &st) != 0) {
        Fail("cannot write (" + Errno(errno) + ")");
        return false;
    }
    if (position < 0 || position + static_cast<std::int64_t>(bytes.size()) > st.st_size) {
        Fail("the file ends at byte " + std::to_string(st.st_size) + ": value at byte " +
             std::to_string(position) + " not written");
        return false;
    }
    std::vector<std::uint8_t> before(bytes.size());
    std::size_t done = 0;
    if (!ReadAt(fd, position, before, done)) return false;
    journal_.Record(position, before, bytes);
    return true;
}

bool SaveFile::Write(std::int64_t position, std::span<const std::uint8_t> bytes) {
    if (journal_.Holding()) {
        Access access;
        if (!Acquire(access, ": value not written")) return false;
        bool ok = HoldWrite(access.fd, position, bytes);
        Release(access);
        return ok;
    }
    if (!writable_) {
        if (!failure_) failure_ = path_ + " is read-only: value not written";
        return false;
    }
    if (depth_ > 0 && (commandRefused_ || !commandWrites_)) {
        Fail(commandRefused_ ? "value not written"
                             : "value not written (the command was begun for reading)");
        return false;
    }
    Access access;
    if (!Acquire(access, ": value not written")) return false;
    // The bytes replaced, read through the same descriptor, for U.
    const bool recording = journal_.Recording();
    std::vector<std::uint8_t> before(recording ? bytes.size() : 0);
    std::size_t done = 0;
    bool ok = !recording || ReadAt(access.fd, position, before, done);
    ok = ok && WriteAt(access.fd, position, bytes);
    if (ok && recording) journal_.Record(position, before, bytes);
    if (!access.owned && ok) CacheWritten(position, bytes);
    if (!access.owned && !ok) {
        DropCache();
        commandSize_ = -1;
    }
    if (!access.owned) {
        commandDirty_ = commandDirty_ || ok;
    } else if (ok) {
        KeepForFlush(access.fd, access.identity);
    } else if (ops_->close(access.fd) != 0) {
        Fail("cannot write (" + Errno(errno) + ")");
    }
    return ok;
}

void SaveFile::KeepForFlush(int fd, const Identity& identity) {
    if (unflushedFd_ >= 0 && unflushedIdentity_ == identity) {
        ops_->close(fd);  // the kept descriptor reaches the same file
        return;
    }
    if (unflushedFd_ >= 0) {
        // The name leads to another file now: the old one's writes go to
        // the disk before its descriptor is given up.
        FlushFd(unflushedFd_);
        CloseKept();
    }
    unflushedFd_ = fd;
    unflushedIdentity_ = identity;
}

bool SaveFile::FlushFd(int fd) {
    int (*flush)(int) = ops_->fdatasync != nullptr ? ops_->fdatasync : ::fdatasync;
    int r;
    do {
        r = flush(fd);
    } while (r != 0 && errno == EINTR);
    if (r == 0) return true;
    Fail("cannot write (" + Errno(errno) + ")");
    return false;
}

bool SaveFile::CloseKept() {
    bool ok = ops_->close(unflushedFd_) == 0;
    if (!ok) Fail("cannot write (" + Errno(errno) + ")");
    unflushedFd_ = -1;
    return ok;
}

bool SaveFile::Flush() {
    bool ok = true;
    if (commandFd_ >= 0 && commandDirty_) {
        ok = FlushFd(commandFd_);
        commandDirty_ = false;
    }
    if (unflushedFd_ >= 0) {
        ok = FlushFd(unflushedFd_) && ok;
        ok = CloseKept() && ok;
    }
    return ok;
}

SaveFile::Lock SaveFile::TakeLock(int fd, int kind, bool wait) {
    auto lock = ops_->flock != nullptr ? ops_->flock : ::flock;
    const auto deadline = std::chrono::steady_clock::now() + LockWait;
    auto pause = std::chrono::microseconds(20);
    for (;;) {
        if (lock(fd, kind | LOCK_NB) == 0) return Lock::Taken;
        if (errno == EINTR) continue;
        // ENOLCK, EOPNOTSUPP, a test's stand-in descriptor: the lock only
        // orders TALVIRON's own runs, so the command goes on without it.
        if (errno != EWOULDBLOCK) return Lock::Unsupported;
        if (!wait || std::chrono::steady_clock::now() >= deadline) return Lock::Busy;
        std::this_thread::sleep_for(pause);
        pause = std::min(pause * 2, std::chrono::microseconds(2000));
    }
}

bool SaveFile::SameFileAtName(const Identity& held) {
    std::string reason;
    Identity atName;
    int fd = OpenByName(reason, &atName, nullptr);
    if (fd < 0) return true;  // nothing else there: the file in hand is the one
    ops_->close(fd);
    if (atName == held) return true;
    NoteIdentity(atName);
    return false;
}

bool SaveFile::BeginCommand(bool willWrite) {
    firstLookFresh_ = false;
    if (depth_++ > 0) return commandFd_ >= 0 && !commandRefused_ && (!willWrite || commandWrites_);
    commandWrites_ = willWrite;
    commandRefused_ = false;
    commandDirty_ = false;
    locked_ = false;
    // A file renamed into the name while the lock was awaited is locked
    // afresh; a name that keeps changing is given up after a few rounds.
    for (int round = 0; round < 3; ++round) {
        std::string reason;
        Identity identity;
        Stamp stamp;
        int fd = OpenByName(reason, &identity, nullptr, &stamp);
        if (fd < 0) {
            Fail("cannot open (" + reason + ")");
            commandRefused_ = true;
            return false;
        }
        NoteIdentity(identity, &stamp);
        const bool writing = willWrite && writable_;
        // A read goes on unlocked when another program holds the lock: it
        // takes the lock only so that another TALVIRON's edit of a record
        // and its body does not come between its reads.
        Lock lock = TakeLock(fd, writing ? LOCK_EX : LOCK_SH, writing);
        if (lock == Lock::Busy && writing) {
            ops_->close(fd);
            Fail("locked by another program: nothing written, try again");
            commandRefused_ = true;
            return false;
        }
        commandFd_ = fd;
        commandIdentity_ = identity;
        commandSize_ = stamp.size;
        locked_ = lock == Lock::Taken;
        // A file renamed over this one while the lock was taken: a command
        // that writes takes the new one; one that reads reads the one it
        // holds, as it would have a moment earlier (the next command finds
        // the new file).
        if (!locked_ || !writing || SameFileAtName(identity)) return true;
        ops_->close(fd);
        commandFd_ = -1;
        locked_ = false;
    }
    Fail("replaced again and again by other files: nothing done, try again");
    commandRefused_ = true;
    return false;
}

void SaveFile::EndCommand() {
    if (depth_ == 0 || --depth_ > 0) return;
    if (commandFd_ >= 0) {
        // Renamed over while being written: the values went to the old file.
        if (commandDirty_ && !SameFileAtName(commandIdentity_)) {
            Fail("replaced by another file during the command: the values written are not in it");
        }
        auto unlock = ops_->flock != nullptr ? ops_->flock : ::flock;
        if (locked_) unlock(commandFd_, LOCK_UN);
        if (commandDirty_) {
            KeepForFlush(commandFd_, commandIdentity_);
        } else {
            ops_->close(commandFd_);
        }
    }
    if (busArmed_) {
        DisarmBus(busWasBlocked_);
        busArmed_ = false;
    }
    commandFd_ = -1;
    commandSize_ = -1;
    commandDirty_ = false;
    commandRefused_ = false;
    locked_ = false;
    DropCache();
}

std::optional<std::string> SaveFile::TakeFailure() {
    std::optional<std::string> failure;
    failure.swap(failure_);
    return failure;
}

std::optional<std::string> SaveFile::TakeReplaced() {
    std::optional<std::string> replaced;
    replaced.swap(replaced_);
    return replaced;
}

}  // namespace talviron
