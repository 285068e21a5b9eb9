/*
 * Connects Python calls to the library's analysis and discovery. The entry points check their
 * arguments and turn Python objects into C++ values with the GIL held, release it for the long
 * library call, and take it again to build results or raise. Code in a released section must not
 * touch Python objects, so sources, names and paths are converted in full beforehand. A failed
 * image raises in analyze but takes its place in the list in analyze_many.
 */
#include "AnalysisBindings.h"

#include "Arguments.h"
#include "Errors.h"
#include "ResultBindings.h"
#include "Sources.h"
#include <ZVUIService/Discovery.h>
#include <ZVUIService/Runner.h>

#include <pybind11/stl.h>

#include <string>
#include <vector>

namespace py = pybind11;

namespace zvuipy {
namespace {

zvui::AnalysisOptions analysisOptions(const py::handle& maxPixels) {
    zvui::AnalysisOptions options;
    options.maxPixels = maxPixelsArgument(maxPixels);
    return options;
}

py::object analyze(const py::handle& source, const py::handle& maxPixels, const std::string& name,
                   const py::handle& minContrast) {
    // The options are checked before the source is converted, and the source constructor receives
    // the pixel limit, so it can refuse an array by its shape.
    const zvui::AnalysisOptions options = analysisOptions(maxPixels);
    const double ratio = minContrastArgument(minContrast);
    const Source image(source, name, "source", options.maxPixels);
    zvui::ImageReport report;
    {
        // The braces matter: the GIL is taken back where this block ends, before raiseFailure and
        // toPython work with Python objects.
        const py::gil_scoped_release released;
        report = zvui::analyzeOne(image.name(), [&] { return image.analyze(options); });
    }
    if (!report.ok()) raiseFailure(report);
    return toPython(std::move(report), ratio);
}

// The names of analyze_many's in-memory sources: none, or one str per source.
std::vector<std::string> namesArgument(const py::handle& names) {
    // An empty result can mean None or an empty iterable, so analyzeMany tests names itself rather
    // than this vector to tell them apart.
    std::vector<std::string> given;
    if (names.is_none()) return given;
    requireIterableOf(names, "names", "names");
    const py::object fsencode = py::module_::import("os").attr("fsencode");
    for (const py::handle name : names) {
        // The type is checked first because os.fsencode would also accept bytes and path objects.
        // given.size() is the index of the current name, as the name is appended only afterwards.
        if (!py::isinstance<py::str>(name))
            throw py::type_error("names[" + std::to_string(given.size()) + "] must be a str, not " +
                                 py::cast<std::string>(py::str(py::type::handle_of(name))));
        given.push_back(py::cast<std::string>(fsencode(name)));
        if (given.back().find('\0') != std::string::npos)
            throw py::value_error("embedded null byte");
    }
    return given;
}

py::list analyzeMany(const py::handle& sources, const py::handle& jobs, const py::handle& maxPixels,
                     const py::handle& minContrast, const py::handle& names) {
    // This comes first so that a single path is refused instead of being iterated character by
    // character.
    requireIterableOf(sources, "sources", "image sources");
    const zvui::AnalysisOptions options = analysisOptions(maxPixels);
    const double ratio = minContrastArgument(minContrast);
    const std::vector<std::string> given = namesArgument(names);
    std::vector<Source> images;
    for (const py::handle source : sources) {
        // The index is read before the append, so it is the position of the source at hand. With
        // two names and three sources, the third has index 2, and 2 >= 2 raises before that source
        // is converted.
        const size_t index = images.size();
        if (!names.is_none() && index >= given.size())
            throw py::value_error("names has fewer names than there are sources");
        const std::string argument = "sources[" + std::to_string(index) + "]";
        images.emplace_back(source, names.is_none() ? std::string() : given[index], argument,
                            options.maxPixels);
    }
    // Too many names can only be noticed here, because sources may be an iterator whose length is
    // unknown until it is used up.
    if (!names.is_none() && given.size() != images.size())
        throw py::value_error("names has more names than there are sources");
    // jobs is checked last because its upper bound depends on the number of sources, known only
    // after the loop.
    const unsigned threads = jobsArgument(jobs, images.size());
    std::vector<zvui::ImageReport> reports;
    reports.reserve(images.size());
    bool interrupted = false;
    {
        const py::gil_scoped_release released;
        // The report callback appends without using its index, so the order of the results rests
        // on runInOrder handing the reports over in input order. The other callbacks only read
        // images, which is complete by now and no longer changes.
        zvui::runInOrder(
            images.size(), threads,
            [&](size_t index) -> const std::string& { return images[index].name(); },
            [&](size_t index) { return images[index].analyze(options); },
            [&](size_t, zvui::ImageReport&& report) { reports.push_back(std::move(report)); },
            nullptr,
            [&] {
                // The GIL is released around the whole run, so the check has to take it for a
                // moment. A nonzero result means that a signal handler raised; its exception stays
                // pending while the returned true asks the run to stop.
                const py::gil_scoped_acquire acquired;
                interrupted = PyErr_CheckSignals() != 0;
                return interrupted;
            });
    }
    // This must come after the block above, since error_already_set takes over the pending Python
    // exception and needs the GIL. Reports gathered so far are dropped.
    if (interrupted) throw py::error_already_set(); // the signal handler's exception
    py::list results;
    // Failed reports are not filtered out or raised here, so position i in the list belongs to
    // source i.
    for (zvui::ImageReport& report : reports)
        results.append(toPython(std::move(report), ratio));
    return results;
}

py::list findImages(const py::handle& paths) {
    requireIterableOf(paths, "paths", "paths");
    const py::object fsencode = py::module_::import("os").attr("fsencode");
    std::vector<std::string> given;
    for (const py::handle path : paths) {
        // os.fsencode accepts str, bytes and path objects, and raises TypeError for anything else.
        // Together with os.fsdecode below it lets a POSIX file name that is not valid text survive
        // the round trip.
        given.push_back(py::cast<std::string>(fsencode(path)));
        if (given.back().find('\0') != std::string::npos)
            throw py::value_error("embedded null byte");
    }
    std::vector<zvui::InputItem> items;
    {
        const py::gil_scoped_release released;
        items = zvui::discoverInputs(given);
    }
    const py::object fsdecode = py::module_::import("os").attr("fsdecode");
    py::list found;
    for (zvui::InputItem& item : items) {
        // An empty error marks an image that was found; otherwise the item's path is one that
        // yielded none.
        if (item.error.empty()) {
            found.append(fsdecode(py::bytes(item.path)));
            continue;
        }
        // The failure is built by hand because no analysis has run. It gets the same status
        // whatever the reason, so only the error text tells a missing file from an empty folder.
        // It has the type that analyze_many accepts as a source.
        AnalysisFailure failure;
        failure.report.file = std::move(item.path);
        failure.report.error = std::move(item.error);
        failure.report.status = zvui::ReportStatus::cannotReadFile;
        found.append(py::cast(std::move(failure)));
    }
    return found;
}

} // namespace

// The default limit is read once, so the module constant and the defaults of both functions agree.
// Casting an AnalysisFailure to Python needs its type registered with pybind11 before find_images
// returns one.
void bindAnalysis(py::module_& module) {
    const uint64_t defaultMaxPixels = zvui::defaultMaxPixels();
    module.attr("DEFAULT_MAX_PIXELS") = defaultMaxPixels;
    module.def("analyze", &analyze, py::arg("source"), py::kw_only(),
               py::arg("max_pixels") = py::int_(defaultMaxPixels), py::arg("name") = std::string(),
               py::arg("min_contrast") = py::none(),
               R"(Analyses one image and returns its ImageAnalysis.

`source` is a path (str or os.PathLike), the bytes of a PNG, JPEG, WebP, GIF or AVIF file (bytes,
bytearray, memoryview), or a uint8 NumPy array of shape (height, width, 3) or (height, width, 4)
holding sRGB pixels with straight alpha, top row first. An array gives what a PNG file of the
same pixels gives. `max_pixels` (0 to 2**64 - 1) refuses larger images, an array's from its
shape before any copy (0 lifts the limit); `name` names an in-memory source in results and
errors ("<bytes>" or "<array>" by default). `min_contrast` (1 to 21) adds the four text colours
made to reach that contrast against the background (accessible_colors, as `zvui analyze
--min-contrast`).

Raises an AnalysisError subclass naming the file and the reason when the image cannot be read,
has an unknown format, is corrupt or too large, or memory runs out (OutOfMemoryError, also a
MemoryError); TypeError or ValueError for another kind of source, a path with a null byte, an
array without pixels, or an argument out of its range. The GIL is released while the image is
analysed.)");
    module.def("analyze_many", &analyzeMany, py::arg("sources"), py::kw_only(),
               py::arg("jobs") = py::none(), py::arg("max_pixels") = py::int_(defaultMaxPixels),
               py::arg("min_contrast") = py::none(), py::arg("names") = py::none(),
               R"(Analyses many images in parallel and returns their results in input order.

Each source is what analyze() takes, or an AnalysisFailure (from find_images), which stays in
its place. An image that fails gives an AnalysisFailure in its place, with the zvui tool's
reason; nothing is dropped. `jobs` threads (0 to 1024; None or 0: one per core, and never more
than there are sources) analyse them in C++ with the GIL released. `max_pixels` and
`min_contrast` are as in analyze(); `names`, one str per source, names the in-memory sources
as analyze()'s `name` does (a path is its own name; "" keeps the default). `sources` is a list or other iterable, not a single path
(TypeError). Ctrl-C (or another signal whose handler raises) stops it: no further image is
started, the running ones finish, and the exception propagates.)");
    module.def("find_images", &findImages, py::arg("paths"),
               R"(Expands paths as the zvui tool does, in order.

A regular file is taken whatever its name; a folder is searched recursively for .png, .jpg,
.jpeg, .jpe, .webp, .gif and .avif files (any case), sorted by path, without following links to folders.
Each image is its path (str); a path that yields none (missing, unreadable, not a regular file,
or a folder without images) is an AnalysisFailure with the reason. No file is opened.)");
}

} // namespace zvuipy
