#include "Discovery.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace zvui {
namespace {

std::string errnoText(int error) {
    return std::generic_category().message(error);
}

std::string fileTypeName(mode_t mode) {
    if (S_ISFIFO(mode)) return "a named pipe";
    if (S_ISCHR(mode)) return "a character device";
    if (S_ISBLK(mode)) return "a block device";
    if (S_ISSOCK(mode)) return "a socket";
    return "not a regular file";
}

std::string notRegular(mode_t mode) {
    const std::string type = fileTypeName(mode);
    if (type == "not a regular file") return type;
    return "not a regular file (" + type + ")";
}

void searchFolder(const std::string& root, std::vector<InputItem>& out) {
    namespace fs = std::filesystem;
    std::vector<InputItem> found;
    std::error_code ec;
    fs::recursive_directory_iterator it(root, fs::directory_options::none, ec);
    if (ec) {
        out.push_back({root, ec.message()});
        return;
    }
    for (const fs::recursive_directory_iterator end; it != end; it.increment(ec)) {
        if (ec) break;
        std::string path = it->path().string();
        struct stat st;
        if (::stat(path.c_str(), &st) != 0) {
            // A dangling link or a file that went away meanwhile: skip it unless it looks like
            // an image, which the user would miss.
            if (hasImageExtension(path)) found.push_back({path, errnoText(errno)});
            continue;
        }
        if (S_ISDIR(st.st_mode)) continue;
        if (!hasImageExtension(path)) continue;
        if (S_ISREG(st.st_mode)) {
            found.push_back({path, {}});
        } else {
            found.push_back({path, notRegular(st.st_mode)});
        }
    }
    if (ec) {
        out.push_back({root, ec.message()});
    }
    std::sort(found.begin(), found.end(),
              [](const InputItem& a, const InputItem& b) { return a.path < b.path; });
    if (found.empty() && !ec) {
        out.push_back({root, "no PNG, JPEG or WebP images in this folder"});
        return;
    }
    for (auto& item : found)
        out.push_back(std::move(item));
}

} // namespace

bool hasImageExtension(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    const size_t dot = path.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return false;
    std::string ext = path.substr(dot + 1);
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return ext == "png" || ext == "jpg" || ext == "jpeg" || ext == "jpe" || ext == "webp";
}

std::vector<InputItem> discoverInputs(const std::vector<std::string>& paths) {
    std::vector<InputItem> items;
    for (const std::string& path : paths) {
        struct stat st;
        if (path.empty()) {
            items.push_back({path, "empty path"});
        } else if (::stat(path.c_str(), &st) != 0) {
            items.push_back({path, errnoText(errno)});
        } else if (S_ISDIR(st.st_mode)) {
            searchFolder(path, items);
        } else if (S_ISREG(st.st_mode)) {
            items.push_back({path, {}});
        } else {
            items.push_back({path, notRegular(st.st_mode)});
        }
    }
    return items;
}

std::string readRegularFile(const std::string& path, std::vector<uint8_t>& contents,
                            uint64_t maxBytes) {
    contents.clear();
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return errnoText(errno);
    struct FdCloser {
        int fd;
        ~FdCloser() { ::close(fd); }
    } closer{fd};
    struct stat st;
    if (::fstat(fd, &st) != 0) return errnoText(errno);
    if (!S_ISREG(st.st_mode)) return notRegular(st.st_mode);
    const auto tooLarge = [&](uint64_t size) {
        contents.clear();
        return "file of " + std::to_string(size) + " bytes is over the limit of " +
               std::to_string(maxBytes) + " bytes";
    };
    if (static_cast<uint64_t>(st.st_size) > maxBytes) return tooLarge(uint64_t(st.st_size));
    if (st.st_size > 0) contents.reserve(static_cast<size_t>(st.st_size));
    uint8_t buffer[1 << 16];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n == 0) break;
        if (n < 0) {
            if (errno == EINTR) continue;
            const int error = errno;
            contents.clear();
            return errnoText(error);
        }
        contents.insert(contents.end(), buffer, buffer + n);
        if (contents.size() > maxBytes) return tooLarge(contents.size()); // it grew while read
    }
    return {};
}

} // namespace zvui
