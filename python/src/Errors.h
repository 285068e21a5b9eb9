#pragma once

#include <ZVUIService/Report.h>

#include <pybind11/pybind11.h>

namespace zvuipy {

// Creates the exception classes in `module`: AnalysisError and, under it, one class for each
// refusal of the decoder (CannotReadError, UnknownFormatError, CorruptImageError,
// ImageTooLargeError) and OutOfMemoryError, which is also a MemoryError.
void bindErrors(pybind11::module_& module);

// The exception for a failed report: the class of its decoder status, OutOfMemoryError for an
// analysis that ran out of memory, else AnalysisError; message "FILE: REASON", with the
// attributes `file` and `reason`.
pybind11::object exceptionFor(const zvui::ImageReport& report);

// Raises exceptionFor(report) as the current Python error and throws error_already_set.
[[noreturn]] void raiseFailure(const zvui::ImageReport& report);

} // namespace zvuipy
