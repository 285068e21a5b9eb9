// Runs the zvui program itself on the samples and on bad files made here, and checks its output
// contract and exit statuses.
#include <ZVUIService/AccessibleColors.h>
#include <ZVUIService/Report.h>
#include <ZVUIService/Thumbnail.h>

#include "support/AVIFWriter.h"
#include "support/GIFWriter.h"
#include "support/ImageWriters.h"
#include "support/JsonLines.h"
#include "support/Process.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <spawn.h>
#include <sstream>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace zvui {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using test::parseLines;

const std::string kSamples = ZVUI_SAMPLES_DIR;

// Puts the tool's path before the arguments and returns the exit status, standard output and
// standard error for the tests to compare.
test::ProcessResult zvui(std::vector<std::string> args) {
    args.insert(args.begin(), ZVUI_TOOL_PATH);
    return test::runProcess(args, 120);
}

// Rebuilds a colour from its four JSON numbers as doubles, so that hex, luminance and contrast can
// be worked out again and compared with what the tool printed. A component that is not a number
// makes get throw.
TRColor colorOf(const json& object) {
    return TRColor(object["red"].get<double>(), object["green"].get<double>(),
                   object["blue"].get<double>(), object["alpha"].get<double>());
}

// The whole contract of one analysed image's object.
void expectRecord(const json& object, const std::string& file) {
    SCOPED_TRACE(file);
    // A failed ASSERT returns from this helper alone; the calling test goes on with its own
    // checks.
    ASSERT_TRUE(object.is_object());
    EXPECT_EQ(object["file"], file);
    EXPECT_FALSE(object.contains("error"));
    // The parser stores a whole number without a minus sign as unsigned, so this refuses negative,
    // fractional and quoted sizes.
    ASSERT_TRUE(object["width"].is_number_unsigned());
    ASSERT_TRUE(object["height"].is_number_unsigned());
    EXPECT_GT(object["width"].get<uint64_t>(), 0u);
    EXPECT_GT(object["height"].get<uint64_t>(), 0u);
    const json& colors = object["colors"];
    // The equal count, together with the lookup of each expected name below, leaves no room for an
    // extra field.
    ASSERT_EQ(colors.size(), kAnalyzedImageColorFields.size());
    for (const AnalyzedImageColorField& field : kAnalyzedImageColorFields) {
        const std::string name(field.name);
        const json& c = colors[name];
        for (const char* component : {"red", "green", "blue", "alpha"}) {
            ASSERT_TRUE(c[component].is_number_float() || c[component].is_number()) << name;
        }
        // The hex text is derived again from the components, so the two printed forms of one
        // colour have to agree.
        EXPECT_EQ(c["hex"], hexString(colorOf(c))) << name;
    }
    EXPECT_EQ(object["isValid"], true);
    const TRColor background = colorOf(colors["backgroundColor"]);
    // The three light flags must follow from the luminance of the printed colours, not from values
    // that the record leaves out.
    EXPECT_EQ(object["isBackgroundLight"], IsLightLuminance(background.GetLuminance()));
    EXPECT_EQ(object["isTextPrimaryLight"],
              IsLightLuminance(colorOf(colors["textPrimaryColor"]).GetLuminance()));
    EXPECT_EQ(object["isTextSecondaryLight"],
              IsLightLuminance(colorOf(colors["textSecondaryColor"]).GetLuminance()));
    EXPECT_EQ(object["borderMarginPercentage"], 0.0);
    EXPECT_EQ(object["hasBorderMargin"], false);
    const json& contrast = object["contrastWithBackground"];
    ASSERT_EQ(contrast.size(), 8u);
    // The palette: most dominant first, shares of the whole.
    const json& palette = object["dominantColors"];
    ASSERT_TRUE(palette.is_array());
    ASSERT_FALSE(palette.empty());
    double shares = 0;
    for (size_t i = 0; i < palette.size(); ++i) {
        EXPECT_EQ(palette[i]["hex"], hexString(colorOf(palette[i])));
        // Equal neighbours are allowed: the shares must not rise from one entry to the next.
        if (i > 0) {
            EXPECT_GE(palette[i - 1]["share"].get<double>(), palette[i]["share"].get<double>());
        }
        shares += palette[i]["share"].get<double>();
    }
    // Adding the shares as doubles can round in the last places, hence a tolerance where other
    // checks are exact.
    EXPECT_NEAR(shares, 1.0, 1e-12);
    const json& levels = object["accessibilityLevels"];
    ASSERT_EQ(levels.size(), kTextColors.size());
    // The level is worked out from the contrast printed under the same name, so the two tables
    // have to use the same keys.
    for (const auto& [name, level] : levels.items())
        EXPECT_EQ(level, accessibilityLevel(contrast[name].get<double>())) << name;
    // Starts at 1: the first field is left out of the contrast checks.
    for (size_t i = 1; i < kAnalyzedImageColorFields.size(); ++i) {
        const std::string name(kAnalyzedImageColorFields[i].name);
        // Exact: the components read back bit for bit.
        EXPECT_EQ(contrast[name].get<double>(),
                  colorOf(colors[name]).GetContrastWithColor(background))
            << name;
    }
}

