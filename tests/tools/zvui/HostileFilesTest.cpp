// Runs the zvui program over hostile files (damaged, truncated, lying about their size or data,
// paths that are not files) mixed with good images in one batch: each hostile file gives its
// error object and message, the good ones are still analysed, and the run ends with status 1,
// without a crash and within its time.
#include "support/JsonLines.h"
#include "support/Process.h"

#include "support/HostileFiles.h"

#include <ZVUIUtil/Platform/ImageIO.h>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace zvui {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using test::parseLines;
using zvtest::HostileOutcome;

const std::string kSamples = ZVUI_SAMPLES_DIR;

void expectAnalysed(const json& object, const std::string& path) {
    EXPECT_EQ(object["file"], path);
    EXPECT_FALSE(object.contains("error")) << object.dump();
    EXPECT_EQ(object["isValid"], true) << path;
    EXPECT_TRUE(object["colors"].is_object()) << path;
}

TEST(HostileFiles, EachGivesItsErrorAndTheGoodImagesAreStillAnalysed) {
    const std::string dir = test::makeTempDir();
    struct Expected {
        std::string path;
        HostileOutcome outcome;
        std::string messagePart;
    };
    std::vector<Expected> hostile;
    for (const auto& file : zvtest::hostileFiles(kSamples)) {
        const std::string path = dir + "/" + file.name;
        zvtest::writeFile(path, file.bytes);
        hostile.push_back({path, file.outcome, file.messagePart});
    }
    const std::string folder = dir + "/folder.png";
    fs::create_directories(folder);
    const std::string pipe = dir + "/pipe.jpg";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    // A sparse file too large for the pixel limit is refused unread.
    const std::string sparse = dir + "/sparse.png";
    zvtest::writeFile(sparse, zvtest::pngHeader(16, 16));
    ASSERT_EQ(::truncate(sparse.c_str(), off_t(ZVImageMaxFileBytes(kZVImageDefaultMaxPixels) + 1)),
              0);
    hostile.push_back({sparse, HostileOutcome::tooLarge, "bytes is over the limit of"});
    hostile.push_back(
        {folder, HostileOutcome::unknownFormat, "no PNG, JPEG, WebP, GIF or AVIF images"});
    hostile.push_back({pipe, HostileOutcome::unknownFormat, "pipe"});
    hostile.push_back({dir + "/missing.webp", HostileOutcome::unknownFormat, "No such file"});

    // Good images before, between and after the hostile ones.
    const std::vector<std::string> good = {kSamples + "/storm.jpg", kSamples + "/emblem-icon.png",
                                           kSamples + "/garden.webp"};
    std::vector<std::string> args = {ZVUI_TOOL_PATH, "analyze", "--format",
                                     "jsonl",        "--quiet", good[0]};
    std::vector<std::string> order = {good[0]};
    for (size_t i = 0; i < hostile.size(); ++i) {
        args.push_back(hostile[i].path);
        order.push_back(hostile[i].path);
        if (i == hostile.size() / 2) {
            args.push_back(good[1]);
            order.push_back(good[1]);
        }
    }
    args.push_back(good[2]);
    order.push_back(good[2]);

    const auto result = test::runProcess(args, 600);
    ASSERT_FALSE(result.timedOut);
    ASSERT_EQ(result.spawnError, "");
    EXPECT_EQ(result.status, 1) << result.err; // -1 would be a signal
    const std::vector<json> objects = parseLines(result.out);
    ASSERT_EQ(objects.size(), order.size());
    size_t errors = 0;
    for (size_t i = 0, h = 0; i < order.size(); ++i) {
        SCOPED_TRACE(order[i]);
        const json& object = objects[i];
        if (std::find(good.begin(), good.end(), order[i]) != good.end()) {
            expectAnalysed(object, order[i]);
            continue;
        }
        const Expected& expected = hostile[h++];
        ASSERT_EQ(expected.path, order[i]);
        EXPECT_EQ(object["file"], order[i]);
        if (!object.contains("error")) {
            EXPECT_EQ(expected.outcome, HostileOutcome::either) << "analysed";
            expectAnalysed(object, order[i]);
            continue;
        }
        ++errors;
        EXPECT_EQ(object.size(), 2u) << object.dump();
        const std::string error = object["error"].get<std::string>();
        EXPECT_FALSE(error.empty());
        EXPECT_NE(error.find(expected.messagePart), std::string::npos) << error;
        // Reported on stderr as "zvui: file: reason".
        EXPECT_NE(result.err.find("zvui: " + order[i] + ": " + error + "\n"), std::string::npos);
    }
    EXPECT_GT(errors, hostile.size() / 2);
    fs::remove_all(dir);
}

} // namespace
} // namespace zvui
