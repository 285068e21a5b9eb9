// A source view gives the report of the entry for its kind, under its name.
#include <ZVUIService/InMemoryAnalysis.h>
#include <ZVUIService/Source.h>

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <vector>

namespace zvui {
namespace {

const std::string kLadybird = std::string(ZVUI_SAMPLES_DIR) + "/ladybird.jpg";

// The file name stays in the text, so a source whose report drops or changes its name fails the
// comparison too.
std::string jsonOf(const ImageReport& report) {
    return reportToJsonText(report, 0, -1);
}

TEST(SourceTest, EachKindGivesItsEntrysReport) {
    std::ifstream in(kLadybird, std::ios::binary);
    // Stream buffer iterators give the raw bytes; formatted extraction would skip those that look
    // like white space.
    const std::vector<uint8_t> file{std::istreambuf_iterator<char>(in),
                                    std::istreambuf_iterator<char>()};
    // Four RGBA pixels, 16 bytes, the last one partly transparent at alpha 128.
    const std::vector<uint8_t> pixels = {200, 40, 40, 255, 250, 250, 250, 255,
                                         10,  20, 30, 255, 90,  90,  90,  128};
    const AnalysisOptions options;
    using Kind = SourceView::Kind;
    EXPECT_EQ(jsonOf(analyzeSource({Kind::path, kLadybird}, options)),
              jsonOf(analyzeImageFile(kLadybird, options)));
    EXPECT_EQ(jsonOf(analyzeSource({Kind::data, "art", file.data(), file.size()}, options)),
              jsonOf(analyzeImageData(file.data(), file.size(), "art", options)));
    // The byte size is 0 here: the extent follows from 2 x 2 pixels of 4 bytes.
    EXPECT_EQ(jsonOf(analyzeSource({Kind::pixels, "px", pixels.data(), 0, 2, 2, 4}, options)),
              jsonOf(analyzeImagePixels(pixels.data(), 2, 2, 4, "px", options)));
    // A failed read still names the path asked for.
    const ImageReport missing = analyzeSource({Kind::path, "no/such.png"}, options);
    EXPECT_EQ(missing.file, "no/such.png");
    EXPECT_FALSE(missing.ok());
}

} // namespace
} // namespace zvui
