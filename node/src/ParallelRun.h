#pragma once

#include <cstddef>
#include <functional>

namespace zvuinode {

// Calls task(0) .. task(count - 1), each once, on `jobs` threads (at least one, never more than
// there are tasks; one runs them on the calling thread), and returns when all are done. Each
// task takes the next index not yet started. `task` must not throw.
void runInParallel(size_t count, unsigned jobs, const std::function<void(size_t)>& task);

} // namespace zvuinode
