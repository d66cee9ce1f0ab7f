// A file system of one file whose reads stall, as a network or FUSE file system's may: stalling.txt holds
// numbered record lines; its first bytes come at once, and each later read waits before it answers. Reads
// bypass the page cache, so that every read of the program's reaches this process. With "fail" instead of
// a number of seconds, each later read fails with EIO at once.
// Usage: stalling-fs MOUNTPOINT SIZE_BYTES STALL_SECONDS|fail [BYTES_AT_ONCE]
// Mounts in the foreground until it is unmounted or ended; prints "mounted" once the file can be opened.
#define FUSE_USE_VERSION 31
#include <fuse.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include <sys/stat.h>

namespace {

const char* const fileName = "stalling.txt";
constexpr off_t lineLength = 32;
off_t size = 0;
bool failing = false;
double stallSeconds = 0;
off_t atOnce = 65536;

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
        std::this_thread::sleep_for(std::chrono::duration<double>(stallSeconds));
    }
    const size_t count = offset >= size ? 0 : size_t(std::min(off_t(length), size - offset));
    fillLines(out, offset, count);
    return int(count);
}

void* started(fuse_conn_info*, fuse_config* config) {
    config->direct_io = 1;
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
    fuse_operations operations {};
    operations.getattr = getAttributes;
    operations.readdir = readFolder;
    operations.open = openFile;
    operations.read = readFile;
    operations.init = started;
    std::string program = argv[0];
    char* fuseArguments[] = {
        program.data(), const_cast<char*>("-f"), const_cast<char*>("-o"), const_cast<char*>("ro"), argv[1],
        nullptr};
    return fuse_main(5, fuseArguments, &operations, nullptr);
}
