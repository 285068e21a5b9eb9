/*
 * Turns the paths a user gives into one list of InputItem, in the order given. A path that cannot
 * be used stays in the list with a reason, so that it can be reported. A folder is replaced by the
 * images under it, picked by extension, while a file named directly is taken whatever its
 * extension. No file content is read here.
 */
#include "Discovery.h"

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

void searchFolder(const std::string& root, std::vector<InputItem>& out) {
    namespace fs = std::filesystem;
    // Kept apart from out, so that the sort below orders this folder's files only and the entries
    // of earlier arguments stay in place.
    std::vector<InputItem> found;
    std::error_code ec;
    fs::recursive_directory_iterator it(root, fs::directory_options::none, ec);
    if (ec) {
        out.push_back({root, ec.message()});
        return;
    }
    // An error in increment ends the walk; the files found until then are still listed, after an
    // entry with the folder's error.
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
        // stat follows links, so a link to an image counts as a file, while a link to a folder is
        // passed over here and, with the options above, not entered.
        if (S_ISDIR(st.st_mode)) continue;
        if (!hasImageExtension(path)) continue;
        if (S_ISREG(st.st_mode)) {
            found.push_back({path, {}});
        } else {
            found.push_back({path, ZVImageNotRegularFileReason(st.st_mode)});
        }
    }
    if (ec) {
        out.push_back({root, ec.message()});
    }
    std::sort(found.begin(), found.end(),
              [](const InputItem& a, const InputItem& b) { return a.path < b.path; });
    // With ec set the folder already has its error entry.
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
    // The dot must be in the last component: "a.png/notes" has no extension.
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
            items.push_back({path, ZVImageNotRegularFileReason(st.st_mode)});
        }
    }
    return items;
}

} // namespace zvui
