#pragma once

#include <string_view>

namespace zvui {

// Writes all of `bytes` to the file descriptor with write(2), going on after a short write and
// after a write that a signal interrupted, so that a signal can neither cut nor drop a record.
// False, with errno set, when a write fails.
bool writeWhole(int fd, std::string_view bytes);

} // namespace zvui
