/*
 * Runs programs for the tests and reads back what they produce. The browser helpers share one
 * path: a fresh profile directory, a common argument list, a run with captured output and a time
 * limit, then the removal of the profile. They report failure as text, where an empty string means
 * success. PNG decoding and temporary directories stand on their own, so that tests can inspect
 * image files without a browser.
 */
#include "support/Process.h"

#include <png.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <poll.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace zvui::test {

// Forks, sends the child's output into two pipes, and reads both until they close or the deadline
// passes. The child is then reaped on either path, so no zombie is left.
ProcessResult runProcess(const std::vector<std::string>& argv, int timeoutSeconds,
                         uint64_t fileSizeLimit) {
    ProcessResult result;
    int outPipe[2], errPipe[2];
    // Close-on-exec keeps the pipe's own descriptors out of the new program. The copies dup2 makes
    // on 1 and 2 lack the flag and survive the exec.
    if (pipe2(outPipe, O_CLOEXEC) != 0 || pipe2(errPipe, O_CLOEXEC) != 0) {
        result.spawnError = std::strerror(errno);
        return result;
    }
    const pid_t pid = fork();
    if (pid < 0) {
        result.spawnError = std::strerror(errno);
        return result;
    }
    if (pid == 0) {
        const int devnull = open("/dev/null", O_RDONLY);
        dup2(devnull, 0);
        dup2(outPipe[1], 1);
        dup2(errPipe[1], 2);
        if (fileSizeLimit > 0) {
            // An ignored signal stays ignored across exec, and so does the limit below. With the
            // default action, a write past the limit would kill the program instead of failing.
            std::signal(SIGXFSZ, SIG_IGN);
            const rlimit limit{fileSizeLimit, fileSizeLimit};
            setrlimit(RLIMIT_FSIZE, &limit);
        }
        std::vector<char*> args;
        for (const std::string& arg : argv)
            args.push_back(const_cast<char*>(arg.c_str()));
        args.push_back(nullptr);
        // This returns only on failure. The message then goes into the stderr pipe, so a program
        // that is not found shows as status 127 with text in `err`, while `spawnError` stays
        // empty.
        execvp(args[0], args.data());
        std::fprintf(stderr, "exec %s: %s\n", args[0], std::strerror(errno));
        // Unlike exit, this skips the exit handlers and the stdio buffers inherited from the test
        // process, which would otherwise run or be written twice.
        _exit(127);
    }
    // The parent must drop its write ends, or the reads would never see end of file and the loop
    // would last until the deadline.
    close(outPipe[1]);
    close(errPipe[1]);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
    pollfd fds[2] = {{outPipe[0], POLLIN, 0}, {errPipe[0], POLLIN, 0}};
    int open = 2;
    // Both pipes are served in one loop. Draining stdout first could hang, as a child that fills
    // the stderr pipe blocks until someone reads it.
    while (open > 0) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        // The output read so far is kept. A killed child did not exit normally, so `status` stays
        // -1.
        if (left.count() <= 0) {
            result.timedOut = true;
            kill(pid, SIGKILL);
            break;
        }
        if (poll(fds, 2, static_cast<int>(left.count())) < 0 && errno != EINTR) break;
        for (int i = 0; i < 2; ++i) {
            // A hang-up can arrive with data still in the pipe, so it leads to a read as well, and
            // only a read of nothing ends the stream.
            if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            char buffer[65536];
            const ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
            if (n <= 0) {
                close(fds[i].fd);
                // poll skips negative descriptors, so the other pipe can go on alone.
                fds[i].fd = -1;
                --open;
            } else {
                (i == 0 ? result.out : result.err).append(buffer, static_cast<size_t>(n));
            }
        }
    }
    for (auto& fd : fds) {
        if (fd.fd >= 0) close(fd.fd);
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(status)) result.status = WEXITSTATUS(status);
    return result;
}

