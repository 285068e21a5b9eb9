#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zvui::test {

struct ProcessResult {
    int status = -1; // exit status, or -1 when the process did not exit normally
    bool timedOut = false;
    std::string out;
    std::string err;
    std::string spawnError; // non-empty when the program could not be started
};

// Runs argv[0] (looked up on PATH) with the arguments, stdin from /dev/null, collecting stdout
// and stderr; kills it after `timeoutSeconds`. A `fileSizeLimit` above 0 caps the size of the
// files it writes (RLIMIT_FSIZE, with SIGXFSZ ignored, so that a write past it fails with EFBIG
// as on a full disk).
ProcessResult runProcess(const std::vector<std::string>& argv, int timeoutSeconds = 60,
                         uint64_t fileSizeLimit = 0);

// The browser to render with: $ZVUI_CHROMIUM, else chromium or chromium-browser on PATH; empty
// when none is found.
std::string findChromium();

// Renders `htmlPath` with headless Chromium into `pngPath` at the window size. Empty on
// success, else what went wrong.
std::string renderScreenshot(const std::string& chromium, const std::string& htmlPath,
                             const std::string& pngPath, int width, int height);

// Loads `htmlPath` in headless Chromium at the window size and gives in `dom` the document as
// its scripts left it. Empty on success, else what went wrong.
std::string renderDOM(const std::string& chromium, const std::string& htmlPath, int width,
                      int height, std::string& dom);

struct RGBAImage {
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint8_t> rgba;
};

// Decodes a PNG file into 8-bit RGBA. False when it cannot be read.
bool decodePNGFile(const std::string& path, RGBAImage& image);

// A new empty directory under the system's temporary directory.
std::string makeTempDir();

} // namespace zvui::test
