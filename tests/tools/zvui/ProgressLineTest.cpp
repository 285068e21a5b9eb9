#include "ProgressLine.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace zvui {
namespace {

TEST(ProgressLineTest, SaysDoneTotalRateAndTimeLeft) {
    EXPECT_EQ(ProgressLine::format(0, 10, 0), "0/10 images");
    EXPECT_EQ(ProgressLine::format(4, 10, 2), "4/10 images, 2.0 images/s, 3 s left");
    EXPECT_EQ(ProgressLine::format(10, 10, 4), "10/10 images, 2.5 images/s, 0 s left");
}

// The number of times `text` holds `part`.
size_t occurrences(const std::string& text, const std::string& part) {
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

// What a progress line writes to a stream over `calls`: u for update(done), f for finish().
std::string progressOutput(size_t total, const std::vector<std::pair<char, size_t>>& calls) {
    char* buffer = nullptr;
    size_t size = 0;
    FILE* stream = open_memstream(&buffer, &size);
    {
        ProgressLine progress(stream, total, true);
        for (const auto& [call, done] : calls)
            call == 'u' ? progress.update(done) : progress.finish();
    }
    std::fclose(stream);
    std::string text(buffer, size);
    std::free(buffer);
    return text;
}

TEST(ProgressLineTest, DrawsTheFinalCountOnce) {
    struct Case {
        std::vector<std::pair<char, size_t>> calls;
        size_t draws;
    };
    const Case cases[] = {
        {{{'u', 0}, {'u', 3}, {'u', 3}, {'u', 3}, {'f', 0}}, 2},
        // Cleared (for a message, say) after the final count: not drawn again.
        {{{'u', 0}, {'u', 3}, {'f', 0}, {'u', 3}, {'u', 3}, {'f', 0}}, 2},
    };
    for (const Case& c : cases) {
        const std::string text = progressOutput(3, c.calls);
        EXPECT_EQ(occurrences(text, "zvui: "), c.draws) << text;
        EXPECT_EQ(occurrences(text, "zvui: 3/3 images"), 1u) << text;
        EXPECT_TRUE(text.ends_with("\r\033[K")) << text;
    }
    // The same through a run whose last reports are emitted after all are done.
    std::vector<InputItem> items;
    for (int i = 0; i < 300; ++i)
        items.push_back({std::to_string(i), {}});
    char* buffer = nullptr;
    size_t size = 0;
    FILE* stream = open_memstream(&buffer, &size);
    {
        ProgressLine progress(stream, items.size(), true);
        runInOrder(
            items, 4, [](size_t, const InputItem&) { return ImageReport{}; },
            [](size_t, ImageReport&&) {}, &progress);
    }
    std::fclose(stream);
    const std::string text(buffer, size);
    std::free(buffer);
    EXPECT_EQ(occurrences(text, "zvui: 300/300 images"), 1u) << text;
}

} // namespace
} // namespace zvui
