/*
 * Runs replaceFile in a real temporary folder: first on two targets that must fail, then with a
 * large and an empty text over an existing page. The final listing of the folder would show a
 * temporary file left behind by any of these calls.
 */
#include "ReplaceFile.h"

#include "support/Process.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace zvui {
namespace {

namespace fs = std::filesystem;

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Each failure gives its reason and leaves the folder as it was; a success replaces the file.
TEST(ReplaceFileTest, ReplacesTheFileWholeOrLeavesTheFolderAsItWas) {
    const std::string dir = test::makeTempDir();
    const std::string page = dir + "/page.html";
    std::ofstream(page) << "old";
    fs::create_directory(dir + "/folder");
    // The two fail at different stages: without a parent folder no temporary file can be created,
    // while for a folder as target only the final rename fails, so that case also needs the
    // cleanup.
    const std::pair<std::string, std::string> failures[] = {
        {dir + "/missing/page.html", "No such file or directory"},
        {dir + "/folder", "Is a directory"},
    };
    for (const auto& [path, reason] : failures) {
        EXPECT_EQ(replaceFile(path, "new"), reason) << path;
    }
    EXPECT_EQ(replaceFile(page, std::string(100000, 'x')), "");
    EXPECT_EQ(readFile(page), std::string(100000, 'x'));
    EXPECT_EQ(replaceFile(page, ""), "");
    EXPECT_EQ(readFile(page), "");
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir))
        names.push_back(entry.path().filename().string());
    // A directory iterator gives its entries in no fixed order.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"folder", "page.html"}));
    fs::remove_all(dir);
}

} // namespace
} // namespace zvui
