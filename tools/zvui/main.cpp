// zvui: analyses artwork files with the library and prints their colours, or lays them out as an
// HTML gallery.
#include "ProgressLine.h"
#include "ReplaceFile.h"
#include "WholeWrite.h"
#include <ZVUIService/Discovery.h>
#include <ZVUIService/Gallery.h>
#include <ZVUIService/ImageAnalysis.h>
#include <ZVUIService/InMemoryAnalysis.h>
#include <ZVUIService/Report.h>
#include <ZVUIService/Runner.h>

#include <CLI/CLI.hpp>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>
#include <string>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kExitOK = 0;
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;

struct CommonOptions {
    std::vector<std::string> paths;
    unsigned jobs = 0;
    bool quiet = false;
    uint64_t maxPixels = zvui::defaultMaxPixels();
};

// Empty for a pixel count written as a whole number from 0 to 2^64 - 1, else what is wrong.
std::string checkPixelCount(const std::string& text) {
    if (text.empty() ||
        !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return "must be a whole number of pixels, 0 or more";
    errno = 0;
    std::strtoull(text.c_str(), nullptr, 10);
    if (errno == ERANGE)
        return "must be at most " + std::to_string(std::numeric_limits<uint64_t>::max());
    return "";
}

// A check that an option's value is a number (a whole one when `whole`) from `low` to `high`;
// else what is wrong, such as "5000 is not between 0 and 1024" (NaN is no number).
CLI::Validator numberBetween(double low, double high, bool whole) {
    char bounds[64];
    std::snprintf(bounds, sizeof bounds, "%g and %g", low, high);
    char range[64];
    std::snprintf(range, sizeof range, "%g to %g", low, high);
    const std::string between = bounds;
    return CLI::Validator(
        [=](const std::string& text) -> std::string {
            const std::string shown = zvui::escapeControlCharacters(text);
            char* end = nullptr;
            const double value = std::strtod(text.c_str(), &end);
            if (text.empty() || *end != '\0' || std::isnan(value))
                return shown + (whole ? " is not a whole number" : " is not a number");
            if (whole && value != std::floor(value)) return shown + " is not a whole number";
            if (!(value >= low && value <= high)) return shown + " is not between " + between;
            return "";
        },
        range);
}

void addCommonOptions(CLI::App* command, CommonOptions& options) {
    command
        ->add_option("paths", options.paths,
                     "Image files (PNG, JPEG, WebP, GIF, AVIF) or folders; - for standard input")
        ->required()
        ->type_name("PATH");
    command->add_option("-j,--jobs", options.jobs, "Images analysed in parallel (0: one a core)")
        ->check(numberBetween(0, 1024, true))
        ->default_str("0");
    command->add_flag("-q,--quiet", options.quiet, "No progress line");
    command
        ->add_option("--max-pixels", options.maxPixels,
                     "Refuse images with more pixels than this (0 lifts the limit)")
        ->check(CLI::Validator(checkPixelCount, "PIXELS"))
        ->capture_default_str();
}

constexpr const char* kCommands[] = {"analyze", "gallery"};

// The number of single-character edits that turn `a` into `b`.
size_t editDistance(const std::string& a, const std::string& b) {
    std::vector<size_t> row(b.size() + 1);
    for (size_t j = 0; j <= b.size(); ++j)
        row[j] = j;
    for (size_t i = 1; i <= a.size(); ++i) {
        size_t diagonal = row[0];
        row[0] = i;
        for (size_t j = 1; j <= b.size(); ++j) {
            const size_t above = row[j];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] != b[j - 1])});
            diagonal = above;
        }
    }
    return row[b.size()];
}

// The message for a first word that is no command: the nearest command when one is close.
std::string unknownCommandMessage(const std::string& word) {
    std::string nearest;
    size_t best = 3; // more edits than this suggest nothing
    for (const char* command : kCommands)
        if (const size_t d = editDistance(word, command); d < best) {
            best = d;
            nearest = command;
        }
    std::string message = "zvui: '" + zvui::escapeControlCharacters(word) + "' is not a command";
    message += nearest.empty() ? "; the commands are analyze and gallery"
                               : "; did you mean '" + nearest + "'?";
    return message + "\nRun 'zvui --help' to see how to use it.\n";
}