// Gives each test a temporary folder of its own and removes it with all its contents afterwards. A
// test that takes permissions away inside the folder has to give them back, or the removal can
// fail.
class CliTest : public ::testing::Test {
protected:
    void SetUp() override { dir_ = test::makeTempDir(); }
    void TearDown() override { fs::remove_all(dir_); }
    // Returns the full path, which the tests pass to the tool and expect back in its records. The
    // temporary stream closes at the end of its statement, so the bytes are in the file before the
    // tool is started.
    std::string write(const std::string& name, const std::string& bytes) {
        const std::string path = dir_ + "/" + name;
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    // A file that cannot be opened reads as an empty string, so callers see a failed comparison
    // rather than an exception.
    static std::string readFile(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    std::string dir_;
};

TEST_F(CliTest, OneImageGivesOneIndentedObject) {
    const std::string file = kSamples + "/ladybird.jpg";
    const auto result = zvui({"analyze", file});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.err, "");
    // The line break and two spaces before the key tell the indented form from the one-line form
    // that several images give.
    EXPECT_NE(result.out.find("\n  \"colors\": {"), std::string::npos) << result.out;
    const json object = json::parse(result.out);
    expectRecord(object, file);
    EXPECT_EQ(object["width"], 800);
    EXPECT_EQ(object["height"], 500);
}

TEST_F(CliTest, AFolderGivesOneLinePerImageSortedWhateverTheJobs) {
    // The run with one job is the baseline: the run with eight jobs further down must match it
    // byte for byte, so the order in which jobs finish must not reach the output.
    const auto serial = zvui({"analyze", kSamples + "/", "--jobs", "1"});
    ASSERT_EQ(serial.status, 0) << serial.err;
    const std::vector<json> objects = parseLines(serial.out);
    // The records are expected in the order of these names, which puts yellow-flower.jpg at index
    // 7; the array form is checked against that index again.
    const char* expected[] = {"aurora-poster.png",     "dune-grey.jpg",    "emblem-icon.png",
                              "garden.webp",           "ladybird.jpg",     "storm.jpg",
                              "two-wings-rotated.jpg", "yellow-flower.jpg"};
    // Must hold before the loop, which uses the index of a record to read from expected.
    ASSERT_EQ(objects.size(), std::size(expected));
    std::map<std::string, json> byName;
    for (size_t i = 0; i < objects.size(); ++i) {
        expectRecord(objects[i], kSamples + "/" + expected[i]);
        byName[expected[i]] = objects[i];
    }
    // Stored 500 x 800 with EXIF orientation 6: displayed 800 x 500.
    EXPECT_EQ(byName["two-wings-rotated.jpg"]["width"], 800);
    EXPECT_EQ(byName["two-wings-rotated.jpg"]["height"], 500);
    EXPECT_EQ(byName["emblem-icon.png"]["width"], 256);
    const auto parallel = zvui({"analyze", kSamples + "/", "--jobs", "8"});
    EXPECT_EQ(parallel.status, 0);
    EXPECT_EQ(parallel.out, serial.out);
    // Several images as json: one array.
    const auto array = zvui({"analyze", kSamples, "--format", "json"});
    EXPECT_EQ(array.status, 0);
    // Objects on separate lines are not one JSON document and would make this parse throw, so it
    // already tells an array from lines.
    const json all = json::parse(array.out);
    ASSERT_TRUE(all.is_array());
    ASSERT_EQ(all.size(), objects.size());
    // The folder is given here without its closing slash, yet the record's path has one slash
    // between folder and name, as in the first run.
    EXPECT_EQ(all[7]["file"], kSamples + "/yellow-flower.jpg");
}

// GIF and AVIF files are found in folders by their extensions, analysed (an AVIF file's irot as
// its orientation) and shown in the gallery.
TEST_F(CliTest, GIFAndAVIFFilesAreFoundAnalysedAndShown) {
    const std::string folder = dir_ + "/art";
    fs::create_directories(folder);
    zvtest::GIFFrame frame;
    frame.width = 40, frame.height = 30;
    // The row number, i / 40, picks one of three palette entries: pixel 85 lies in row 2 and gets
    // index 2, and row 3 starts again at 0.
    for (size_t i = 0; i < 40 * 30; ++i)
        frame.indices.push_back(uint8_t(i / 40 % 3));
    // The upper-case extension makes the folder walk find the file without regard to case; the
    // name must come back as it is written here.
    zvtest::writeFile(
        folder + "/poster.GIF",
        zvtest::writeGIF({40, 30, {200, 40, 40, 30, 30, 90, 250, 250, 240}, {frame}}));
    zvtest::AVIFFile avif;
    avif.width = 30;
    avif.height = 20;
    avif.rotation = 1; // displayed 20 x 30
    // One frame of 30 x 20 pixels at four bytes each, 2400 bytes, in the stored size before
    // rotation.
    avif.frames = {zvtest::Bytes(30 * 20 * 4, 120)};
    zvtest::writeFile(folder + "/cover.avif", zvtest::writeAVIF(avif));
    const auto result = zvui({"analyze", folder, "--format", "jsonl"});
    ASSERT_EQ(result.status, 0) << result.err;
    const std::vector<json> objects = parseLines(result.out);
    ASSERT_EQ(objects.size(), 2u);
    // The record for cover.avif comes first because the files of a folder are sorted by name; it
    // was written to the folder second.
    expectRecord(objects[0], folder + "/cover.avif");
    EXPECT_EQ(objects[0]["width"], 20);
    EXPECT_EQ(objects[0]["height"], 30);
    expectRecord(objects[1], folder + "/poster.GIF");
    EXPECT_EQ(objects[1]["width"], 40);
    EXPECT_EQ(objects[1]["height"], 30);
    // With the page on standard output the summary goes to standard error, so the two can be
    // checked apart and the HTML stays whole.
    const auto gallery = zvui({"gallery", folder, "-o", "-"});
    EXPECT_EQ(gallery.status, 0) << gallery.err;
    EXPECT_NE(gallery.out.find("cover.avif"), std::string::npos);
    EXPECT_NE(gallery.out.find("poster.GIF"), std::string::npos);
    EXPECT_EQ(gallery.err, "zvui: wrote standard output (2 images, 0 not analysed)\n");
}

// The dynamic loader's account (LD_DEBUG=files) of a run: the AV1 libraries load only for AVIF.
TEST_F(CliTest, TheAVIFLibrariesLoadOnlyWhenAnAVIFImageIsMet) {
    zvtest::AVIFFile avif;
    avif.width = 8;
    avif.height = 8;
    avif.frames = {zvtest::Bytes(8 * 8 * 4, 90)};
    const std::string avifPath = dir_ + "/cover.avif";
    zvtest::writeFile(avifPath, zvtest::writeAVIF(avif));
    // Runs the tool under env with the loader's trace on, which goes to standard error, and looks
    // there for the library. The status is checked inside, so that a run that failed early is not
    // taken for one that did without the library.
    const auto loaded = [](const std::vector<std::string>& args) {
        std::vector<std::string> argv = {"env", "LD_DEBUG=files", ZVUI_TOOL_PATH};
        argv.insert(argv.end(), args.begin(), args.end());
        const auto result = test::runProcess(argv, 120);
        EXPECT_EQ(result.status, 0) << result.err;
        // The text stops before any version number, so it matches a name such as libavif.so.N
        // whatever N is.
        return result.err.find("file=libavif.so") != std::string::npos;
    };
    EXPECT_FALSE(loaded({"--version"}));
    // The samples are PNG, JPEG and WebP files, so decoding all of them must not bring the library
    // in.
    EXPECT_FALSE(loaded({"analyze", kSamples, "-q", "--format", "jsonl"}));
    EXPECT_TRUE(loaded({"analyze", avifPath, "-q"}));
}

TEST_F(CliTest, BadFilesAreReportedInPlaceAndTheRunGoesOn) {
    const std::string jpeg = readFile(kSamples + "/storm.jpg");
    std::string noise(4096, '\0');
    // The fixed seed gives the same 4096 bytes on each run, so a failure here can be repeated.
    std::mt19937 random(7);
    for (char& c : noise)
        c = static_cast<char>(random());
    const std::string empty = write("empty.png", "");
    // The first third of a real JPEG still starts with a valid signature, so this file has to fail
    // on its missing data, unlike the noise and the text.
    const std::string truncated = write("truncated.jpg", jpeg.substr(0, jpeg.size() / 3));
    const std::string garbage = write("noise.webp", noise);
    const std::string text = write("notes.txt", "not an image\n");
    const std::string folder = dir_ + "/folder";
    fs::create_directories(folder);
    const std::string missing = dir_ + "/missing.png";
    const std::string fifo = dir_ + "/pipe.png";
    // Nothing opens this pipe for writing, so a tool that opened it for an ordinary blocking read
    // would hang instead of reporting an error.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string good = kSamples + "/garden.webp";

    const std::vector<std::string> bad = {empty, truncated, garbage, text, folder, missing, fifo};
    for (const std::string& path : bad) {
        const auto result = zvui({"analyze", path});
        EXPECT_EQ(result.status, 1) << path;
        const json object = json::parse(result.out);
        // A failed image's object holds the file and the error and nothing else, so no half-filled
        // colour fields can slip through.
        ASSERT_EQ(object.size(), 2u) << result.out;
        EXPECT_EQ(object["file"], path);
        ASSERT_TRUE(object["error"].is_string());
        EXPECT_FALSE(object["error"].get<std::string>().empty());
        // Standard error repeats the JSON error text word for word after the tool's name and the
        // path, and holds nothing more.
        EXPECT_EQ(result.err, "zvui: " + path + ": " + object["error"].get<std::string>() + "\n");
    }

    // The good image stands first and last around the seven bad ones, so nine objects are
    // expected: failures must neither end the run nor shift the records, even with three jobs at
    // work.
    std::vector<std::string> args = {"analyze", "--quiet", "--jobs", "3", good};
    args.insert(args.end(), bad.begin(), bad.end());
    args.push_back(good);
    const auto result = zvui(args);
    EXPECT_EQ(result.status, 1);
    const std::vector<json> objects = parseLines(result.out);
    ASSERT_EQ(objects.size(), bad.size() + 2);
    expectRecord(objects.front(), good);
    for (size_t i = 0; i < bad.size(); ++i) {
        EXPECT_EQ(objects[i + 1]["file"], bad[i]);
        EXPECT_TRUE(objects[i + 1].contains("error")) << bad[i];
    }
    expectRecord(objects.back(), good);
    // One stderr line per failure, in order.
    size_t lines = 0;
    for (char c : result.err)
        lines += c == '\n';
    EXPECT_EQ(lines, bad.size()) << result.err;
    // rfind with position 0 looks at the start alone, so this asks whether the text begins with
    // the message for the first bad file.
    EXPECT_EQ(result.err.rfind("zvui: " + empty + ": ", 0), 0u) << result.err;
}

TEST_F(CliTest, AnUnreadableSubfolderIsReportedAndTheWalkGoesOn) {
    // Root reads every folder: the walk then runs as an unprivileged user.
    std::vector<std::string> prefix;
    if (geteuid() == 0) {
        if (!fs::exists("/usr/bin/setpriv")) GTEST_SKIP() << "setpriv is needed to drop root";
        // Placed before the tool's own command line, this drops the user, the group and the
        // supplementary groups, and the two dashes end the options of setpriv itself.
        prefix = {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", "--"};
    }
    const std::string folder = dir_ + "/art";
    for (const char* sub : {"a", "b-locked", "c"})
        fs::create_directories(folder + "/" + sub);
    for (const char* name : {"a/one.jpg", "b-locked/two.jpg", "c/three.jpg"})
        fs::copy_file(kSamples + "/storm.jpg", folder + "/" + name);
    // Taking the two write bits from 0777 leaves 0755, so the unprivileged user can enter the
    // test's folder and read what is in it.
    fs::permissions(dir_, fs::perms::all ^ fs::perms::others_write ^ fs::perms::group_write);
    fs::permissions(folder + "/b-locked", fs::perms::none);

    std::vector<std::string> args = prefix;
    args.insert(args.end(), {ZVUI_TOOL_PATH, "analyze", "--quiet", "--format", "jsonl", folder});
    const auto result = test::runProcess(args, 120);
    // Access is given back before the assertions, since one that fails returns at once and
    // TearDown must still be able to remove the folder.
    fs::permissions(folder + "/b-locked", fs::perms::owner_all);
    EXPECT_EQ(result.status, 1) << result.err;
    const std::vector<json> objects = parseLines(result.out);
    // The locked folder gives one error record in its sorted place between a and c; the image
    // inside it is never seen and so gives none.
    ASSERT_EQ(objects.size(), 3u) << result.out;
    expectRecord(objects[0], folder + "/a/one.jpg");
    EXPECT_EQ(objects[1]["file"], folder + "/b-locked");
    EXPECT_EQ(objects[1]["error"], "Permission denied");
    expectRecord(objects[2], folder + "/c/three.jpg");
    EXPECT_EQ(result.err, "zvui: " + folder + "/b-locked: Permission denied\n");
}

TEST_F(CliTest, ControlCharactersInNamesAreEscapedInMessagesAndKeptInJSON) {
    // The name holds a real line break and a real escape byte. Printed raw, the first would split
    // the message in two and the second would change a terminal's colour.
    const std::string path = write("two\nlines\x1b[31m.png", "not an image");
    const auto result = zvui({"analyze", "--format", "jsonl", path});
    EXPECT_EQ(result.status, 1);
    const std::vector<json> objects = parseLines(result.out);
    ASSERT_EQ(objects.size(), 1u);
    EXPECT_EQ(objects[0]["file"], path);
    // The message spells the two characters out with backslashes, while the parsed JSON above
    // gives back the exact path.
    EXPECT_EQ(result.err, "zvui: " + dir_ + "/two\\nlines\\x1b[31m.png: " +
                              objects[0]["error"].get<std::string>() + "\n");
}

// Starts the tool with standard output on `outFd`, standard error dropped, and SIGINT and
// SIGTERM at their default actions (as a shell leaves them in the foreground).
pid_t spawnZvui(const std::vector<std::string>& args, int outFd) {
    // The pointers below reach into these strings, so the vector must stay unchanged until
    // posix_spawn has returned; the list has to end in a null pointer.
    std::vector<std::string> argv = {ZVUI_TOOL_PATH};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> pointers;
    for (std::string& arg : argv)
        pointers.push_back(arg.data());
    pointers.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // An empty standard input keeps the tool from reading what belongs to the test runner.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, outFd, 1);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // An ignored signal stays ignored across exec, so a test run started with SIGINT ignored would
    // pass that on to the tool. The signals in this set go back to their default action in the
    // child.
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGINT);
    sigaddset(&defaults, SIGTERM);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    // Without this flag the set of signals given above has no effect.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
    pid_t pid = -1;
    // posix_spawn returns an error number on failure, so the process id is set to -1 here for the
    // callers, which test for a value above 0.
    if (posix_spawn(&pid, pointers[0], &actions, &attributes, pointers.data(), environ) != 0)
        pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    return pid;
}

// The same with standard output written to the file `outPath`.
pid_t startZvui(const std::vector<std::string>& args, const std::string& outPath) {
    // Truncating matters when a path is used again: output left from an earlier run would make a
    // test that waits for the file to grow go on too soon.
    const int fd = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) return -1;
    // The child has its own copy of the descriptor, so this process can close its copy straight
    // after the spawn.
    const pid_t pid = spawnZvui(args, fd);
    ::close(fd);
    return pid;
}