// A configured browser is returned without a look at the disk. Otherwise the name comes before the
// directory order: chromium anywhere on PATH wins over chromium-browser in an earlier entry.
std::string findChromium() {
    if (const char* configured = std::getenv("ZVUI_CHROMIUM"); configured && *configured) {
        return configured;
    }
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/bin:/bin";
    for (const char* name : {"chromium", "chromium-browser"}) {
        size_t start = 0;
        // For "/usr/bin:/bin", of 13 characters, `start` goes 0, 9, 14, and 14 ends the loop.
        while (start <= dirs.size()) {
            size_t end = dirs.find(':', start);
            if (end == std::string::npos) end = dirs.size();
            const std::string candidate = dirs.substr(start, end - start) + "/" + name;
            if (access(candidate.c_str(), X_OK) == 0) return candidate;
            start = end + 1;
        }
    }
    return {};
}

namespace {

// Headless Chromium with a fresh profile, quiet on a closed network, at the window size.
std::vector<std::string> chromiumArguments(const std::string& chromium, const std::string& profile,
                                           int width, int height) {
    std::vector<std::string> argv = {chromium,
                                     "--headless",
                                     "--disable-gpu",
                                     "--disable-quic",
                                     "--no-first-run",
                                     "--disable-background-networking",
                                     "--disable-component-update",
                                     "--disable-sync",
                                     "--force-color-profile=srgb",
                                     "--hide-scrollbars",
                                     "--user-data-dir=" + profile,
                                     "--window-size=" + std::to_string(width) + "," +
                                         std::to_string(height)};
    // Chromium refuses to start as root with its sandbox on, as happens in containers.
    if (geteuid() == 0) argv.push_back("--no-sandbox");
    return argv;
}

} // namespace

namespace {

// Loads the page in headless Chromium with the `extra` argument; empty on success (the run in
// `result`), else what went wrong.
std::string runChromium(const std::string& chromium, const std::string& htmlPath, int width,
                        int height, const std::string& extra, ProcessResult& result) {
    const std::string profile = makeTempDir();
    std::vector<std::string> argv = chromiumArguments(chromium, profile, width, height);
    argv.push_back(extra);
    // A file URL needs a full path, so a relative one is resolved against the current directory.
    argv.push_back("file://" + std::filesystem::absolute(htmlPath).string());
    result = runProcess(argv, 120);
    std::error_code ec;
    // The error code overload does not throw, so a failed clean-up cannot hide the outcome of the
    // run.
    std::filesystem::remove_all(profile, ec);
    // A failed start and a timeout both leave the status at -1, so they are tested first;
    // otherwise they would read as "exited with -1".
    if (!result.spawnError.empty()) return "cannot start " + chromium + ": " + result.spawnError;
    if (result.timedOut) return chromium + " timed out";
    if (result.status != 0)
        return chromium + " exited with " + std::to_string(result.status) + ": " + result.err;
    return {};
}

} // namespace

std::string renderDOM(const std::string& chromium, const std::string& htmlPath, int width,
                      int height, std::string& dom) {
    ProcessResult result;
    const std::string failure =
        runChromium(chromium, htmlPath, width, height, "--dump-dom", result);
    // Set on failure too, with whatever was printed until then.
    dom = result.out;
    return failure;
}

std::string renderScreenshot(const std::string& chromium, const std::string& htmlPath,
                             const std::string& pngPath, int width, int height) {
    ProcessResult result;
    const std::string failure =
        runChromium(chromium, htmlPath, width, height, "--screenshot=" + pngPath, result);
    if (!failure.empty()) return failure;
    // An exit status of 0 alone does not prove that the image was written.
    if (!std::filesystem::exists(pngPath)) return chromium + " wrote no screenshot: " + result.err;
    return {};
}

bool decodePNGFile(const std::string& path, RGBAImage& image) {
    png_image png;
    // libpng's simplified API wants the structure zeroed and its version set before the first
    // call.
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&png, path.c_str())) return false;
    // Choosing the format after the header is read makes libpng convert to it. The buffer size
    // below depends on it, so it must be set first.
    png.format = PNG_FORMAT_RGBA;
    image.width = png.width;
    image.height = png.height;
    image.rgba.assign(PNG_IMAGE_SIZE(png), 0);
    if (!png_image_finish_read(&png, nullptr, image.rgba.data(), 0, nullptr)) {
        png_image_free(&png);
        return false;
    }
    return true;
}

std::string makeTempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "zvui-test-XXXXXX").string();
    // mkdtemp replaces the X's in place, so `pattern` then holds the real name. On failure the
    // result is empty.
    if (!mkdtemp(pattern.data())) return {};
    return pattern;
}

} // namespace zvui::test
