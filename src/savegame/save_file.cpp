#include "savegame/save_file.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace talviron {
namespace {

int PosixOpen(const char* path, int flags) {
    return ::open(path, flags);
}

const FileOps Posix{PosixOpen, ::fstat, ::pread, ::pwrite, ::close, ::fdatasync};

}  // namespace

const FileOps& PosixFileOps() {
    return Posix;
}

SaveFile::SaveFile(std::string path, const FileOps& ops) : path_(std::move(path)), ops_(&ops) {}

int SaveFile::Reopen(std::string& reason) const {
    // O_NONBLOCK: a FIFO put in the savegame's place must not hang the program.
    int fd = ops_->open(path_.c_str(), O_RDWR | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        reason = std::strerror(errno);
        return -1;
    }
    struct stat st {};
    if (ops_->fstat(fd, &st) != 0) {
        reason = std::strerror(errno);
        ops_->close(fd);
        return -1;
    }
    if (!S_ISREG(st.st_mode)) {
        reason = "not a regular file";
        ops_->close(fd);
        return -1;
    }
    return fd;
}

std::optional<std::string> SaveFile::CheckOpenable() const {
    std::string reason;
    int fd = Reopen(reason);
    if (fd < 0) return reason;
    ops_->close(fd);
    return std::nullopt;
}

std::optional<std::int64_t> SaveFile::Size() {
    std::string reason;
    int fd = Reopen(reason);
    if (fd < 0) {
        Fail("cannot open (" + reason + ")");
        return std::nullopt;
    }
    struct stat st {};
    std::optional<std::int64_t> size;
    if (ops_->fstat(fd, &st) == 0) {
        size = st.st_size;
    } else {
        Fail(std::string("cannot read (") + std::strerror(errno) + ")");
    }
    ops_->close(fd);
    return size;
}

void SaveFile::Fail(const std::string& what) {
    if (!failure_) failure_ = path_ + ": " + what;
}

bool SaveFile::Read(std::int64_t position, std::span<std::uint8_t> out, std::size_t* bytesInFile) {
    std::fill(out.begin(), out.end(), std::uint8_t{0});
    if (bytesInFile != nullptr) *bytesInFile = 0;
    std::string reason;
    int fd = Reopen(reason);
    if (fd < 0) {
        Fail("cannot open (" + reason + ")");
        return false;
    }
    std::size_t done = 0;
    bool ok = true;
    while (done < out.size()) {
        ssize_t n = ops_->pread(fd, out.data() + done, out.size() - done,
                                static_cast<off_t>(position + static_cast<std::int64_t>(done)));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            Fail(std::string("cannot read (") + std::strerror(errno) + ")");
            ok = false;
            break;
        }
        if (n == 0) break;  // end of file: the rest stays 0
        done += static_cast<std::size_t>(n);
    }
    if (bytesInFile != nullptr) *bytesInFile = done;
    ops_->close(fd);
    return ok;
}

bool SaveFile::Write(std::int64_t position, std::span<const std::uint8_t> bytes) {
    std::string reason;
    int fd = Reopen(reason);
    if (fd < 0) {
        Fail("cannot open (" + reason + "): value not written");
        return false;
    }
    struct stat st {};
    bool ok = ops_->fstat(fd, &st) == 0;
    if (!ok) {
        Fail(std::string("cannot write (") + std::strerror(errno) + ")");
    } else if (position + static_cast<std::int64_t>(bytes.size()) > st.st_size) {
        Fail("the file ends at byte " + std::to_string(st.st_size) + ": value at byte " +
             std::to_string(position) + " not written");
        ok = false;
    } else {
        // One call for the whole field, so a value is never left half-written.
        ssize_t n;
        do {
            n = ops_->pwrite(fd, bytes.data(), bytes.size(), static_cast<off_t>(position));
        } while (n < 0 && errno == EINTR);
        if (n != static_cast<ssize_t>(bytes.size())) {
            Fail(std::string("cannot write (") + (n < 0 ? std::strerror(errno) : "short write") +
                 ")");
            ok = false;
        }
    }
    if (ok) unflushed_ = true;
    if (ops_->close(fd) != 0 && ok) {
        Fail(std::string("cannot write (") + std::strerror(errno) + ")");
        ok = false;
    }
    return ok;
}

bool SaveFile::Flush() {
    if (!unflushed_) return true;
    unflushed_ = false;
    std::string reason;
    int fd = Reopen(reason);
    if (fd < 0) {
        Fail("cannot open (" + reason + "): not flushed to the disk");
        return false;
    }
    // fdatasync reaches every written page of the file, whichever descriptor
    // wrote it.
    int (*flush)(int) = ops_->fdatasync != nullptr ? ops_->fdatasync : ::fdatasync;
    int r;
    do {
        r = flush(fd);
    } while (r != 0 && errno == EINTR);
    bool ok = r == 0;
    if (!ok) Fail(std::string("cannot write (") + std::strerror(errno) + ")");
    ops_->close(fd);
    return ok;
}

std::optional<std::string> SaveFile::TakeFailure() {
    std::optional<std::string> failure;
    failure.swap(failure_);
    return failure;
}

}  // namespace talviron