TEST_F(CliTest, ASignalStopsTheRunAfterWholeObjects) {
    zvtest::JPEGFile photo;
    photo.width = 2000;
    photo.height = 1500;
    const std::string image = dir_ + "/photo.jpg";
    zvtest::writeFile(image, zvtest::writeJPEG(photo));
    std::vector<std::string> args = {"analyze", "--quiet", "--jobs", "2", "--format", "jsonl"};
    constexpr size_t kImages = 400;
    // The same large image is given 400 times, which makes the run long enough for the signal to
    // arrive in the middle of it.
    args.insert(args.end(), kImages, image);
    // The statuses follow the shell's custom of 128 plus the signal number: SIGINT is 2 and gives
    // 130, SIGTERM is 15 and gives 143.
    const std::pair<int, int> cases[] = {{SIGINT, 130}, {SIGTERM, 143}};
    for (const auto& [signal, status] : cases) {
        SCOPED_TRACE(signal);
        const std::string out = dir_ + "/out.jsonl";
        const pid_t pid = startZvui(args, out);
        ASSERT_GT(pid, 0);
        // Past the first 4 KiB of output, so that a cut would fall inside an object.
        for (int wait = 0; wait < 2000 && fs::file_size(out) < 8192; ++wait)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        // The wait above ends after 2000 steps of 10 ms, about 20 seconds, even if the output has
        // stayed short.
        ASSERT_EQ(::kill(pid, signal), 0);
        int wstatus = 0;
        ASSERT_EQ(::waitpid(pid, &wstatus, 0), pid);
        // The tool has to catch the signal and exit by itself; a process ended by the signal's
        // default action would fail here.
        ASSERT_TRUE(WIFEXITED(wstatus)) << "ended by signal " << WTERMSIG(wstatus);
        EXPECT_EQ(WEXITSTATUS(wstatus), status);
        const std::string text = readFile(out);
        ASSERT_FALSE(text.empty());
        // A last record without its line break would count as cut, even if its JSON were complete.
        EXPECT_EQ(text.back(), '\n');
        const std::vector<json> objects = parseLines(text); // throws on a cut object
        EXPECT_GE(objects.size(), 3u);
        // Fewer records than images show that the signal did stop the run; a run that had finished
        // first would prove nothing.
        EXPECT_LT(objects.size(), kImages);
        for (const json& object : objects)
            EXPECT_EQ(object["file"], image);
    }
}

