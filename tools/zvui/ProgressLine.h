#pragma once

#include <ZVUIService/Runner.h>

#include <cstddef>
#include <cstdio>
#include <optional>
#include <string>

namespace zvui {

// A "done/total, images per second, time left" line, redrawn in place on a terminal at most four
// times a second, and once when all are done.
class ProgressLine final : public RunProgress {
public:
    // Draws nothing unless `enabled`.
    ProgressLine(FILE* stream, size_t total, bool enabled);
    void update(size_t done) override;
    // Clears the line.
    void finish() override;

    // The line for `done` of `total` after `seconds`.
    static std::string format(size_t done, size_t total, double seconds);

private:
    FILE* stream_;
    size_t total_;
    bool enabled_;
    bool drawn_ = false;
    double start_;
    double lastDraw_ = 0;
    std::optional<size_t> drawnDone_; // the count last drawn
};

} // namespace zvui
