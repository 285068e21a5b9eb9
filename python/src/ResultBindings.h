#pragma once

#include <ZVUIService/Report.h>

#include <pybind11/pybind11.h>

namespace zvuipy {

// The Python type of failed reports.
struct AnalysisFailure {
    zvui::ImageReport report;
};

// Binds ImageAnalysis (an analysed image) and AnalysisFailure (one that failed).
void bindResults(pybind11::module_& module);

// The Python result of a report: an ImageAnalysis when it succeeded (its accessible colours made
// to reach minContrast, 0 for none), else an AnalysisFailure.
pybind11::object toPython(zvui::ImageReport&& report, double minContrast);

} // namespace zvuipy
