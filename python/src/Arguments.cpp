/*
 * Checks Python arguments and converts them to C++ values, raising with the argument's name and
 * the offending type or value in the message. The functions use the Python C API, so they must be
 * called with the GIL held.
 */
#include "Arguments.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <thread>

namespace py = pybind11;

namespace zvuipy {
namespace {

// The most threads analyze_many starts, as the zvui tool's --jobs allows.
constexpr uint64_t kMaxJobs = 1024;

std::string typeName(const py::handle& value) {
    return py::cast<std::string>(py::type::handle_of(value).attr("__name__"));
}

std::string reprOf(const py::handle& value) {
    return py::cast<std::string>(py::repr(value));
}

// An int from 0 to `maximum`; `meaning` follows the range in the message.
uint64_t wholeNumber(const py::handle& value, const char* name, uint64_t maximum,
                     const char* meaning) {
    // bool is a subclass of int in Python, so without the second test True would pass as 1.
    if (!PyLong_Check(value.ptr()) || PyBool_Check(value.ptr()))
        throw py::type_error(std::string(name) + " must be an int, not " + typeName(value));
    const unsigned long long number = PyLong_AsUnsignedLongLong(value.ptr());
    // The error flag is tested rather than the returned number, because the value returned on
    // failure, 2^64 - 1, is itself a valid max_pixels.
    const bool overflow = PyErr_Occurred() != nullptr; // negative or above 2^64 - 1
    // The OverflowError must be cleared before reprOf calls into Python and the ValueError
    // replaces it. For jobs, -1 takes this path, while 1025 converts well and fails on the
    // maximum.
    if (overflow) PyErr_Clear();
    if (overflow || number > maximum)
        throw py::value_error(std::string(name) + " must be a whole number from 0 to " +
                              std::to_string(maximum) + meaning + ", not " + reprOf(value));
    return number;
}

} // namespace

uint64_t maxPixelsArgument(const py::handle& value) {
    return wholeNumber(value, "max_pixels", std::numeric_limits<uint64_t>::max(),
                       " (0 lifts the limit)");
}

double minContrastArgument(const py::handle& value) {
    if (value.is_none()) return 0;
    if (!PyFloat_Check(value.ptr()) && (!PyLong_Check(value.ptr()) || PyBool_Check(value.ptr())))
        throw py::type_error("min_contrast must be a float or an int, not " + typeName(value));
    const double ratio = PyFloat_AsDouble(value.ptr());
    // -1.0 is both the failure value and a possible input, so the error flag decides. A real -1.0
    // goes on to the range check.
    if (ratio == -1.0 && PyErr_Occurred()) throw py::error_already_set(); // an int beyond floats
    // Written as a negation so that NaN, for which both comparisons are false, is refused too.
    if (!(ratio >= 1 && ratio <= 21))
        throw py::value_error("min_contrast must be a contrast ratio from 1 to 21, not " +
                              reprOf(value));
    return ratio;
}

unsigned jobsArgument(const py::handle& value, size_t sources) {
    uint64_t jobs =
        value.is_none() ? 0 : wholeNumber(value, "jobs", kMaxJobs, " (0: one per core)");
    // hardware_concurrency may return 0 when the count is unknown, hence the lower bound of 1.
    if (jobs == 0) jobs = std::max(1u, std::thread::hardware_concurrency());
    // With jobs 8 and 3 sources this gives 3. With no sources the upper bound becomes 1, as clamp
    // needs a bound no lower than the minimum.
    return static_cast<unsigned>(std::clamp<uint64_t>(jobs, 1, std::max<size_t>(sources, 1)));
}

void requireIterableOf(const py::handle& value, const char* name, const char* items) {
    const std::string expected = std::string(name) + " must be an iterable of " + items;
    // str, bytes and bytearray are iterable themselves, so the general test below would let them
    // through as sequences of characters or numbers.
    const bool single = py::isinstance<py::str>(value) || py::isinstance<py::bytes>(value) ||
                        PyByteArray_Check(value.ptr()) || py::hasattr(value, "__fspath__");
    if (single)
        throw py::type_error(expected + ", not a single " + typeName(value) +
                             " (put it in a list)");
    if (!py::isinstance<py::iterable>(value))
        throw py::type_error(expected + ", not " + typeName(value));
}

} // namespace zvuipy