// Whether the process's main thread is in write(2), as /proc shows it.
bool blockedInWrite(pid_t pid) {
    // For a blocked process the file starts with the number of its system call. A running one
    // shows a word instead, so the read fails and the answer is false, as it is when the process
    // has gone.
    std::ifstream in("/proc/" + std::to_string(pid) + "/syscall");
    long number = -1;
    return in >> number && number == SYS_write;
}

// Whether `signal` is pending for the process (sent, its handler not yet run).
bool signalPending(pid_t pid, int signal) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    // ShdPnd lists the signals sent to the whole process and SigPnd those sent to its main thread.
    // Both are hexadecimal masks with signal n at bit n - 1, so SIGTERM, 15, is bit 14 or 0x4000.
    // The label is seven characters long, and stoull skips the tab after it.
    for (std::string line; std::getline(in, line);)
        if (line.starts_with("ShdPnd:") || line.starts_with("SigPnd:"))
            if ((std::stoull(line.substr(7), nullptr, 16) >> (signal - 1)) & 1) return true;
    // A process that has ended has no status file to read, so it counts as having nothing pending
    // and the caller stops waiting.
    return false;
}

// Reads until the end of the file, which a pipe reaches when its last writer has closed. The
// caller must have closed its own write end first, or this would not return.
std::string drain(int fd) {
    std::string text;
    char buffer[65536];
    for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) != 0;) {
        // A read interrupted by a signal is tried again; any other error ends the loop with the
        // text read so far.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) break;
        text.append(buffer, static_cast<size_t>(n));
    }
    return text;
}

TEST_F(CliTest, ASignalWhileOutputIsBlockedCutsNoRecord) {
    std::vector<std::string> args = {"analyze", "--quiet", "--jobs", "2", "--format", "jsonl"};
    // Ten passes over the folder of eight samples make the 80 lines checked below.
    args.insert(args.end(), 10, kSamples);
    // An undisturbed run gives the lines that the interrupted runs are compared with, one by one.
    const auto full = zvui(args);
    ASSERT_EQ(full.status, 0) << full.err;
    std::vector<std::string> fullLines;
    std::istringstream fullStream(full.out);
    for (std::string line; std::getline(fullStream, line);)
        fullLines.push_back(line);
    ASSERT_EQ(fullLines.size(), 80u);
    struct Case {
        int signals; // SIGTERMs sent while standard output is blocked
        bool exited; // else ended by the signal
        int status;  // the exit status, or the signal that ended it
    };
    // The first signal asks for an orderly stop, so the blocked record is finished and the tool
    // exits with 143. A second one while it is still blocked ends the tool at once by the signal's
    // default action.
    const Case cases[] = {{1, true, 143}, {2, false, SIGTERM}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.signals);
#if defined(__SANITIZE_THREAD__)
        // ThreadSanitizer holds back a signal that a handler raises until the handler returns,
        // and then does not apply the default action: the second signal cannot end the tool.
        if (!c.exited) continue;
#endif
        int pipeFds[2];
        ASSERT_EQ(::pipe(pipeFds), 0);
        // The pipe is full before the tool writes, so that its first write blocks having
        // written nothing (where an interrupted write fails rather than returning short).
        const int capacity = ::fcntl(pipeFds[1], F_SETPIPE_SZ, 4096);
        // The kernel may round the requested size up and returns the capacity it set, so the
        // filler is measured by that value and not by 4096.
        ASSERT_GT(capacity, 0);
        const std::string filler(static_cast<size_t>(capacity), '#');
        // Exactly the capacity fits without blocking; one byte more would leave the test itself
        // stuck, as nobody is reading yet.
        ASSERT_EQ(::write(pipeFds[1], filler.data(), filler.size()), capacity);
        const pid_t pid = spawnZvui(args, pipeFds[1]);
        ::close(pipeFds[1]);
        // The test's own write end is closed by now, so the tool holds the last one and drain
        // meets the end of the file when the tool exits.
        ASSERT_GT(pid, 0);
        for (int wait = 0; wait < 2000 && !blockedInWrite(pid); ++wait)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        // The wait above can also run out of time, so the state is asked for once more before a
        // signal is sent.
        ASSERT_TRUE(blockedInWrite(pid));
        // Each signal is handled before the next is sent (else they would merge) and before the
        // pipe is drained (else the write could go on before the handler runs).
        for (int i = 0; i < c.signals; ++i) {
            ASSERT_EQ(::kill(pid, SIGTERM), 0);
            for (int wait = 0; wait < 2000 && signalPending(pid, SIGTERM); ++wait)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        // The pipe must be emptied before waitpid: the tool needs room to finish its record, and
        // waiting for it first would leave both sides stuck.
        std::string text = drain(pipeFds[0]);
        ::close(pipeFds[0]);
        // A pipe gives bytes back in the order written, so the filler comes first; it is cut off
        // before the records are compared.
        ASSERT_EQ(text.substr(0, filler.size()), filler);
        text.erase(0, filler.size());
        int wstatus = 0;
        ASSERT_EQ(::waitpid(pid, &wstatus, 0), pid);
        if (c.exited) {
            ASSERT_TRUE(WIFEXITED(wstatus)) << "ended by signal " << WTERMSIG(wstatus);
            EXPECT_EQ(WEXITSTATUS(wstatus), c.status);
            ASSERT_FALSE(text.empty());
            EXPECT_EQ(text.back(), '\n');
            std::istringstream stream(text);
            size_t index = 0;
            for (std::string line; std::getline(stream, line); ++index) {
                ASSERT_LT(index, fullLines.size());
                EXPECT_TRUE(line == fullLines[index]) << "line " << index << " of " << line.size()
                                                      << " bytes: " << line.substr(0, 80);
            }
            // Reaching 80 here would mean that the tool had finished its work in spite of the
            // signal.
            EXPECT_LT(index, fullLines.size());
        } else {
            // What was written is not compared in this case, since a tool ended in the middle of a
            // write may leave a cut record.
            ASSERT_TRUE(WIFSIGNALED(wstatus));
            EXPECT_EQ(WTERMSIG(wstatus), c.status);
        }
    }
}

TEST_F(CliTest, PixelLimitRefusesLargeImages) {
    // A square image (256 x 256): the decoder's limit alone decides.
    const auto refused = zvui({"analyze", kSamples + "/emblem-icon.png", "--max-pixels", "65535"});
    EXPECT_EQ(refused.status, 1);
    EXPECT_TRUE(json::parse(refused.out).contains("error")) << refused.out;
    const auto allowed = zvui({"analyze", kSamples + "/emblem-icon.png", "--max-pixels", "65536"});
    EXPECT_EQ(allowed.status, 0) << allowed.err;
}