// The first argument that looks like an option but is none (such as a file named -art.png), and
// whether it came after a command, where it could have been meant as a file.
std::pair<std::string, bool> unknownOption(const CLI::App* app) {
    const auto looksLikeOption = [](const std::string& argument) {
        return argument.size() > 1 && argument[0] == '-';
    };
    for (const CLI::App* command : app->get_subcommands())
        for (const std::string& argument : command->remaining())
            if (looksLikeOption(argument)) return {argument, true};
    for (const std::string& argument : app->remaining())
        if (looksLikeOption(argument)) return {argument, false};
    return {"", false};
}

// CLI11's message for a usage error, as the tool says it: its name first, then what to do.
std::string usageMessage(const CLI::App* app, const CLI::Error& error) {
    std::string what = error.what();
    if (what == "A subcommand is required") what = "a command is needed: analyze or gallery";
    if (what == "paths is required") what = "no image files or folders were given";
    if (const auto [option, afterCommand] = unknownOption(app); !option.empty()) {
        const std::string shown = zvui::escapeControlCharacters(option);
        what = "unknown option '" + shown + "'";
        if (afterCommand)
            what += "; to analyse a file of that name, write ./" + shown + " or put -- before it";
    }
    std::string help = "zvui --help";
    for (const CLI::App* command : app->get_subcommands())
        help = "zvui " + command->get_name() + " --help";
    return "zvui: " + what + "\nRun '" + help + "' to see how to use it.\n";
}

// The first SIGINT or SIGTERM asks the run to stop (no image is started, the finished ones are
// written whole); a second one ends the process at once, as it would have without the handler.
std::atomic<bool> gStopRequested{false};
volatile std::sig_atomic_t gStopSignal = 0;

extern "C" void onStopSignal(int signal) {
    if (gStopSignal != 0) {
        std::signal(signal, SIG_DFL);
        std::raise(signal);
        return;
    }
    gStopSignal = signal;
    gStopRequested.store(true);
}

