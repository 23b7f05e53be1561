/*
 * Serves reads from a copy of one file in memory, kept in a single cache that all callers share.
 * The first read on a new descriptor loads the file, later ones copy from it, and closing the
 * descriptor drops it.
 */
#include "control/read_cache.hpp"

#include <unistd.h>

#include <cstring>
#include <vector>

namespace talviron {
namespace {

// One file at a time: the programs that use these run their files in turn.
struct Cache {
    int fd = -1;
    bool whole = false;
    std::vector<std::uint8_t> bytes;
};
Cache cache;

bool Load(int fd) {
    struct stat st {};
    // Set before the checks, so a descriptor that cannot be cached is tried once; later reads find
    // whole false and go to pread.
    cache.fd = fd;
    cache.whole = false;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return false;
    cache.bytes.resize(static_cast<std::size_t>(st.st_size));
    std::size_t done = 0;
    while (done < cache.bytes.size()) {
        ssize_t n = ::pread(fd, cache.bytes.data() + done, cache.bytes.size() - done,
                            static_cast<off_t>(done));
        if (n <= 0) break;
        done += static_cast<std::size_t>(n);
    }
    cache.bytes.resize(done);
    cache.whole = true;
    return true;
}

ssize_t CachedPread(int fd, void* buf, size_t count, off_t offset) {
    if (cache.fd != fd && !Load(fd)) return ::pread(fd, buf, count, offset);
    if (!cache.whole) return ::pread(fd, buf, count, offset);
    if (offset < 0) return ::pread(fd, buf, count, offset);
    auto at = static_cast<std::size_t>(offset);
    if (at >= cache.bytes.size()) return 0;
    // In a 100-byte file, 16 bytes asked at 90 give 10, a short read as at any file's end.
    std::size_t n = std::min(count, cache.bytes.size() - at);
    std::memcpy(buf, cache.bytes.data() + at, n);
    return static_cast<ssize_t>(n);
}

int CachedClose(int fd) {
    if (fd == cache.fd) cache.fd = -1;
    return ::close(fd);
}

}  // namespace

const FileOps& ReadCachedOps(const FileOps& ops) {
    if (&ops != &PosixFileOps()) return ops;
    static const FileOps cached = [] {
        FileOps o = PosixFileOps();
        o.pread = CachedPread;
        // Descriptor numbers are reused: without this, a new file could get the old one's bytes.
        o.close = CachedClose;
        return o;
    }();
    return cached;
}

}  // namespace talviron
