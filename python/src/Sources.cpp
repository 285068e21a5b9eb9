/*
 * Turns one Python object into an image source that can be analysed without the GIL. The
 * constructor does the Python work: it tells the kinds apart, validates them, and stores plain
 * pointers and sizes next to a reference that keeps their memory alive. analyze then reads only
 * those members, and the destructor gives back a held buffer.
 */
#include "Sources.h"

#include "Errors.h"
#include "ResultBindings.h"

#include <pybind11/numpy.h>

#include <utility>

namespace py = pybind11;

namespace zvuipy {

namespace {

// The message the Node.js package gives for an image of no pixels.
std::string emptySideMessage(const std::string& argument, const char* side) {
    // For argument "sources[2]" and side "width" the message starts with: The value of
    // "sources[2].width" is out of range.
    return "The value of \"" + argument + "." + side +
           "\" is out of range. It must be an integer >= 1. Received 0";
}

// Whether analyzeImagePixels refuses an image of this size before reading its pixels.
bool exceedsPixelLimit(size_t width, size_t height, uint64_t maxPixels) {
    // Dividing avoids the overflow that width * height could have, and rounding down loses
    // nothing: with a limit of 100 and height 30 the quotient is 3, so width 3 (90 pixels) passes
    // and width 4 (120) does not. A limit of 0 means none. The height must not be 0.
    return maxPixels != 0 && width > maxPixels / height;
}

} // namespace

Source::Source(const py::handle& object, const std::string& name, const std::string& argument,
               uint64_t maxPixels) {
    if (py::isinstance<AnalysisFailure>(object)) {
        kind_ = Kind::failed;
        failure_ = py::cast<const AnalysisFailure&>(object).report;
        name_ = failure_.file;
        return;
    }
    if (py::isinstance<py::array>(object)) {
        const auto array = py::reinterpret_borrow<py::array>(object);
        if (!array.dtype().is(py::dtype::of<uint8_t>()))
            throw py::type_error("an image array must have dtype uint8, not " +
                                 py::cast<std::string>(py::str(array.dtype())));
        // The number of dimensions is tested first because shape(2) exists only for an array with
        // three of them.
        if (array.ndim() != 3 || (array.shape(2) != 3 && array.shape(2) != 4))
            throw py::value_error("an image array must have shape (height, width, 3) or "
                                  "(height, width, 4), not " +
                                  py::cast<std::string>(py::str(object.attr("shape"))));
        // Empty sides are refused before exceedsPixelLimit divides by the height.
        if (array.shape(1) == 0) throw py::value_error(emptySideMessage(argument, "width"));
        if (array.shape(0) == 0) throw py::value_error(emptySideMessage(argument, "height"));
        kind_ = Kind::pixels;
        name_ = name.empty() ? "<array>" : name;
        height_ = static_cast<size_t>(array.shape(0));
        width_ = static_cast<size_t>(array.shape(1));
        channels_ = static_cast<size_t>(array.shape(2));
        if (exceedsPixelLimit(width_, height_, maxPixels)) return; // refused from the shape
        // A C-contiguous array comes back as it is; another is copied (MemoryError when that
        // fails).
        const auto packed = py::reinterpret_borrow<py::array>(
            py::module_::import("numpy").attr("ascontiguousarray")(object));
        // The pointer is valid only while owner_ holds this array. For an array that was already
        // contiguous it points into the caller's own memory, so later writes to that array show up
        // in the analysis.
        pixels_ = static_cast<const uint8_t*>(packed.data());
        owner_ = packed;
        return;
    }
    if (PyBytes_Check(object.ptr()) || PyByteArray_Check(object.ptr()) ||
        PyMemoryView_Check(object.ptr())) {
        // PyBUF_SIMPLE asks for one contiguous run of bytes, so a memoryview with gaps raises
        // BufferError here. While the view is held, a bytearray cannot be resized under the
        // analysis.
        if (PyObject_GetBuffer(object.ptr(), &view_, PyBUF_SIMPLE) != 0)
            throw py::error_already_set();
        hasView_ = true;
        kind_ = Kind::data;
        name_ = name.empty() ? "<bytes>" : name;
        owner_ = py::reinterpret_borrow<py::object>(object);
        return;
    }
    if (py::isinstance<py::str>(object) || py::hasattr(object, "__fspath__")) {
        kind_ = Kind::path;
        name_ = py::cast<std::string>(py::module_::import("os").attr("fsencode")(object));
        // System calls end a path at the first null byte, so "a\0b" would open "a" instead.
        if (name_.find('\0') != std::string::npos) throw py::value_error("embedded null byte");
        return;
    }
    throw py::type_error(
        "an image source is a path (str or os.PathLike), the bytes of a file "
        "(bytes, bytearray, memoryview), a uint8 NumPy array or an AnalysisFailure, not " +
        py::cast<std::string>(py::str(py::type::handle_of(object))));
}

Source::~Source() {
    if (hasView_) PyBuffer_Release(&view_);
}

// The buffer view is copied, but the flag moves over and is cleared in the other object, so
// exactly one of the two releases it.
Source::Source(Source&& other) noexcept
    : kind_(other.kind_), name_(std::move(other.name_)), owner_(std::move(other.owner_)),
      view_(other.view_), hasView_(std::exchange(other.hasView_, false)), pixels_(other.pixels_),
      width_(other.width_), height_(other.height_), channels_(other.channels_),
      failure_(std::move(other.failure_)) {}

zvui::ImageReport Source::analyze(const zvui::AnalysisOptions& options) const {
    using View = zvui::SourceView;
    switch (kind_) {
    case Kind::failed:
        return failure_;
    case Kind::path:
        return zvui::analyzeSource({View::Kind::path, name_}, options);
    case Kind::data:
        return zvui::analyzeSource({View::Kind::data, name_, static_cast<const uint8_t*>(view_.buf),
                                    static_cast<size_t>(view_.len)},
                                   options);
    case Kind::pixels:
        break;
    }
    // pixels_ may be null when the constructor found the image over its limit. That relies on the
    // size being refused before a pixel is read, so the limit in force here must not be looser
    // than the constructor's.
    return zvui::analyzeSource({View::Kind::pixels, name_, pixels_, 0, width_, height_, channels_},
                               options);
}

} // namespace zvuipy
