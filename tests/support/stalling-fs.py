#!/usr/bin/env python3
# A file system of one file whose reads stall, as a network or FUSE file system's may: stalling.txt holds
# numbered record lines; its first bytes come at once, and each later read waits before it answers.
# Reads bypass the page cache, so that every read of the program's reaches this process.
# With "fail" instead of a number of seconds, each later read fails with EIO at once.
# Usage: stalling-fs.py MOUNTPOINT SIZE_BYTES STALL_SECONDS|fail [BYTES_AT_ONCE]
# Mounts in the foreground until it is unmounted or ended; prints "mounted" once the file can be opened.
import errno
import os
import stat
import sys
import threading
import time

import fusepy

mountpoint = sys.argv[1]
size = int(sys.argv[2])
failing = sys.argv[3] == "fail"
stall = 0 if failing else float(sys.argv[3])
at_once = int(sys.argv[4]) if len(sys.argv) > 4 else 65536
LINE = 32


def line(number):
    return f"{number:010d} Mensurio Zeile.....\r\n".encode()


def content(offset, length):
    first = offset // LINE
    last = (min(size, offset + length) + LINE - 1) // LINE
    data = b"".join(line(n) for n in range(first, last))
    start = offset - first * LINE
    return data[start:start + max(0, min(length, size - offset))]


class Stalling(fusepy.Operations):
    def getattr(self, path, fh=None):
        if path == "/":
            return dict(st_mode=stat.S_IFDIR | 0o755, st_nlink=2)
        if path == "/stalling.txt":
            return dict(st_mode=stat.S_IFREG | 0o644, st_nlink=1, st_size=size)
        raise fusepy.FuseOSError(errno.ENOENT)

    def readdir(self, path, fh):
        return [".", "..", "stalling.txt"]

    def read(self, path, length, offset, fh):
        if offset + length > at_once:
            if failing:
                raise fusepy.FuseOSError(errno.EIO)
            time.sleep(stall)
        return content(offset, length)


def announce():
    for _ in range(500):
        if os.path.exists(os.path.join(mountpoint, "stalling.txt")):
            print("mounted", flush=True)
            return
        time.sleep(0.01)


threading.Thread(target=announce, daemon=True).start()
fusepy.FUSE(Stalling(), mountpoint, foreground=True, ro=True, direct_io=True, nothreads=False)
