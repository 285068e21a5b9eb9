/*
 * Builds the Python exception classes from a table that pairs each one with a report status, and
 * turns failed reports into instances of them. bindErrors has to run first: it fills the
 * process-wide class pointers that exceptionFor picks from, and these are null until then.
 * raiseFailure wraps exceptionFor for callers that want the error raised instead of returned.
 */
#include "Errors.h"

#include <ZVUIService/Source.h>

#include <array>

namespace py = pybind11;

namespace zvuipy {
namespace {

struct ErrorClass {
    const char* name;
    const char* doc;
    zvui::ReportStatus status;
};

// The base class first; the others derive from it.
constexpr std::array<ErrorClass, 5> kErrorClasses = {{
    {"AnalysisError",
     "An image could not be analysed. `file` names it (the path, or the name given for bytes "
     "and arrays) and `reason` says what is wrong; str() gives \"FILE: REASON\". Subclasses "
     "tell the decoder's refusals apart; the base class itself is raised for failures after "
     "decoding.",
     zvui::ReportStatus::failedAfterDecoding},
    {"CannotReadError",
     "The file could not be opened or read: missing, unreadable, or not a regular file.",
     zvui::ReportStatus::cannotReadFile},
    {"UnknownFormatError", "The data is empty, or not PNG, JPEG, WebP, GIF or AVIF.",
     zvui::ReportStatus::unknownFormat},
    {"CorruptImageError",
     "The data is truncated or damaged, or uses a feature the decoder refuses.",
     zvui::ReportStatus::corrupt},
    {"ImageTooLargeError",
     "The image has more pixels than max_pixels allows (its square version included), or "
     "more than memory can address.",
     zvui::ReportStatus::tooLarge},
}};

// The classes, made once by bindErrors and kept for the life of the process.
std::array<PyObject*, kErrorClasses.size()> errorClasses{};
PyObject* outOfMemoryClass = nullptr;

} // namespace

void bindErrors(py::module_& module) {
    const std::string prefix = py::cast<std::string>(module.attr("__name__")) + ".";
    for (size_t i = 0; i < kErrorClasses.size(); ++i) {
        const std::string qualified = prefix + kErrorClasses[i].name;
        // Row 0 derives from Exception and is stored before a later row reads it as its base, so
        // the order of the table matters.
        PyObject* base = i == 0 ? PyExc_Exception : errorClasses[0];
        errorClasses[i] =
            PyErr_NewExceptionWithDoc(qualified.c_str(), kErrorClasses[i].doc, base, nullptr);
        if (!errorClasses[i]) throw py::error_already_set();
        // The module attribute takes its own reference while the array keeps the one from
        // creation, so deleting the attribute from Python leaves the class usable here.
        module.attr(kErrorClasses[i].name) = py::handle(errorClasses[i]);
    }
    // Two bases let both `except AnalysisError` and `except MemoryError` catch it, which is why
    // this class is made outside the table's loop.
    const py::tuple bases =
        py::make_tuple(py::handle(errorClasses[0]), py::handle(PyExc_MemoryError));
    outOfMemoryClass = PyErr_NewExceptionWithDoc((prefix + "OutOfMemoryError").c_str(),
                                                 "Memory ran out while the image was analysed.",
                                                 bases.ptr(), nullptr);
    if (!outOfMemoryClass) throw py::error_already_set();
    module.attr("OutOfMemoryError") = py::handle(outOfMemoryClass);
}

py::object exceptionFor(const zvui::ImageReport& report) {
    PyObject* type =
        report.status == zvui::ReportStatus::outOfMemory ? outOfMemoryClass : errorClasses[0];
    // Row 0 is already the default, so the search starts at 1; a status that no row names stays an
    // AnalysisError.
    for (size_t i = 1; i < kErrorClasses.size(); ++i) {
        if (kErrorClasses[i].status == report.status) type = errorClasses[i];
    }
    const py::str file = py::module_::import("os").attr("fsdecode")(py::bytes(report.file));
    const py::str reason(report.error);
    py::object error =
        py::reinterpret_borrow<py::object>(type)(py::str("{}: {}").format(file, reason));
    error.attr("file") = file;
    error.attr("reason") = reason;
    return error;
}

void raiseFailure(const zvui::ImageReport& report) {
    const py::object error = exceptionFor(report);
    // error_already_set takes over the current Python error when it is constructed, so the error
    // has to be set before the throw.
    PyErr_SetObject(reinterpret_cast<PyObject*>(Py_TYPE(error.ptr())), error.ptr());
    throw py::error_already_set();
}

} // namespace zvuipy
