// A file system of one file whose reads stall, as a network or FUSE file system's may: stalling.txt holds
// numbered record lines; its first bytes come at once, and each later read waits before it answers. Reads
// bypass the page cache, so that every read of the program's reaches this process. With "fail" instead of
// a number of seconds, each later read fails with EIO at once.
// Usage: stalling-fs MOUNTPOINT SIZE_BYTES STALL_SECONDS|fail [BYTES_AT_ONCE]
// Mounts in the foreground and prints "mounted" once the file can be opened. Once its standard input ends,
// as it does when the program that started it closes it or ends in any way, it answers the stalled reads,
// unmounts, and ends when the last file open in it is closed: with status 0, or with 1 and the reason where
// the unmount failed.
#define FUSE_USE_VERSION 31
#include <fuse.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>

#include <spawn.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

const char* const fileName = "stalling.txt";
constexpr off_t lineLength = 32;
off_t size = 0;
bool failing = false;
double stallSeconds = 0;
off_t atOnce = 65536;
std::string mountPoint;

std::mutex endingMutex;
std::condition_variable endingChanged;
bool ending = false;
std::atomic<bool> unmounted = false;

void fillLines(char* out, off_t offset, size_t length) {
    char line[64];
    for (size_t done = 0; done < length;) {
        const off_t number = (offset + off_t(done)) / lineLength;
        const off_t within = (offset + off_t(done)) % lineLength;
        std::snprintf(line, sizeof line, "%010lld Mensurio Zeile.....\r\n", static_cast<long long>(number));
        const size_t part = std::min(length - done, size_t(lineLength - within));
        std::memcpy(out + done, line + within, part);
        done += part;
    }
}

int getAttributes(const char* path, struct stat* attributes, fuse_file_info*) {
    *attributes = {};
    if (std::strcmp(path, "/") == 0) {
        attributes->st_mode = S_IFDIR | 0755;
        attributes->st_nlink = 2;
        return 0;
    }
    if (path[0] == '/' && std::strcmp(path + 1, fileName) == 0) {
        attributes->st_mode = S_IFREG | 0644;
        attributes->st_nlink = 1;
        attributes->st_size = size;
        return 0;
    }
    return -ENOENT;
}

int readFolder(const char* path, void* entries, fuse_fill_dir_t fill, off_t, fuse_file_info*,
               fuse_readdir_flags) {
    if (std::strcmp(path, "/") != 0)
        return -ENOENT;
    for (const char* name : {".", "..", fileName})
        fill(entries, name, nullptr, 0, fuse_fill_dir_flags {});
    return 0;
}

int openFile(const char* path, fuse_file_info* file) {
    if (path[0] != '/' || std::strcmp(path + 1, fileName) != 0)
        return -ENOENT;
    file->direct_io = 1;
    return 0;
}

int readFile(const char*, char* out, size_t length, off_t offset, fuse_file_info*) {
    if (offset + off_t(length) > atOnce) {
        if (failing)
            return -EIO;
        std::unique_lock lock(endingMutex);
        endingChanged.wait_for(lock, std::chrono::duration<double>(stallSeconds), [] {
            return ending;
        });
    }
    const size_t count = offset >= size ? 0 : size_t(std::min(off_t(length), size - offset));
    fillLines(out, offset, count);
    return int(count);
}

// Root unmounts itself, which needs no list of mounts; a user unmounts through fusermount3, which looks the
// mount up in /etc/mtab. Lazily, so that a read still open in the file ends first, and this process then.
bool unmount() {
    if (geteuid() == 0) {
        if (umount2(mountPoint.c_str(), MNT_DETACH) == 0)
            return true;
        std::fprintf(stderr, "stalling-fs: could not unmount %s: %s\n", mountPoint.c_str(),
                     std::strerror(errno));
        return false;
    }
    char* arguments[] = {const_cast<char*>("fusermount3"), const_cast<char*>("-u"), const_cast<char*>("-z"),
                         const_cast<char*>("--"),          mountPoint.data(),       nullptr};
    pid_t child = 0;
    int status = 0;
    if (posix_spawnp(&child, "fusermount3", nullptr, nullptr, arguments, environ) != 0 ||
        waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "stalling-fs: fusermount3 could not unmount %s\n", mountPoint.c_str());
        return false;
    }
    return true;
}

// Waits for the end of standard input, then ends the file system.
void endWithInput() {
    char buffer[256];
    for (;;) {
        const ssize_t got = read(STDIN_FILENO, buffer, sizeof buffer);
        if (got == 0 || (got < 0 && errno != EINTR))
            break;
    }
    {
        const std::lock_guard lock(endingMutex);
        ending = true;
    }
    endingChanged.notify_all();
    if (!unmount())
        _exit(1);
    unmounted = true;
}

void* started(fuse_conn_info*, fuse_config* config) {
    config->direct_io = 1;
    std::thread(endWithInput).detach();
    // The kernel sends its first request once the mount is there; the file opens from now on.
    std::printf("mounted\n");
    std::fflush(stdout);
    return nullptr;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s MOUNTPOINT SIZE_BYTES STALL_SECONDS|fail [BYTES_AT_ONCE]\n", argv[0]);
        return 2;
    }
    size = std::atoll(argv[2]);
    failing = std::strcmp(argv[3], "fail") == 0;
    stallSeconds = failing ? 0 : std::atof(argv[3]);
    if (argc > 4)
        atOnce = std::atoll(argv[4]);
    char* resolved = realpath(argv[1], nullptr);
    if (!resolved) {
        std::fprintf(stderr, "stalling-fs: no folder %s\n", argv[1]);
        return 2;
    }
    mountPoint = resolved;
    std::free(resolved);
    fuse_operations operations {};
    operations.getattr = getAttributes;
    operations.readdir = readFolder;
    operations.open = openFile;
    operations.read = readFile;
    operations.init = started;
    std::string program = argv[0];
    char* fuseArguments[] = {program.data(),          const_cast<char*>("-f"), const_cast<char*>("-o"),
                             const_cast<char*>("ro"), mountPoint.data(),       nullptr};
    const int status = fuse_main(5, fuseArguments, &operations, nullptr);
    // An unmount while reads are still stalled can end libfuse's loop with an error of its own; the file
    // system has then ended as asked, and its mount is gone.
    if (unmounted && status != 0)
        std::fprintf(stderr, "stalling-fs: libfuse ended with %d after the unmount\n", status);
    return unmounted ? 0 : status;
}