// 20000 x 1 pixels: the image is within the pixel limit, its square version (400 million pixels)
// is not; with the limit lifted, the image context refuses it.
TEST_F(CliTest, AnImageTooLongToSquareIsReportedNotCrashed) {
    // Four bytes for each of the 20000 pixels, 80000 in all; encodePNG then makes a real file of
    // them for the tool to read.
    Thumbnail strip{20000, 1, std::vector<uint8_t>(20000 * 4, 200)};
    const std::vector<uint8_t> png = encodePNG(strip);
    const std::string path = write("strip.png", std::string(png.begin(), png.end()));
    struct Case {
        std::vector<std::string> limit;
        std::string error;
    };
    const Case cases[] = {
        {{},
         "too large: its square version would have 20000 x 20000 pixels, more than the limit "
         "of 100000000 (--max-pixels)"},
        {{"--max-pixels", "0"},
         "its square version cannot be made (too large for an image context)"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = {"analyze", path};
        // An empty limit adds no arguments, so the first case runs with the tool's default of
        // 100000000 pixels.
        args.insert(args.end(), c.limit.begin(), c.limit.end());
        const auto result = zvui(args);
        EXPECT_EQ(result.status, 1);
        const json object = json::parse(result.out);
        EXPECT_EQ(object["error"], c.error);
        // The run must end in an ordinary error message and status 1, the same text on both
        // outputs.
        EXPECT_EQ(result.err, "zvui: " + path + ": " + c.error + "\n");
    }
    // A wide image whose square version fits the limit is analysed.
    Thumbnail band{400, 100, std::vector<uint8_t>(400 * 100 * 4, 90)};
    const std::vector<uint8_t> bandPNG = encodePNG(band);
    const std::string bandPath = write("band.png", std::string(bandPNG.begin(), bandPNG.end()));
    // The longer side sets the square: 400 x 400 is 160000 pixels. That limit is enough and 159999
    // is not, although the image itself has just 40000 pixels.
    EXPECT_EQ(zvui({"analyze", bandPath, "--max-pixels", "160000"}).status, 0);
    EXPECT_EQ(zvui({"analyze", bandPath, "--max-pixels", "159999"}).status, 1);
}

TEST_F(CliTest, TextFormatIsATableWithHexAndContrast) {
    const auto result = zvui({"analyze", kSamples + "/storm.jpg", "--format", "text"});
    ASSERT_EQ(result.status, 0);
    // A second run on the same image gives the values that the table has to show.
    const json object = json::parse(zvui({"analyze", kSamples + "/storm.jpg"}).out);
    EXPECT_EQ(result.out.rfind(kSamples + "/storm.jpg: 800 x 533 pixels\n", 0), 0u) << result.out;
    for (const AnalyzedImageColorField& field : kAnalyzedImageColorFields) {
        const std::string name(field.name);
        EXPECT_NE(result.out.find(object["colors"][name]["hex"].get<std::string>()),
                  std::string::npos)
            << name;
    }
    // Each text colour's line ends in the level of its hex value's contrast.
    for (const auto& [name, level] : object["accessibilityLevels"].items()) {
        // The spaces on both sides make the whole name match, with the indent of a table row
        // before it.
        const size_t line = result.out.find("  " + name + " ");
        ASSERT_NE(line, std::string::npos) << name;
        // Cuts out the one row without its line break, so that its last word can be compared.
        const std::string text = result.out.substr(line, result.out.find('\n', line) - line);
        const std::string want = accessibilityLevel(pageContrast(
            colorOf(object["colors"][name]), colorOf(object["colors"]["backgroundColor"])));
        // The character before the level has to be a space, so that a level that ends in another,
        // as AAA ends in AA, is not taken for it.
        EXPECT_TRUE(text.ends_with(want) && text[text.size() - want.size() - 1] == ' ') << text;
    }
    EXPECT_NE(result.out.find(":1 "), std::string::npos);
    EXPECT_NE(result.out.find("textPrimaryShadowColor"), std::string::npos);
    // Swatches only when asked for, standard output being a pipe here.
    EXPECT_EQ(result.out.find('\x1b'), std::string::npos);
    const auto always =
        zvui({"analyze", kSamples + "/storm.jpg", "--format", "text", "--color", "always"});
    // This is the start of the terminal sequence for a 24-bit background colour, which paints the
    // swatch.
    EXPECT_NE(always.out.find("\x1b[48;2;"), std::string::npos);
    const auto never =
        zvui({"analyze", kSamples + "/storm.jpg", "--format", "text", "--color", "never"});
    // With standard output a pipe, the default has to come to the same text as asking for no
    // colour.
    EXPECT_EQ(never.out, result.out);
}

TEST_F(CliTest, MinContrastAddsAccessibleColoursBesideTheRecord) {
    // The record without the option is kept for the comparison at the end; it must not mention
    // accessible colours at all.
    const json plain = json::parse(zvui({"analyze", kSamples + "/garden.webp"}).out);
    EXPECT_FALSE(plain.contains("accessibleColors"));
    const auto result = zvui({"analyze", "--min-contrast", "4.5", kSamples + "/garden.webp"});
    ASSERT_EQ(result.status, 0) << result.err;
    json object = json::parse(result.out);
    EXPECT_EQ(object["minContrast"], 4.5);
    const json accessible = object["accessibleColors"];
    ASSERT_EQ(accessible.size(), 4u);
    for (const auto& [name, color] : accessible.items()) {
        // The ratio is worked out again from the printed colours, against the engine's own
        // background, which the option leaves alone.
        EXPECT_GE(pageContrast(colorOf(color), colorOf(object["colors"]["backgroundColor"])), 4.5)
            << name;
        EXPECT_EQ(color["hex"], hexString(colorOf(color)));
    }
    // The engine's record is unchanged.
    object.erase("minContrast");
    object.erase("accessibleColors");
    // With the two added fields taken out, the rest has to equal the plain record, so the option
    // adds to a record and changes nothing in it.
    EXPECT_EQ(object, plain);
    // 21, black on white, is the highest contrast there is, so 22 is refused as a usage error with
    // status 2, before any image is analysed.
    EXPECT_EQ(zvui({"analyze", "--min-contrast", "22", kSamples}).status, 2);
}

TEST_F(CliTest, DashReadsOneImageFromStandardInput) {
    const std::string storm = kSamples + "/storm.jpg";
    json expected = json::parse(zvui({"analyze", storm}).out);
    // The name is the one thing that may differ from the record of the same image read from its
    // path.
    expected["file"] = "-";
    // Redirected and piped.
    for (const std::string& command : {std::string(ZVUI_TOOL_PATH) + " analyze - < '" + storm + "'",
                                       "cat '" + storm + "' | " + ZVUI_TOOL_PATH + " analyze -"}) {
        // A shell is needed for the redirection and the pipe; the single quotes keep the path in
        // one piece.
        const auto result = test::runProcess({"/bin/sh", "-c", command});
        // The shell gives the status of the last command in a pipeline, which is the tool and not
        // cat.
        EXPECT_EQ(result.status, 0) << command << ": " << result.err;
        EXPECT_EQ(json::parse(result.out), expected) << command;
    }
    // Read once: a second dash is an error in its place.
    const auto twice = test::runProcess(
        {"/bin/sh", "-c",
         std::string(ZVUI_TOOL_PATH) + " analyze --format jsonl - - < '" + storm + "'"});
    // The first dash uses up the input and gives a full record; the second gives an error, which
    // is enough for status 1.
    EXPECT_EQ(twice.status, 1);
    const std::vector<json> objects = parseLines(twice.out);
    ASSERT_EQ(objects.size(), 2u);
    EXPECT_EQ(objects[0], expected);
    EXPECT_EQ(objects[1]["error"], "standard input can be read only once");
    // Nothing on standard input is no image.
    const auto empty = zvui({"analyze", "-"});
    EXPECT_EQ(empty.status, 1);
    EXPECT_EQ(json::parse(empty.out)["file"], "-");
}

TEST_F(CliTest, CSSFormatIsARulePerImageInOrder) {
    const std::string bad = write("bad.png", "not an image");
    const auto result = zvui(
        {"analyze", "--format", "css", kSamples + "/storm.jpg", bad, kSamples + "/garden.webp"});
    EXPECT_EQ(result.status, 1);
    const json storm = json::parse(zvui({"analyze", kSamples + "/storm.jpg"}).out);
    // The dot in the file name has a backslash before it, since a bare dot would start another
    // class in a CSS selector.
    const size_t first =
        result.out.find(".zv-storm\\.jpg {\n  --zv-background: " +
                        storm["colors"]["backgroundColor"]["hex"].get<std::string>());
    // A failed image keeps its place as a CSS comment, so the sheet stays valid and the order of
    // the rules shows what was given.
    const size_t failed = result.out.find("/* " + bad + ": ");
    const size_t last = result.out.find(".zv-garden\\.webp {\n");
    EXPECT_EQ(first, 0u) << result.out;
    EXPECT_LT(first, failed);
    EXPECT_LT(failed, last);
    // npos is the largest value there is, so the comparison above would pass with no last rule;
    // this check closes that gap.
    EXPECT_NE(last, std::string::npos);
}

TEST_F(CliTest, CSSNamesAreUniqueAndCarryTheAccessibleColours) {
    for (const char* folder : {"a", "b"}) {
        fs::create_directory(dir_ + "/" + folder);
        // Two copies with the same file name in different folders, so the file name alone cannot
        // tell their rules apart.
        fs::copy_file(kSamples + "/storm.jpg", dir_ + "/" + folder + "/cover.jpg");
    }
    const std::vector<std::string> files = {dir_ + "/a/cover.jpg", dir_ + "/b/cover.jpg",
                                            kSamples + "/garden.webp"};
    std::vector<std::string> args = {"analyze", "--format", "css", "--min-contrast", "7"};
    args.insert(args.end(), files.begin(), files.end());
    const auto result = zvui(args);
    ASSERT_EQ(result.status, 0) << result.err;
    // The two covers take their folder into the name, with the slash escaped, while garden.webp is
    // already unique and stays short.
    const char* selectors[] = {".zv-a\\/cover\\.jpg {\n", ".zv-b\\/cover\\.jpg {\n",
                               ".zv-garden\\.webp {\n"};
    for (size_t i = 0; i < files.size(); ++i) {
        SCOPED_TRACE(files[i]);
        const size_t start = result.out.find(selectors[i]);
        ASSERT_NE(start, std::string::npos) << result.out;
        // Takes the text up to the first closing brace, so a property found in it belongs to this
        // image and not to a later one.
        const std::string rule = result.out.substr(start, result.out.find('}', start) - start);
        // Each file is analysed again by itself, so its colours must not depend on the other
        // images of the run.
        const json object = json::parse(zvui({"analyze", "--min-contrast", "7", files[i]}).out);
        for (const auto& [name, property] : std::map<std::string, std::string>{
                 {"textPrimaryColor", "--zv-accessible-text-primary"},
                 {"textSecondaryColor", "--zv-accessible-text-secondary"},
                 {"textPrimaryAlternateColor", "--zv-accessible-text-primary-alternate"},
                 {"textSecondaryAlternateColor", "--zv-accessible-text-secondary-alternate"}})
            EXPECT_NE(rule.find("\n  " + property + ": " +
                                object["accessibleColors"][name]["hex"].get<std::string>() + ";\n"),
                      std::string::npos)
                << rule;
    }
}

// The lines of `text` that start with `prefix`.
std::vector<std::string> linesStartingWith(const std::string& text, const std::string& prefix) {
    // The prefix has to match from the first column, spaces included, which is how the callers
    // tell the levels of indentation apart.
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);)
        if (line.starts_with(prefix)) lines.push_back(line);
    return lines;
}

