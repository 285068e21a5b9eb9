#pragma once

#include <ZVUIService/Source.h>

#include <pybind11/pybind11.h>

#include <cstddef>
#include <cstdint>
#include <string>

namespace zvuipy {

// One image to analyse, taken from a Python object: a path (str or os.PathLike), the bytes of an
// encoded file (bytes, bytearray, a contiguous memoryview) or a uint8 NumPy array of shape
// H x W x 3 or H x W x 4; or an AnalysisFailure, which stays what it is. It keeps the object (and
// its buffer) alive; it is made and destroyed with the GIL held, and analysed without it.
class Source {
public:
    // Raises TypeError or ValueError for an object of another kind or shape, or a path with a
    // null byte; `argument` names the object in those messages ("source", "sources[2]"). `name`
    // replaces the default name ("<bytes>", "<array>") of an in-memory source; a path is its own
    // name. An array is packed (copied, when it is not C-contiguous) only when its shape is
    // within `maxPixels`.
    Source(const pybind11::handle& object, const std::string& name, const std::string& argument,
           uint64_t maxPixels);
    ~Source();
    Source(Source&& other) noexcept;
    Source(const Source&) = delete;
    Source& operator=(const Source&) = delete;
    Source& operator=(Source&&) = delete;

    // The path as file-system bytes, or the name of an in-memory source.
    const std::string& name() const { return name_; }

    // The tool's report for this source; it throws what zvui::analyzeSource throws.
    // Needs no GIL; safe from several threads at once.
    zvui::ImageReport analyze(const zvui::AnalysisOptions& options) const;

private:
    enum class Kind { path, data, pixels, failed };
    Kind kind_;
    std::string name_;       // the path (file-system bytes) or the given name
    pybind11::object owner_; // what holds the bytes or pixels
    Py_buffer view_{};       // the bytes of an encoded file, while hasView_
    bool hasView_ = false;
    const uint8_t* pixels_ = nullptr; // null for an array over the pixel limit
    size_t width_ = 0, height_ = 0, channels_ = 0;
    zvui::ImageReport failure_; // for a failed source
};

} // namespace zvuipy
