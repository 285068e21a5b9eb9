#include "AnalysisBindings.h"

#include "Discovery.h"
#include "Errors.h"
#include "ParallelAnalysis.h"
#include "ResultBindings.h"
#include "Sources.h"

#include <pybind11/stl.h>

#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace py = pybind11;

namespace zvuipy {
namespace {

zvui::AnalysisOptions analysisOptions(uint64_t maxPixels) {
    zvui::AnalysisOptions options;
    options.maxPixels = maxPixels;
    return options;
}

py::object analyze(const py::handle& source, uint64_t maxPixels, const std::string& name) {
    const Source image(source, name);
    zvui::ImageReport report;
    {
        const py::gil_scoped_release released;
        report = image.analyze(analysisOptions(maxPixels));
    }
    if (!report.ok()) raiseFailure(report);
    return toPython(std::move(report));
}

py::list analyzeMany(const py::iterable& sources, std::optional<unsigned> jobs,
                     uint64_t maxPixels) {
    std::vector<Source> images;
    for (const py::handle source : sources)
        images.emplace_back(source, std::string());
    const unsigned cores = std::thread::hardware_concurrency();
    const unsigned threads = jobs.value_or(cores > 0 ? cores : 1);
    if (threads == 0) throw py::value_error("jobs must be at least 1");
    std::optional<std::vector<zvui::ImageReport>> reports;
    {
        const py::gil_scoped_release released;
        reports = analyzeInParallel(images, threads, analysisOptions(maxPixels), [] {
            const py::gil_scoped_acquire acquired;
            return PyErr_CheckSignals() != 0;
        });
    }
    if (!reports) throw py::error_already_set(); // the signal handler's exception
    py::list results;
    for (zvui::ImageReport& report : *reports)
        results.append(toPython(std::move(report)));
    return results;
}

py::list findImages(const py::iterable& paths) {
    const py::object fsencode = py::module_::import("os").attr("fsencode");
    std::vector<std::string> given;
    for (const py::handle path : paths)
        given.push_back(py::cast<std::string>(fsencode(path)));
    std::vector<zvui::InputItem> items;
    {
        const py::gil_scoped_release released;
        items = zvui::discoverInputs(given);
    }
    const py::object fsdecode = py::module_::import("os").attr("fsdecode");
    py::list found;
    for (zvui::InputItem& item : items) {
        if (item.error.empty()) {
            found.append(fsdecode(py::bytes(item.path)));
            continue;
        }
        AnalysisFailure failure;
        failure.report.file = std::move(item.path);
        failure.report.error = std::move(item.error);
        failure.report.status = ZVImageDecodeStatus::cannotReadFile;
        found.append(py::cast(std::move(failure)));
    }
    return found;
}

} // namespace

void bindAnalysis(py::module_& module) {
    const uint64_t defaultMaxPixels = zvui::defaultMaxPixels();
    module.attr("DEFAULT_MAX_PIXELS") = defaultMaxPixels;
    module.def("analyze", &analyze, py::arg("source"), py::kw_only(),
               py::arg("max_pixels") = defaultMaxPixels, py::arg("name") = std::string(),
               R"(Analyses one image and returns its ImageAnalysis.

`source` is a path (str or os.PathLike), the bytes of a PNG, JPEG, WebP, GIF or AVIF file (bytes,
bytearray, memoryview), or a uint8 NumPy array of shape (height, width, 3) or (height, width, 4)
holding sRGB pixels with straight alpha, top row first. An array gives what a PNG file of the
same pixels gives. `max_pixels` refuses larger images (0 lifts the limit); `name` names an
in-memory source in results and errors ("<bytes>" or "<array>" by default).

Raises an AnalysisError subclass naming the file and the reason when the image cannot be read,
has an unknown format, is corrupt or too large; TypeError or ValueError for another kind of
source. The GIL is released while the image is analysed.)");
    module.def("analyze_many", &analyzeMany, py::arg("sources"), py::kw_only(),
               py::arg("jobs") = py::none(), py::arg("max_pixels") = defaultMaxPixels,
               R"(Analyses many images in parallel and returns their results in input order.

Each source is what analyze() takes, or an AnalysisFailure (from find_images), which stays in
its place. An image that fails gives an AnalysisFailure in its place, with the zvui tool's
reason; nothing is dropped. `jobs` threads analyse them in C++ with the GIL released (default:
one per core). Ctrl-C (or another signal whose handler raises) stops it: no further image is
started, the running ones finish, and the exception propagates.)");
    module.def("find_images", &findImages, py::arg("paths"),
               R"(Expands paths as the zvui tool does, in order.

A regular file is taken whatever its name; a folder is searched recursively for .png, .jpg,
.jpeg, .jpe, .webp, .gif and .avif files (any case), sorted by path, without following links to folders.
Each image is its path (str); a path that yields none (missing, unreadable, not a regular file,
or a folder without images) is an AnalysisFailure with the reason. No file is opened.)");
}

} // namespace zvuipy
