#pragma once

#include "Sources.h"

#include <functional>
#include <optional>
#include <vector>

namespace zvuipy {

// Analyses the sources on `jobs` threads (at least one, never more than there are sources) and
// returns their reports in input order; a failure is a report with its error, in its place. The
// calling thread only waits, and every 50 ms asks `interrupted` (called without the lock the
// workers share) whether to stop: then no further source is started, the running ones finish, and
// the result is nullopt. Called without the GIL.
std::optional<std::vector<zvui::ImageReport>>
analyzeInParallel(const std::vector<Source>& sources, unsigned jobs,
                  const zvui::AnalysisOptions& options, const std::function<bool()>& interrupted);

} // namespace zvuipy