TEST_F(CliTest, TextShowsOneContrastPerColourAndWrapsTheDominantColours) {
    const auto result =
        zvui({"analyze", "-q", "--format", "text", "--min-contrast", "7", kSamples});
    ASSERT_EQ(result.status, 0) << result.err;
    // An accessible colour that is the colour itself shows the contrast of the table above it.
    size_t unchanged = 0;
    std::istringstream stream(result.out);
    std::map<std::string, std::string> table; // "name #HEX" -> its contrast
    for (std::string line; std::getline(stream, line);) {
        // Splits a row at its spaces into name, hex value and contrast; a shorter line leaves the
        // remaining words empty.
        std::istringstream words(line);
        std::string name, hex, contrast;
        words >> name >> hex >> contrast;
        if (line.starts_with("    ") && line.ends_with(" (unchanged)")) {
            // A row missing from the table reads as an empty string and so fails the comparison.
            // An image's table comes before its accessible colours, so a row with the same name
            // and hex from an earlier image has been replaced by now.
            EXPECT_EQ(contrast, table[name + " " + hex]) << line;
            ++unchanged;
        } else if (line.starts_with("  ") && hex.starts_with("#")) {
            table[name + " " + hex] = contrast;
        }
    }
    // Makes sure that the comparison above really ran; with no unchanged colour in the output it
    // would pass without testing anything.
    EXPECT_GE(unchanged, 8u);
    // Piped, the dominant colours take lines of at most 80 columns, broken after a comma.
    const std::vector<std::string> continued = linesStartingWith(result.out, "    #");
    // Some lists must be long enough to wrap, or the width checks below would say nothing about
    // the continued lines.
    EXPECT_GT(continued.size(), 3u);
    for (const std::string& line : linesStartingWith(result.out, "  dominant colours:"))
        EXPECT_LE(line.size(), 80u) << line;
    for (const std::string& line : continued)
        EXPECT_LE(line.size(), 80u) << line;
    const auto always =
        zvui({"analyze", "--format", "text", "--color", "always", kSamples + "/aurora-poster.png"});
    const json object = json::parse(zvui({"analyze", kSamples + "/aurora-poster.png"}).out);
    // A swatch is two spaces painted in the colour, then the reset sequence, then the hex value,
    // so the text after the swatch is not painted.
    for (const json& dominant : object["dominantColors"])
        EXPECT_NE(always.out.find("m  \x1b[0m " + dominant["hex"].get<std::string>() + " "),
                  std::string::npos)
            << dominant["hex"];
}

