/*
 * Shows a run's progress on one terminal line, which update rewrites from the left edge and finish
 * erases. drawn_ says whether there is text to erase now; drawnDone_ outlives finish, so a final
 * count already shown is not drawn again.
 */
#include "ProgressLine.h"

#include <algorithm>
#include <chrono>

namespace zvui {
namespace {

double nowSeconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

} // namespace

ProgressLine::ProgressLine(FILE* stream, size_t total, bool enabled)
    : stream_(stream), total_(total), enabled_(enabled), start_(nowSeconds()) {}

std::string ProgressLine::format(size_t done, size_t total, double seconds) {
    char line[128];
    // No rate can be worked out yet, and the time left would divide by zero.
    if (done == 0 || seconds <= 0) {
        std::snprintf(line, sizeof line, "%zu/%zu images", done, total);
        return line;
    }
    const double rate = static_cast<double>(done) / seconds;
    // 4 of 10 in 2 s is 2 images/s, so the other 6 take 3 s. min keeps a done above total from
    // wrapping the unsigned difference.
    const double left = static_cast<double>(total - std::min(done, total)) / rate;
    std::snprintf(line, sizeof line, "%zu/%zu images, %.1f images/s, %.0f s left", done, total,
                  rate, left);
    return line;
}

void ProgressLine::update(size_t done) {
    if (!enabled_) return;
    // At most four redraws a second, and the last once, whether or not finish cleared the line
    // since.
    const double now = nowSeconds();
    if (drawnDone_ && (done < total_ ? now - lastDraw_ < 0.25 : *drawnDone_ == total_)) return;
    lastDraw_ = now;
    drawnDone_ = done;
    std::fprintf(stream_, "\r\033[Kzvui: %s", format(done, total_, now - start_).c_str());
    std::fflush(stream_);
    drawn_ = true;
}

void ProgressLine::finish() {
    if (!enabled_ || !drawn_) return;
    std::fputs("\r\033[K", stream_);
    std::fflush(stream_);
    drawn_ = false;
}

} // namespace zvui
