/*
 * Replaces a file by writing a temporary one beside it and renaming that over the target. Until
 * the rename the target is untouched, so an earlier failure only has to remove the temporary file.
 * The order of write, fsync, close and rename matters: a rename before the flush could leave an
 * incomplete file under the final name after a crash.
 */
#include "ReplaceFile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <random>
#include <unistd.h>

namespace zvui {
namespace {

// Creates a new file beside `path` named ".NAME.XXXXXXXX.tmp"; -1 with errno set on failure.
int createSibling(const std::string& path, std::string& created) {
    const std::filesystem::path target(path);
    std::random_device device;
    std::mt19937_64 random((uint64_t{device()} << 32) ^ device() ^ uint64_t(getpid()));
    for (int attempt = 0; attempt < 100; ++attempt) {
        char suffix[24];
        std::snprintf(suffix, sizeof suffix, ".%08llx.tmp",
                      static_cast<unsigned long long>(random() & 0xFFFFFFFFu));
        std::string name = ".";
        name.append(target.filename().string()).append(suffix);
        created = (target.parent_path() / name).string();
        // O_EXCL makes open fail if the name exists, so another file is never overwritten; only
        // that failure is worth another random name.
        const int fd = ::open(created.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

bool writeWhole(int fd, std::string_view contents) {
    while (!contents.empty()) {
        // write may take only part of the bytes, or be interrupted by a signal before taking any;
        // the loop goes on with the rest.
        const ssize_t n = ::write(fd, contents.data(), contents.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        contents.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

// Flushes the folder of `path`, so that a rename in it survives a crash; best effort, as the
// file is already in place.
void syncFolder(const std::string& path) {
    const std::string parent = std::filesystem::path(path).parent_path().string();
    const int fd =
        ::open(parent.empty() ? "." : parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

} // namespace

std::string replaceFile(const std::string& path, std::string_view contents) {
    std::string temporary;
    const int fd = createSibling(path, temporary);
    if (fd < 0) return std::strerror(errno);
    bool done = writeWhole(fd, contents) && ::fsync(fd) == 0;
    // Saved at once, as close and unlink can change errno. After a success the value means
    // nothing, but the steps below set it anew when they fail.
    int error = errno;
    // A failed close counts only when nothing failed before, so the first reason is the one
    // returned.
    if (::close(fd) != 0 && done) {
        done = false;
        error = errno;
    }
    if (done && ::rename(temporary.c_str(), path.c_str()) != 0) {
        done = false;
        error = errno;
    }
    if (done) {
        syncFolder(path);
        return "";
    }
    ::unlink(temporary.c_str());
    return std::strerror(error);
}

} // namespace zvui