// A signal that the process was started ignoring (as a shell does for SIGINT in the
// background) stays ignored. A write that the signal interrupts goes on.
void catchStopSignals() {
    struct sigaction action {};
    action.sa_handler = onStopSignal;
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    for (const int signal : {SIGINT, SIGTERM}) {
        struct sigaction old {};
        if (sigaction(signal, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) continue;
        sigaction(signal, &action, nullptr);
    }
}

// The exit status of a run that a signal stopped: 128 + its number (130 for SIGINT, 143 for
// SIGTERM); 0 when none did.
int stoppedStatus() {
    return gStopSignal == 0 ? 0 : 128 + gStopSignal;
}

unsigned effectiveJobs(unsigned jobs) {
    if (jobs > 0) return jobs;
    const unsigned cores = std::thread::hardware_concurrency();
    return cores > 0 ? cores : 1;
}

// The columns of the terminal on standard output, or 80 when it is none (or does not say).
size_t outputWidth() {
    struct winsize size {};
    if (isatty(STDOUT_FILENO) && ::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0)
        return size.ws_col;
    return 80;
}

void reportFailure(const zvui::ImageReport& report) {
    std::fprintf(stderr, "zvui: %s: %s\n", zvui::escapeControlCharacters(report.file).c_str(),
                 zvui::escapeControlCharacters(report.error).c_str());
}

// Runs the analysis over the inputs, handing each report to `emit` in input order. With
// `thumbnailURIs` (one per input), each analysed image's thumbnail is set in its place before its
// report is emitted.
size_t analyzeAll(const std::vector<zvui::InputItem>& items, const CommonOptions& options,
                  std::vector<std::string>* thumbnailURIs, const zvui::EmitFunction& emit) {
    zvui::AnalysisOptions analysis;
    analysis.maxPixels = options.maxPixels;
    zvui::ProgressLine progress(stderr, items.size(),
                                !options.quiet && items.size() > 1 && isatty(STDERR_FILENO));
    const bool sharedTerminal = isatty(STDOUT_FILENO) && isatty(STDERR_FILENO);
    return zvui::runInOrder(
        items, effectiveJobs(options.jobs),
        [&](size_t index, const zvui::InputItem& item) {
            std::string* thumbnailURI = thumbnailURIs ? &(*thumbnailURIs)[index] : nullptr;
            return item.path == zvui::kStandardInput
                       ? zvui::analyzeStandardInput(analysis, thumbnailURI)
                       : zvui::analyzeImageFile(item.path, analysis, thumbnailURI);
        },
        [&](size_t index, zvui::ImageReport&& report) {
            if (sharedTerminal || !report.ok()) progress.finish();
            if (!report.ok()) reportFailure(report);
            emit(index, std::move(report));
        },
        &progress, [] { return gStopRequested.load(); });
}

// Why the gallery cannot be written to `path`, or empty: checked before any image is analysed.
// The page is made beside the file and renamed over it, so its folder must be writable too.
std::string unwritableReason(const std::string& path) {
    struct stat st;
    if (::stat(path.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) return "is a folder";
        if (::access(path.c_str(), W_OK) != 0) return std::strerror(errno);
    } else if (errno != ENOENT) {
        return std::strerror(errno);
    }
    const std::string parent = std::filesystem::path(path).parent_path().string();
    const std::string folder = parent.empty() ? "." : parent;
    if (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return "its folder does not exist";
    if (::access(folder.c_str(), W_OK) != 0)
        return std::string("its folder cannot be written: ") + std::strerror(errno);
    return "";
}

bool writeAll(FILE* stream, const std::string& text) {
    return std::fwrite(text.data(), 1, text.size(), stream) == text.size();
}

} // namespace

int main(int argc, char** argv) {
    CLI::App app{"Finds the background, text, alternate and shadow colours that read well with "
                 "each piece of artwork.",
                 "zvui"};
    app.set_version_flag("--version", std::string("zvui ") + ZVUI_VERSION);
    app.require_subcommand(1);
    app.footer("Exit status: 0 when every image was analysed, 1 when any failed, 2 for a usage "
               "error, 130 or 143 when stopped by SIGINT or SIGTERM.");

    CommonOptions analyzeOptions;
    std::string format;
    CLI::App* analyze = app.add_subcommand(
        "analyze", "Print each image's colours, flags and contrasts (JSON, text or CSS)");
    addCommonOptions(analyze, analyzeOptions);
    analyze
        ->add_option("--format", format,
                     "json (one indented object; the default for one image), jsonl (one object "
                     "per line; the default for several), text, or css (a rule of custom "
                     "properties per image, its class zv- and the file's name; files of one name "
                     "take the shortest path suffix that tells them apart: zv-a/cover.jpg, "
                     "zv-b/cover.jpg)")
        ->check(CLI::IsMember({"json", "jsonl", "text", "css"}));
    double minContrast = 0;
    analyze
        ->add_option("--min-contrast", minContrast,
                     "Also give each text colour made to reach this contrast ratio against the "
                     "background as a page shows them (accessibleColors; in css, the "
                     "--zv-accessible-... properties), e.g. 4.5")
        ->check(numberBetween(1, 21, false));
    std::string color = "auto";
    analyze
        ->add_option("--color", color,
                     "Colour swatches in the text format: auto (on a terminal, unless NO_COLOR "
                     "is set or TERM is dumb), always or never")
        ->check(CLI::IsMember({"auto", "always", "never"}))
        ->capture_default_str();

    CommonOptions galleryOptions;
    std::string output;
    CLI::App* gallery =
        app.add_subcommand("gallery", "Write a self-contained HTML page with a card per image");
    addCommonOptions(gallery, galleryOptions);
    gallery->add_option("-o,--output", output, "The HTML file to write; - for standard output")
        ->required()
        ->type_name("FILE.html");
    double galleryMinContrast = 0;
    gallery
        ->add_option("--min-contrast", galleryMinContrast,
                     "Also show each text colour made to reach this contrast ratio against the "
                     "background as a page shows them, e.g. 4.5")
        ->check(numberBetween(1, 21, false));

    app.failure_message(usageMessage);
    if (argc > 1 && argv[1][0] != '-' &&
        std::none_of(std::begin(kCommands), std::end(kCommands),
                     [&](const char* command) { return std::strcmp(argv[1], command) == 0; })) {
        std::fputs(unknownCommandMessage(argv[1]).c_str(), stderr);
        return kExitUsage;
    }
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        return app.exit(e) == 0 ? kExitOK : kExitUsage;
    }

    static_assert(std::atomic<bool>::is_always_lock_free, "set from a signal handler");
    catchStopSignals();
    if (analyze->parsed()) {
        const std::vector<zvui::InputItem> items = zvui::discoverInputs(analyzeOptions.paths);
        if (format.empty()) format = items.size() == 1 ? "json" : "jsonl";
        const bool swatches = zvui::wantsSwatches(color == "always"  ? zvui::ColorMode::always
                                                  : color == "never" ? zvui::ColorMode::never
                                                                     : zvui::ColorMode::automatic,
                                                  isatty(STDOUT_FILENO), std::getenv("NO_COLOR"),
                                                  std::getenv("TERM"));
        std::vector<std::string> classNames;
        if (format == "css") {
            std::vector<std::string> files;
            for (const zvui::InputItem& item : items)
                files.push_back(item.path);
            classNames = zvui::cssClassNames(files);
        }
        const size_t width = outputWidth();
        // Several images as json make one array, so that the output stays one JSON document.
        const bool array = format == "json" && items.size() != 1;
        // Straight to the descriptor, each record whole; after a failed write, nothing more.
        int outputError = 0;
        const auto output = [&](const std::string& text) {
            if (outputError == 0 && !zvui::writeWhole(STDOUT_FILENO, text)) outputError = errno;
        };
        if (array) output("[\n");
        const size_t failures = analyzeAll(
            items, analyzeOptions, nullptr, [&](size_t index, zvui::ImageReport&& report) {
                std::string text;
                if (format == "css") {
                    text = (index > 0 ? "\n" : "") +
                           zvui::reportToCSS(report, classNames[index], minContrast);
                } else if (format == "text") {
                    text = (index > 0 ? "\n" : "") +
                           zvui::reportToText(report, minContrast, swatches, width);
                } else if (format == "json") {
                    text =
                        (index > 0 ? ",\n" : "") + zvui::reportToJsonText(report, minContrast, 2);
                    if (!array) text += "\n";
                } else {
                    text = zvui::reportToJsonText(report, minContrast, -1) + "\n";
                }
                output(text);
            });
        if (array) output(items.empty() ? "]\n" : "\n]\n");
        if (outputError != 0) {
            std::fprintf(stderr, "zvui: standard output: %s\n", std::strerror(outputError));
            return kExitFailed;
        }
        if (stoppedStatus() != 0) {
            std::fprintf(stderr, "zvui: stopped by a signal; the images finished were written\n");
            return stoppedStatus();
        }
        return failures == 0 ? kExitOK : kExitFailed;
    }

    const bool toStandardOutput = output == "-";
    if (!toStandardOutput) {
        if (const std::string reason = unwritableReason(output); !reason.empty()) {
            std::fprintf(stderr, "zvui: %s: %s\n", zvui::escapeControlCharacters(output).c_str(),
                         reason.c_str());
            return kExitFailed;
        }
    }
    const std::vector<zvui::InputItem> items = zvui::discoverInputs(galleryOptions.paths);
    std::vector<std::string> thumbnailURIs(items.size());
    std::vector<zvui::GalleryItem> cards;
    const size_t failures = analyzeAll(
        items, galleryOptions, &thumbnailURIs, [&](size_t index, zvui::ImageReport&& report) {
            cards.push_back({std::move(report), std::move(thumbnailURIs[index])});
        });
    if (stoppedStatus() != 0) {
        std::fprintf(stderr, "zvui: stopped by a signal; the gallery was not written\n");
        return stoppedStatus();
    }
    const std::string html = zvui::galleryHTML(cards, galleryMinContrast, ZVUI_VERSION);
    const std::string shownOutput =
        toStandardOutput ? "standard output" : zvui::escapeControlCharacters(output);
    std::string writeError;
    if (toStandardOutput) {
        if (!writeAll(stdout, html) || std::fflush(stdout) != 0) writeError = std::strerror(errno);
    } else {
        writeError = zvui::replaceFile(output, html);
    }
    if (!writeError.empty()) {
        std::fprintf(stderr, "zvui: %s: %s\n", shownOutput.c_str(), writeError.c_str());
        return kExitFailed;
    }
    if (!galleryOptions.quiet) {
        std::fprintf(stderr, "zvui: wrote %s (%zu images, %zu not analysed)\n", shownOutput.c_str(),
                     cards.size(), failures);
    }
    return failures == 0 ? kExitOK : kExitFailed;
}
