#pragma once

#include <string>
#include <vector>

namespace zvui {

// One image to analyse, or a path that yields none, with the reason.
struct InputItem {
    std::string path;  // as given, or as found below a folder that was given
    std::string error; // empty when the path is to be analysed
};

// Whether the file name ends in .png, .jpg, .jpeg, .jpe, .webp, .gif or .avif, in any case.
bool hasImageExtension(const std::string& path);

// Expands the paths given on the command line, in order. A regular file is taken as it is,
// whatever its name. A folder is searched recursively (symbolic links to folders are not
// followed) for regular files with an image extension, sorted by path; other files are skipped.
// Paths that are missing, unreadable, or neither a regular file nor a folder (named pipes,
// devices, sockets) become items with an error, and so does a folder that holds no image. A
// folder below one given that cannot be read becomes an item with an error in its sorted place,
// and the search goes on. Only
// stat() and directory reads are used: no file is opened.
//
// "-" stands for standard input: an item of its own, the second and later ones an error.
std::vector<InputItem> discoverInputs(const std::vector<std::string>& paths);

inline constexpr const char* kStandardInput = "-";

} // namespace zvui
