/*
 * Checks how input paths become a list of items, each holding a path and an error text that is
 * empty for an accepted file. The tests of discoverInputs build a small tree in a temporary folder
 * of their own and compare the items returned. Inside a folder the extension decides which regular
 * files are listed, while a file named directly is listed whatever its extension.
 */
#include <ZVUIService/Discovery.h>

#include "support/Process.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sys/stat.h>

namespace zvui {
namespace {

namespace fs = std::filesystem;

class DiscoveryTest : public ::testing::Test {
protected:
    void SetUp() override { dir_ = test::makeTempDir(); }
    void TearDown() override { fs::remove_all(dir_); }
    std::string make(const std::string& relative, const std::string& contents = "x") {
        const fs::path path = fs::path(dir_) / relative;
        fs::create_directories(path.parent_path());
        std::ofstream(path) << contents;
        return path.string();
    }
    std::string dir_;
};

TEST_F(DiscoveryTest, ImageExtensions) {
    for (const char* yes :
         {"a.png", "b.JPG", "c.jpeg", "d.Jpe", "e.webp", "dir.png/f.webp", "g.gif", "h.AVIF"}) {
        EXPECT_TRUE(hasImageExtension(yes)) << yes;
    }
    // Only the last component's extension counts: "png" has no dot, and in "dir.png/readme" the
    // dot belongs to the folder.
    for (const char* no : {"a.txt", "png", "a.png.bak", "dir.png/readme", ".png/x", "a.tiff"}) {
        EXPECT_FALSE(hasImageExtension(no)) << no;
    }
}

TEST_F(DiscoveryTest, FoldersAreSearchedRecursivelySortedAndSkipNonImages) {
    make("b.jpg");
    make("a/z.png");
    make("a/b/y.WEBP");
    make("notes.txt");
    make("a/README");
    fs::create_directories(fs::path(dir_) / "empty");
    make("single.txt");
    const std::string named = (fs::path(dir_) / "single.txt").string();
    // The trailing slash must not be doubled in the resulting paths. The text file also lies
    // inside the folder, yet appears once, because it is named.
    const auto items = discoverInputs({dir_ + "/", named});
    std::vector<std::pair<std::string, std::string>> got;
    for (const auto& item : items)
        got.emplace_back(item.path, item.error);
    // Order follows the path: a/b/y.WEBP precedes a/z.png because b sorts before z.
    const std::vector<std::pair<std::string, std::string>> expected = {
        {dir_ + "/a/b/y.WEBP", ""},
        {dir_ + "/a/z.png", ""},
        {dir_ + "/b.jpg", ""},
        {named, ""}, // named directly: analysed (and rejected by the decoder) whatever its name
    };
    EXPECT_EQ(got, expected);
}

TEST_F(DiscoveryTest, BadPathsBecomeErrorsWithoutBeingOpened) {
    const std::string fifo = dir_ + "/pipe.png";
    // Opening a pipe for reading normally blocks until a writer appears, so code that opened this
    // one would hang.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string emptyDir = dir_ + "/nothing";
    fs::create_directories(emptyDir);
    // Gives the folder a file, so the error must come from finding no image, not from finding
    // nothing.
    make("nothing/readme.txt");
    struct Case {
        std::string path;
        std::string error;
    };
    const Case cases[] = {
        {dir_ + "/missing.png", "No such file or directory"},
        {fifo, "not a regular file (a named pipe)"},
        {"/dev/null", "not a regular file (a character device)"},
        {emptyDir, "no PNG, JPEG, WebP, GIF or AVIF images in this folder"},
        {"", "empty path"},
    };
    for (const Case& c : cases) {
        const auto items = discoverInputs({c.path});
        ASSERT_EQ(items.size(), 1u) << c.path;
        EXPECT_EQ(items[0].path, c.path);
        EXPECT_EQ(items[0].error, c.error) << c.path;
    }
    // A pipe with an image name inside a folder is reported too, not skipped.
    const auto items = discoverInputs({dir_});
    // The subfolder without images adds no item here, though it gave an error when passed
    // directly.
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].path, fifo);
    EXPECT_EQ(items[0].error, "not a regular file (a named pipe)");
}

} // namespace
} // namespace zvui