TEST_F(CliTest, UsageErrorsExitWithTwoAndHelpAndVersionWithZero) {
    // Each message names the tool, says what is wrong in plain words and numbers, and where to
    // look.
    struct Usage {
        std::vector<std::string> args;
        std::string message; // the first line, after "zvui: "
        std::string help;    // the command whose help the second line points to
    };
    // Shared by two cases: a negative number, and one above 18446744073709551615, which is 2^64 -
    // 1 and the largest 64-bit value.
    const std::string pixels = "--max-pixels: must be ";
    const Usage usage[] = {
        {{}, "a command is needed: analyze or gallery", "zvui --help"},
        {{"analyze"}, "no image files or folders were given", "zvui analyze --help"},
        {{"frobnicate", "x"},
         "'frobnicate' is not a command; the commands are analyze and gallery",
         "zvui --help"},
        {{"analyse", kSamples},
         "'analyse' is not a command; did you mean 'analyze'?",
         "zvui --help"},
        {{"galery", kSamples}, "'galery' is not a command; did you mean 'gallery'?", "zvui --help"},
        {{"analyze", "--format", "xml", kSamples},
         "--format: xml not in {json,jsonl,text,css}",
         "zvui analyze --help"},
        {{"analyze", "--jobs", "5000", kSamples},
         "--jobs: 5000 is not between 0 and 1024",
         "zvui analyze --help"},
        {{"analyze", "--jobs", "2.5", kSamples},
         "--jobs: 2.5 is not a whole number",
         "zvui analyze --help"},
        {{"analyze", "--min-contrast", "0.5", kSamples},
         "--min-contrast: 0.5 is not between 1 and 21",
         "zvui analyze --help"},
        {{"analyze", "--min-contrast", "nan", kSamples},
         "--min-contrast: nan is not a number",
         "zvui analyze --help"},
        {{"analyze", "-dash.png"},
         "unknown option '-dash.png'; to analyse a file of that name, write ./-dash.png or put "
         "-- before it",
         "zvui analyze --help"},
        {{"gallery", "-o", "out.html", kSamples, "-dash.png"},
         "unknown option '-dash.png'; to analyse a file of that name, write ./-dash.png or put "
         "-- before it",
         "zvui gallery --help"},
        {{"-z"}, "unknown option '-z'", "zvui --help"},
        {{"analyze", "--jobs", "many", kSamples}, "", "zvui analyze --help"},
        {{"analyze", "--max-pixels", "-5", kSamples},
         pixels + "a whole number of pixels, 0 or more",
         "zvui analyze --help"},
        {{"analyze", "--max-pixels", "99999999999999999999999", kSamples},
         pixels + "at most 18446744073709551615",
         "zvui analyze --help"},
        {{"analyze", "--bogus", kSamples}, "", "zvui analyze --help"},
        {{"gallery", kSamples}, "--output is required", "zvui gallery --help"},
        {{"gallery", "--min-contrast", "0.5", kSamples, "-o", "-"},
         "--min-contrast: 0.5 is not between 1 and 21",
         "zvui gallery --help"},
    };
    for (const Usage& u : usage) {
        const auto result = zvui(u.args);
        const std::string name = u.args.empty() ? "" : u.args[0];
        EXPECT_EQ(result.status, 2) << name << " " << result.err;
        // A usage error must be found before any image is analysed, so no record may have been
        // printed.
        EXPECT_EQ(result.out.find("\"file\""), std::string::npos);
        const std::string hint = "\nRun '" + u.help + "' to see how to use it.\n";
        // Checked first, because the subtraction below is unsigned: with a shorter text it would
        // wrap round and substr would throw.
        ASSERT_GT(result.err.size(), hint.size()) << result.err;
        EXPECT_EQ(result.err.rfind("zvui: ", 0), 0u) << result.err;
        EXPECT_EQ(result.err.substr(result.err.size() - hint.size()), hint) << result.err;
        // An empty message leaves the wording of the first line open; the tool's name at the start
        // and the hint at the end are still checked.
        if (!u.message.empty()) {
            EXPECT_EQ(result.err, "zvui: " + u.message + hint);
        }
    }
    // 0 jobs is one a core.
    const auto cores = zvui({"analyze", "--jobs", "0", "--quiet", kSamples});
    EXPECT_EQ(cores.status, 0) << cores.err;
    // One line for each of the eight samples, so asking for 0 jobs does not come to doing no work.
    EXPECT_EQ(parseLines(cores.out).size(), 8u);
    const auto help = zvui({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("analyze"), std::string::npos);
    EXPECT_NE(help.out.find("gallery"), std::string::npos);
    EXPECT_NE(help.out.find("2 for a usage error, 130 or 143 when stopped by SIGINT or SIGTERM"),
              std::string::npos)
        << help.out;
    const auto analyzeHelp = zvui({"analyze", "--help"});
    EXPECT_EQ(analyzeHelp.status, 0);
    EXPECT_NE(analyzeHelp.out.find("--max-pixels"), std::string::npos);
    EXPECT_NE(analyzeHelp.out.find("(PNG, JPEG, WebP, GIF, AVIF)"), std::string::npos)
        << analyzeHelp.out;
    EXPECT_NE(analyzeHelp.out.find("shortest path suffix that tells them apart: zv-a/cover.jpg"),
              std::string::npos)
        << analyzeHelp.out;
    const auto version = zvui({"--version"});
    EXPECT_EQ(version.status, 0);
    // The text after the name is left open, so a new version number does not break the test.
    EXPECT_EQ(version.out.rfind("zvui ", 0), 0u) << version.out;
}

TEST_F(CliTest, GalleryOutputIsCheckedBeforeAnalysingAndDashIsStandardOutput) {
    // Refused at once: the bad image's line would show that analysis had started.
    const std::string bad = write("bad.png", "not an image");
    struct Case {
        std::string output, reason;
    };
    const Case cases[] = {
        {dir_ + "/missing/gallery.html", "its folder does not exist"},
        {dir_, "is a folder"},
    };
    for (const Case& c : cases) {
        const auto result = zvui({"gallery", bad, "-o", c.output});
        EXPECT_EQ(result.status, 1) << c.output;
        // The whole of standard error is this one line, with nothing about bad.png, which is what
        // shows that no image was read.
        EXPECT_EQ(result.err, "zvui: " + c.output + ": " + c.reason + "\n");
        EXPECT_EQ(result.out, "");
    }

    const auto result = zvui({"gallery", kSamples + "/storm.jpg", "-o", "-"});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out.rfind("<!DOCTYPE html>", 0), 0u) << result.out.substr(0, 80);
    EXPECT_NE(result.out.find("storm.jpg"), std::string::npos);
    EXPECT_EQ(result.err, "zvui: wrote standard output (1 images, 0 not analysed)\n");
    // The dash must not be taken for a file name, which would leave a page called "-" in the
    // working folder.
    EXPECT_FALSE(fs::exists("-"));
}

// The page is renamed over the old one, so a writable page in a folder that cannot be written
// is refused before analysing, as a new page there is.
TEST_F(CliTest, GalleryInAFolderThatCannotBeWrittenIsRefusedAtOnce) {
    if (::geteuid() == 0) GTEST_SKIP() << "root writes to any folder";
    const std::string bad = write("bad.png", "not an image");
    const std::string folder = dir_ + "/read-only";
    fs::create_directory(folder);
    const std::string page = folder + "/gallery.html";
    std::ofstream(page) << "<p>the previous page</p>";
    // Without its write permission the folder takes no new or renamed file, while the page inside
    // it can still be written to directly.
    ASSERT_EQ(::chmod(folder.c_str(), 0555), 0);
    // Both the existing page and a new one must be refused with the same reason, since both need a
    // new entry in the folder.
    for (const std::string& output : {page, folder + "/new.html"}) {
        const auto result = zvui({"gallery", bad, "-o", output});
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.err,
                  "zvui: " + output + ": its folder cannot be written: Permission denied\n");
    }
    // The refusal must come before the old page is touched. The folder's permissions are given
    // back after this, so that TearDown can empty it.
    EXPECT_EQ(readFile(page), "<p>the previous page</p>");
    ::chmod(folder.c_str(), 0755);
}

// With --min-contrast the page shows, beside the engine's colours, the accessible colours of the
// record that analyze gives with the same ratio.
TEST_F(CliTest, GalleryShowsTheAccessibleColoursOfTheRecord) {
    const std::string art = kSamples + "/emblem-icon.png";
    const auto page = zvui({"gallery", art, "--min-contrast", "7", "-o", "-", "--quiet"});
    ASSERT_EQ(page.status, 0) << page.err;
    const auto record = zvui({"analyze", art, "--min-contrast", "7"});
    ASSERT_EQ(record.status, 0) << record.err;
    // The searches below start at this heading, so a hex value that also stands among the engine's
    // colours earlier in the page does not count.
    const size_t row = page.out.find("<h3>Accessible colours <span>made to reach 7:1</span></h3>");
    ASSERT_NE(row, std::string::npos);
    const json accessible = json::parse(record.out)["accessibleColors"];
    // Without this count an empty set of accessible colours would pass the loop below.
    ASSERT_EQ(accessible.size(), 4u);
    for (const auto& [name, color] : accessible.items()) {
        EXPECT_NE(
            page.out.find("<span class=\"value\">" + color["hex"].get<std::string>() + " ", row),
            std::string::npos)
            << name;
    }
}

