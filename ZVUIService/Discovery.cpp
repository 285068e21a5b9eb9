#include <ZVUIService/Discovery.h>

#include <ZVUIUtil/Platform/ImageIO.h>

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <filesystem>
#include <system_error>

namespace zvui {
namespace {

std::string errnoText(int error) {
    return std::generic_category().message(error);
}

// Searches `root` and the folders below it, not following symbolic links to folders. A folder
// below it that cannot be read, or stops being readable, becomes an item of its own with the
// reason, sorted among the images, and the search goes on.
void searchFolder(const std::string& root, std::vector<InputItem>& out) {
    namespace fs = std::filesystem;
    std::vector<InputItem> found;
    bool unreadable = false;
    std::vector<fs::path> pending{fs::path(root)};
    while (!pending.empty()) {
        const fs::path folder = std::move(pending.back());
        pending.pop_back();
        std::error_code ec;
        fs::directory_iterator it(folder, ec);
        for (const fs::directory_iterator end; !ec && it != end; it.increment(ec)) {
            std::string path = it->path().string();
            std::error_code linkError;
            if (fs::is_directory(it->symlink_status(linkError)) && !linkError) {
                pending.push_back(it->path());
                continue;
            }
            struct stat st;
            if (::stat(path.c_str(), &st) != 0) {
                // A dangling link or a file that went away meanwhile: skip it unless it looks
                // like an image, which the user would miss.
                if (hasImageExtension(path)) found.push_back({path, errnoText(errno)});
                continue;
            }
            if (S_ISDIR(st.st_mode) || !hasImageExtension(path)) continue; // a link to a folder
            found.push_back({path, S_ISREG(st.st_mode) ? std::string()
                                                       : ZVImageNotRegularFileReason(st.st_mode)});
        }
        if (ec) {
            if (folder == fs::path(root)) {
                out.push_back({root, ec.message()});
                return;
            }
            found.push_back({folder.string(), ec.message()});
            unreadable = true;
        }
    }
    std::sort(found.begin(), found.end(),
              [](const InputItem& a, const InputItem& b) { return a.path < b.path; });
    if (found.empty() && !unreadable) {
        out.push_back({root, "no PNG, JPEG, WebP, GIF or AVIF images in this folder"});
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
    return ext == "png" || ext == "jpg" || ext == "jpeg" || ext == "jpe" || ext == "webp" ||
           ext == "gif" || ext == "avif";
}

std::vector<InputItem> discoverInputs(const std::vector<std::string>& paths) {
    std::vector<InputItem> items;
    bool standardInput = false;
    for (const std::string& path : paths) {
        struct stat st;
        if (path == kStandardInput) {
            items.push_back({path, standardInput ? "standard input can be read only once" : ""});
            standardInput = true;
        } else if (path.empty()) {
            items.push_back({path, "empty path"});
        } else if (::stat(path.c_str(), &st) != 0) {
            items.push_back({path, errnoText(errno)});
        } else if (S_ISDIR(st.st_mode)) {
            searchFolder(path, items);
        } else if (S_ISREG(st.st_mode)) {
            items.push_back({path, {}});
        } else {
            items.push_back({path, ZVImageNotRegularFileReason(st.st_mode)});
        }
    }
    return items;
}

} // namespace zvui
