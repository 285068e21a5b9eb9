#pragma once

#include <string>
#include <string_view>

namespace zvui {

// Writes `contents` to `path` so that the file is either replaced whole or left as it was: the
// bytes go to a new file of a unique name in the same folder (created with the permissions of
// any new file, 0666 less the umask), which is flushed to the disk (fsync) and then renamed over
// `path`. On failure the new file is removed. Empty on success, else the reason (strerror).
std::string replaceFile(const std::string& path, std::string_view contents);

} // namespace zvui