// A page that cannot be written whole (here: a file size limit, as a full disk) leaves the
// previous page as it was and no other file; a page written replaces the old one with the
// permissions of a new file.
TEST_F(CliTest, GalleryReplacesThePageWholeOrNotAtAll) {
    const std::string page = write("gallery.html", "<p>the previous page</p>");
    const std::string art = kSamples + "/storm.jpg";
    // The page is larger than the limit of 4096 bytes, so the writing fails partway, and the
    // message carries the system's text for that error.
    const auto full = test::runProcess({ZVUI_TOOL_PATH, "gallery", art, "-o", page}, 120, 4096);
    EXPECT_EQ(full.status, 1);
    EXPECT_EQ(full.err, "zvui: " + page + ": File too large\n");
    EXPECT_EQ(readFile(page), "<p>the previous page</p>");
    // A folder listing of the old page alone shows that no partly written temporary file was left
    // beside it.
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir_))
        names.push_back(entry.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"gallery.html"});

    ASSERT_EQ(::chmod(page.c_str(), 0600), 0);
    // The tool inherits this mask, so a new file made with 0666 comes out as 0640. The old page
    // has 0600, so the mode checked below shows that a new file took its place. The mask is put
    // back straight after the run.
    const mode_t mask = ::umask(027);
    const auto written = zvui({"gallery", art, "-o", page, "--quiet"});
    ::umask(mask);
    EXPECT_EQ(written.status, 0) << written.err;
    EXPECT_EQ(readFile(page).rfind("<!DOCTYPE html>", 0), 0u);
    struct stat st {};
    ASSERT_EQ(::stat(page.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    // The new page must also be the only entry, so the file it was written to has been renamed and
    // not copied.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);
}

// The gallery of the samples fits a phone's width in one column and a desktop's in several,
// without sideways scrolling.
TEST_F(CliTest, GalleryFitsEveryScreenWidth) {
    const std::string chromium = test::findChromium();
    if (chromium.empty()) GTEST_SKIP() << "no Chromium to render with";
    const std::string page = dir_ + "/gallery.html";
    // The image that cannot be read makes the status 1, but the page is written all the same and
    // shows the failed image as part of the layout to measure.
    ASSERT_EQ(zvui({"gallery", kSamples, write("bad.png", "x"), "-o", page, "--quiet"}).status, 1);
    // The page measured by a script added at its end.
    std::string html = readFile(page);
    // The last closing tag is used, so that the script runs when the whole page stands before it.
    const size_t body = html.rfind("</body>");
    ASSERT_NE(body, std::string::npos);
    // The results go into data attributes of the body, which the rendered document carries back to
    // the test. Content wider than the window makes the first number positive. The browser gives
    // the grid's columns as a list of widths, so the number of parts is the number of columns.
    html.insert(body, "<script>const d = document.documentElement;"
                      "document.body.dataset.overflow = d.scrollWidth - d.clientWidth;"
                      "document.body.dataset.columns = getComputedStyle("
                      "document.querySelector('main')).gridTemplateColumns.split(' ').length;"
                      "</script>");
    const std::string measured = dir_ + "/measured.html";
    std::ofstream(measured, std::ios::binary) << html;
    // Returns the text between the quotes after the name: data-columns="2" gives 2. An absent
    // attribute gives "missing", which equals none of the expected values, so a script that did
    // not run fails the test.
    const auto attribute = [](const std::string& dom, const std::string& name) {
        const std::string key = name + "=\"";
        const size_t at = dom.find(key);
        return at == std::string::npos
                   ? std::string("missing")
                   : dom.substr(at + key.size(), dom.find('"', at + key.size()) - at - key.size());
    };
    // Pairs of window width and expected columns: one on the two phone widths, then two at 1400
    // and four at 2560.
    const std::pair<int, int> widths[] = {{360, 1}, {390, 1}, {1400, 2}, {2560, 4}};
    for (const auto& [width, columns] : widths) {
        SCOPED_TRACE(width);
        std::string dom;
        ASSERT_EQ(test::renderDOM(chromium, measured, width, 900, dom), "");
        EXPECT_EQ(attribute(dom, "data-overflow"), "0");
        EXPECT_EQ(attribute(dom, "data-columns"), std::to_string(columns));
    }
}

// The gallery of the samples, rendered in Chromium: every card shows its analysed background.
TEST_F(CliTest, GalleryOfTheSamplesRendersInChromium) {
    const std::string chromium = test::findChromium();
    ASSERT_FALSE(chromium.empty())
        << "Chromium not found: install the Debian package chromium (scripts/install-deps.sh) or "
           "set ZVUI_CHROMIUM to the browser";
    // The name holds a tag, to be shown as text, and the file starts with the PNG signature but
    // has no image after it.
    const std::string bad = write("broken <b>.png", "\x89PNG\r\n\x1a\n broken");
    const std::string page = dir_ + "/gallery.html";
    const auto result = zvui({"gallery", kSamples, bad, "-o", page, "--quiet"});
    EXPECT_EQ(result.status, 1) << result.err;
    EXPECT_EQ(result.err.rfind("zvui: " + bad + ": ", 0), 0u) << result.err;
    const std::string html = readFile(page);
    // The angle brackets must arrive escaped, or the browser would take part of the file name for
    // markup.
    EXPECT_NE(html.find("broken &lt;b&gt;"), std::string::npos);
    // Nothing to fetch (base64 has no ':', so "://" can only be a URL).
    for (const char* external : {"://", "url(", "@import", "<link", "<script"}) {
        EXPECT_EQ(html.find(external), std::string::npos) << external;
    }

    const std::vector<json> objects = parseLines(zvui({"analyze", kSamples, "--quiet"}).out);
    ASSERT_EQ(objects.size(), 8u);
    const std::string shot = dir_ + "/shot.png";
    // The window is made tall so that the screenshot takes in the cards of all the samples; a card
    // below its edge would lose pixels from the count.
    ASSERT_EQ(test::renderScreenshot(chromium, page, shot, 1400, 2900), "");
    test::RGBAImage image;
    ASSERT_TRUE(test::decodePNGFile(shot, image));
    // The copy goes to the working folder, where it outlasts the temporary one and can be looked
    // at after the run.
    fs::copy_file(shot, "samples-gallery-screenshot.png", fs::copy_options::overwrite_existing);
    std::map<std::string, size_t> counts;
    for (size_t i = 0; i + 3 < image.rgba.size(); i += 4) {
        // Room for the hash sign, six digits and the closing null.
        char hex[8];
        std::snprintf(hex, sizeof hex, "#%02X%02X%02X", image.rgba[i], image.rgba[i + 1],
                      image.rgba[i + 2]);
        // Counts the screenshot's pixels by exact colour, leaving alpha out, so a panel drawn even
        // one step off its colour does not count.
        ++counts[hex];
    }
    // Cards that share a background add up: two of one colour need 80000 pixels of it, so one
    // panel cannot stand for both.
    std::map<std::string, size_t> cardsPerColour;
    for (const json& object : objects) {
        // The first seven characters are the hash sign and the six colour digits, the form of the
        // keys counted above.
        ++cardsPerColour[object["colors"]["backgroundColor"]["hex"].get<std::string>().substr(0,
                                                                                              7)];
    }
    for (const auto& [hex, cards] : cardsPerColour) {
        // Each panel shows its colour over well above 40000 pixels (280 pixels high, at least
        // 360 wide, less the text and artwork).
        EXPECT_GE(counts[hex], 40000u * cards) << hex;
    }
}

} // namespace
} // namespace zvui
