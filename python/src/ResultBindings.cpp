/*
 * Exposes analysis reports to Python as two classes, one for successes and one for failures, with
 * toPython choosing between them. Each Python object owns its report, and its properties read or
 * compute their values from that report on access. The colour properties follow the
 * kAnalyzedImageColorFields table, so their names and order agree with each other and with the
 * pickled form. Pickling goes through plain tuples that are written and read by position, so each
 * pair of state functions must change together. exception() relies on the classes that bindErrors
 * creates.
 */
#include "ResultBindings.h"

#include "Errors.h"
#include <ZVUIService/AccessibleColors.h>
#include <ZVUIService/Source.h>

#include <pybind11/stl.h>

#include <string>
#include <utility>

namespace py = pybind11;

namespace zvuipy {
namespace {

// The Python type of successful reports, with the contrast their accessible colours reach (0 for
// none); AnalysisFailure holds the failed ones.
struct ImageAnalysis {
    zvui::ImageReport report;
    double minContrast = 0;
};

// Decodes the stored bytes by Python's file-system rules instead of as strict UTF-8, so a name
// that is not valid text still becomes a str, and os.fsencode turns it back into the same bytes.
// It calls into Python and so needs the GIL.
py::str fileName(const zvui::ImageReport& report) {
    return py::module_::import("os").attr("fsdecode")(py::bytes(report.file));
}

// The one source of JSON text for both classes; failures pass 0 as minContrast because they have
// no accessible colours to report.
std::string toJson(const zvui::ImageReport& report, double minContrast) {
    return zvui::reportToJsonText(report, minContrast, -1);
}

// Parsing the text of toJson, rather than building a dict field by field, keeps to_dict from
// drifting away from to_json when the report gains a field.
py::object toDict(const zvui::ImageReport& report, double minContrast) {
    return py::module_::import("json").attr("loads")(toJson(report, minContrast));
}

// The pickled form of an ImageAnalysis: the file's bytes, the size, the nine colours' components
// in field order, the margin, the flags, the dominant colours as components and weight, and the
// contrast the accessible colours reach (0 for none).
py::tuple analysisState(const ImageAnalysis& self) {
    const zvui::ImageReport& report = self.report;
    py::list components;
    // The components go into one flat list, four per colour, in table order. With nine colours
    // that is 36 numbers, and the third colour starts at index 8. Reordering the table would
    // therefore assign the colours of existing pickles to the wrong fields.
    for (const AnalyzedImageColorField& field : kAnalyzedImageColorFields) {
        const TRColor& color = report.colors.*field.color;
        for (const double component : {color.red, color.green, color.blue, color.alpha})
            components.append(component);
    }
    py::list dominant;
    for (const ZVDominantColor& d : report.dominantColors)
        dominant.append(
            py::make_tuple(d.color.red, d.color.green, d.color.blue, d.color.alpha, d.weight));
    const AnalyzedImageColors& c = report.colors;
    // Eight entries, which analysisFromState reads back by index: 0 is the file, 3 the components,
    // 5 the flags, 6 the dominant colours and 7 the contrast. The file goes in as bytes because a
    // path need not be valid UTF-8, which a Python str made from a std::string requires.
    return py::make_tuple(py::bytes(report.file), report.width, report.height, components,
                          c.borderMarginPercentage,
                          py::make_tuple(c.isValid, c.isBackgroundLight, c.isTextPrimaryLight,
                                         c.isTextSecondaryLight, c.hasBorderMargin),
                          dominant, self.minContrast);
}

// Rebuilds an ImageAnalysis from the tuple of analysisState. The tuple carries neither a status
// nor an error, since only successful reports get this type, so both keep the defaults of a new
// ImageReport. An entry that does not convert to the expected type makes its cast throw, and no
// object is produced.
ImageAnalysis analysisFromState(const py::tuple& state) {
    ImageAnalysis analysis;
    zvui::ImageReport& report = analysis.report;
    report.file = state[0].cast<std::string>();
    report.width = state[1].cast<uint64_t>();
    report.height = state[2].cast<uint64_t>();
    const auto components = state[3].cast<std::vector<double>>();
    // The loop below indexes the vector without bounds checks, so the count has to match the table
    // exactly: nine fields need 36 components, and 35 or 40 raise ValueError.
    if (components.size() != kAnalyzedImageColorFields.size() * 4)
        throw py::value_error("not the state of an ImageAnalysis");
    size_t i = 0;
    for (const AnalyzedImageColorField& field : kAnalyzedImageColorFields) {
        // Reads one colour's red, green, blue and alpha from i to i + 3, the order in which
        // analysisState appended them; the second colour takes components 4 to 7.
        report.colors.*field.color =
            TRColor(components[i], components[i + 1], components[i + 2], components[i + 3]);
        i += 4;
    }
    AnalyzedImageColors& c = report.colors;
    c.borderMarginPercentage = state[4].cast<double>();
    // The flags are told apart by position alone, so this order has to stay that of the inner
    // tuple in analysisState.
    const auto flags = state[5].cast<py::tuple>();
    c.isValid = flags[0].cast<bool>();
    c.isBackgroundLight = flags[1].cast<bool>();
    c.isTextPrimaryLight = flags[2].cast<bool>();
    c.isTextSecondaryLight = flags[3].cast<bool>();
    c.hasBorderMargin = flags[4].cast<bool>();
    if (state.size() != 8) throw py::value_error("not the state of an ImageAnalysis");
    for (const py::handle entry : state[6].cast<py::list>()) {
        // Four colour components and then the weight. The entries are appended in list order,
        // which preserves the engine's ranking without sorting again.
        const auto d = entry.cast<std::tuple<double, double, double, double, double>>();
        report.dominantColors.push_back(
            {TRColor(std::get<0>(d), std::get<1>(d), std::get<2>(d), std::get<3>(d)),
             std::get<4>(d)});
    }
    analysis.minContrast = state[7].cast<double>();
    return analysis;
}

// The pickled form of an AnalysisFailure: the file's bytes, the error, and the decoder's refusal
// as a ZVImageDecodeStatus number, 0 for a failure after decoding and for memory running out
// (told apart by the error): the form it always had, so that earlier pickles load.
py::tuple failureState(const AnalysisFailure& self) {
    // Only the decoder's part of the status is stored, so the two statuses that are not decoder
    // refusals share one number, and the error text has to travel unchanged for failureFromState
    // to separate them.
    return py::make_tuple(py::bytes(self.report.file), self.report.error,
                          static_cast<int>(zvui::decoderStatus(self.report.status)));
}

AnalysisFailure failureFromState(const py::tuple& state) {
    AnalysisFailure failure;
    zvui::ImageReport& report = failure.report;
    report.file = state[0].cast<std::string>();
    report.error = state[1].cast<std::string>();
    const auto decoder = static_cast<ZVImageDecodeStatus>(state[2].cast<int>());
    // A decoder refusal settles the status by itself. Otherwise the text decides: an error equal
    // to kOutOfMemoryReason gives outOfMemory, so exception() yields an OutOfMemoryError after
    // unpickling too, and any other text gives failedAfterDecoding, which yields the base
    // AnalysisError.
    if (decoder != ZVImageDecodeStatus::ok)
        report.status = zvui::decodeFailure(decoder);
    else if (report.error == zvui::kOutOfMemoryReason)
        report.status = zvui::ReportStatus::outOfMemory;
    else
        report.status = zvui::ReportStatus::failedAfterDecoding;
    return failure;
}

constexpr const char* kToJsonDoc =
    "The zvui tool's JSON object for this image on one line, byte for byte what `zvui analyze "
    "--format jsonl` prints for it (file names that are not UTF-8 get U+FFFD).";
constexpr const char* kToDictDoc =
    "The zvui tool's JSON object as a dict (json.loads of to_json(); floats round-trip exactly).";

} // namespace

// Registers both classes with pybind11. Properties that return colours convert them when they are
// read, not here, so the Color type has to be registered by the time of the first such read.
// AnalysisFailure must be registered before a Source can recognise one among its inputs.
void bindResults(py::module_& module) {
    auto analysis = py::class_<ImageAnalysis>(
        module, "ImageAnalysis",
        "The colours the library picks for one image, with their lightness flags and contrast "
        "ratios. Immutable.");
    analysis
        .def_property_readonly(
            "file", [](const ImageAnalysis& self) { return fileName(self.report); },
            "The path as given or found, or the name given for bytes and arrays.")
        .def_property_readonly(
            "ok", [](const ImageAnalysis&) { return true; }, "True: the image was analysed.")
        .def_property_readonly(
            "width", [](const ImageAnalysis& self) { return self.report.width; },
            "The width in pixels as displayed (EXIF orientation applied).")
        .def_property_readonly(
            "height", [](const ImageAnalysis& self) { return self.report.height; },
            "The height in pixels as displayed.");
    // One read-only property per table row, so a new row gets its property without a change here.
    // The lambda captures the pointer to member by value and applies it to whichever object is
    // read. pybind11 copies the name and doc strings, so the temporaries need not outlive the
    // call.
    for (const AnalyzedImageColorField& field : kAnalyzedImageColorFields) {
        const auto member = field.color;
        const std::string doc = "The " + std::string(field.name) + " of the record.";
        analysis.def_property_readonly(
            std::string(field.snakeName).c_str(),
            [member](const ImageAnalysis& self) { return self.report.colors.*member; },
            doc.c_str());
    }
    analysis
        .def_property_readonly(
            "colors",
            [](const ImageAnalysis& self) {
                // A new dict is built on each read, so a caller who changes it does not change the
                // analysis.
                py::dict colors;
                for (const AnalyzedImageColorField& field : kAnalyzedImageColorFields)
                    colors[py::str(std::string(field.name))] = self.report.colors.*field.color;
                return colors;
            },
            "The nine colours by their names in the JSON object (\"backgroundColor\", ...).")
        .def_property_readonly(
            "is_valid", [](const ImageAnalysis& self) { return self.report.colors.isValid; },
            "Whether the engine found a usable palette.")
        .def_property_readonly(
            "is_background_light",
            [](const ImageAnalysis& self) { return self.report.colors.isBackgroundLight; },
            "Whether the background colour is light.")
        .def_property_readonly(
            "is_text_primary_light",
            [](const ImageAnalysis& self) { return self.report.colors.isTextPrimaryLight; },
            "Whether the primary text colour is light.")
        .def_property_readonly(
            "is_text_secondary_light",
            [](const ImageAnalysis& self) { return self.report.colors.isTextSecondaryLight; },
            "Whether the secondary text colour is light.")
        .def_property_readonly(
            "border_margin_percentage",
            [](const ImageAnalysis& self) { return self.report.colors.borderMarginPercentage; },
            "The share of the image's edge that is a uniform border.")
        .def_property_readonly(
            "has_border_margin",
            [](const ImageAnalysis& self) { return self.report.colors.hasBorderMargin; },
            "Whether the image has a uniform border.")
        .def_property_readonly(
            "contrast_with_background",
            [](const ImageAnalysis& self) {
                py::dict ratios;
                for (const AnalyzedImageColorField& field : kAnalyzedImageColorFields) {
                    // Comparing pointers to members identifies the background's row without
                    // relying on its name or position. With nine colours the result has eight
                    // entries.
                    if (field.color == &AnalyzedImageColors::backgroundColor) continue;
                    ratios[py::str(std::string(field.name))] =
                        zvui::contrastWithBackground(self.report, field.color);
                }
                return ratios;
            },
            "The contrast ratio of each colour but the background against the background, by "
            "its name in the JSON object.")
        .def_property_readonly(
            "accessibility_levels",
            [](const ImageAnalysis& self) {
                py::dict levels;
                for (const AnalyzedImageColorField& field : kAnalyzedImageColorFields) {
                    // Only text colours get a level. It comes from the same ratio that
                    // contrast_with_background returns for the colour, so the two properties
                    // cannot disagree.
                    if (!zvui::isTextColor(field.color)) continue;
                    levels[py::str(std::string(field.name))] = zvui::accessibilityLevel(
                        zvui::contrastWithBackground(self.report, field.color));
                }
                return levels;
            },
            "The level each of the four text colours reaches against the background (\"AAA\", "
            "\"AA\", \"AA large\" or \"fail\"), by its name in the JSON object.")
        .def_property_readonly(
            "dominant_colors",
            [](const ImageAnalysis& self) {
                py::list palette;
                // Share i belongs to dominantColors[i]. The loop runs over the shares and indexes
                // the colours unchecked, so it relies on dominantShares returning no more entries
                // than there are colours. An image without shares gives an empty list.
                const std::vector<double> shares = zvui::dominantShares(self.report);
                for (size_t i = 0; i < shares.size(); ++i)
                    palette.append(py::make_tuple(self.report.dominantColors[i].color, shares[i]));
                return palette;
            },
            "The image's dominant colours as the engine ranks them, heaviest first, each with its "
            "share of their weight: a list of (Color, share), the shares summing to 1.")
        .def_property_readonly(
            "min_contrast",
            [](const ImageAnalysis& self) -> py::object {
                // Zero stands for no requested contrast, and it becomes None so that Python
                // callers need not know the marker. The explicit return type is needed because the
                // two branches return different pybind11 types.
                if (self.minContrast <= 0) return py::none();
                return py::float_(self.minContrast);
            },
            "The min_contrast the image was analysed with, or None.")
        .def_property_readonly(
            "accessible_colors",
            [](const ImageAnalysis& self) -> py::object {
                // The same test as in min_contrast, so both properties are None together.
                if (self.minContrast <= 0) return py::none();
                py::dict colors;
                for (const AnalyzedImageColorField& field : kAnalyzedImageColorFields) {
                    if (!zvui::isTextColor(field.color)) continue;
                    // Worked out on each read from the original text colour, the background and
                    // the stored contrast. The report keeps the engine's own colours, so the
                    // `colors` property is unaffected by min_contrast.
                    colors[py::str(std::string(field.name))] = zvui::accessibleTextColor(
                        self.report.colors.*field.color, self.report.colors.backgroundColor,
                        self.minContrast);
                }
                return colors;
            },
            "With min_contrast, each of the four text colours made to reach it against the "
            "background as a page shows them (the colour itself when it does; else its HSV value "
            "moved the least; else white or black), by its name in the JSON object; else None.")
        .def(
            "to_json",
            [](const ImageAnalysis& self) { return toJson(self.report, self.minContrast); },
            kToJsonDoc)
        .def(
            "to_dict",
            [](const ImageAnalysis& self) { return toDict(self.report, self.minContrast); },
            kToDictDoc)
        .def("__repr__",
             [](const ImageAnalysis& self) {
                 // The !r conversion quotes the file name and escapes what cannot be printed, so
                 // even a name holding undecodable bytes gives a printable repr.
                 return py::str("<ImageAnalysis {!r} {}x{} background {}>")
                     .format(fileName(self.report), self.report.width, self.report.height,
                             zvui::hexString(self.report.colors.backgroundColor));
             })
        .def(py::pickle(&analysisState, &analysisFromState));

    py::class_<AnalysisFailure>(module, "AnalysisFailure",
                                "An image that could not be analysed, in its place among the "
                                "results of analyze_many. Immutable.")
        .def(py::init([](const py::handle& file, const std::string& error) {
                 // The error becomes the reason in the exception's "FILE: REASON" message, which
                 // would otherwise end after the colon.
                 if (error.empty()) throw py::value_error("an AnalysisFailure needs an error");
                 AnalysisFailure failure;
                 // os.fsencode accepts str and path objects and raises TypeError for unrelated
                 // types. It yields the byte form that reports hold, so the `file` property
                 // decodes it back to the same text.
                 failure.report.file =
                     py::cast<std::string>(py::module_::import("os").attr("fsencode")(file));
                 failure.report.error = error;
                 // This status is what makes exceptionFor choose CannotReadError. Python callers
                 // cannot pass another one, so a failure built here stands for an unreadable file
                 // whatever its error text says.
                 failure.report.status = zvui::ReportStatus::cannotReadFile;
                 return failure;
             }),
             py::arg("file"), py::arg("error"),
             "The failure of an image that could not be read, as find_images gives: `file` (a "
             "str or os.PathLike) with the reason `error`; exception() is a CannotReadError.")
        .def_property_readonly(
            "file", [](const AnalysisFailure& self) { return fileName(self.report); },
            "The path as given or found, or the name given for bytes and arrays.")
        .def_property_readonly(
            "ok", [](const AnalysisFailure&) { return false; }, "False: the image failed.")
        .def_property_readonly(
            "error", [](const AnalysisFailure& self) { return self.report.error; },
            "What is wrong, the same reason as the zvui tool gives.")
        .def(
            "exception", [](const AnalysisFailure& self) { return exceptionFor(self.report); },
            "The exception analyze() raises for this image (an AnalysisError subclass).")
        .def(
            "to_json", [](const AnalysisFailure& self) { return toJson(self.report, 0); },
            kToJsonDoc)
        .def(
            "to_dict", [](const AnalysisFailure& self) { return toDict(self.report, 0); },
            kToDictDoc)
        .def("__repr__",
             [](const AnalysisFailure& self) {
                 return py::str("<AnalysisFailure {!r}: {}>")
                     .format(fileName(self.report), self.report.error);
             })
        .def(py::pickle(&failureState, &failureFromState));
}

// Takes the report by rvalue so that its strings and colour list move into the new Python object
// instead of being copied. It creates Python objects, so the GIL must be held. For a failed report
// minContrast is dropped.
py::object toPython(zvui::ImageReport&& report, double minContrast) {
    if (report.ok()) return py::cast(ImageAnalysis{std::move(report), minContrast});
    return py::cast(AnalysisFailure{std::move(report)});
}

} // namespace zvuipy
