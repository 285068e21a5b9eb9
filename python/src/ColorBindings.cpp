/*
 * Exposes the library's colour type and colour functions to Python. Most bindings pass straight to
 * the library, while hashing, printing and pickling are built here from the four components. Those
 * three have to cover the same components in the same order, so a new component would have to be
 * added to each of them.
 */
#include "ColorBindings.h"

#include <ZVUIService/Report.h>

#include <ZVUIUtil/Utility/ImageAnalyzer.h>
#include <ZVUIUtil/Utility/TRColor.h>

#include <pybind11/operators.h>

namespace py = pybind11;

namespace zvuipy {

// The components are bound read-only, which keeps a colour's hash stable while it is a dictionary
// key or in a set.
void bindColor(py::module_& module) {
    py::class_<TRColor>(module, "Color",
                        "An sRGB colour: red, green, blue and alpha as floats, straight (not "
                        "premultiplied), nominally 0..1 and not clamped. Immutable; compared "
                        "exactly, component by component.")
        .def(py::init<double, double, double, double>(), py::arg("red"), py::arg("green"),
             py::arg("blue"), py::arg("alpha") = 1.0,
             "A colour from its components; alpha defaults to opaque.")
        .def_readonly("red", &TRColor::red, "The red component.")
        .def_readonly("green", &TRColor::green, "The green component.")
        .def_readonly("blue", &TRColor::blue, "The blue component.")
        .def_readonly("alpha", &TRColor::alpha, "The alpha component (1 is opaque).")
        .def_property_readonly(
            "hex", [](const TRColor& color) { return zvui::hexString(color); },
            "\"#RRGGBB\", or \"#RRGGBBAA\" when alpha is below 1: each component clamped to "
            "0..1, scaled to 0..255 and rounded, as the zvui tool prints it.")
        .def_property_readonly("luminance", &TRColor::GetLuminance,
                               "The relative luminance, 0..1 (alpha ignored).")
        .def(py::self == py::self)
        .def(py::self != py::self)
        .def("__hash__",
             [](const TRColor& color) {
                 // Defining == without a hash would leave the class unhashable. Hashing the tuple
                 // of components fits the exact comparison: equal components give equal hashes,
                 // and Python also hashes 0.0 and -0.0 alike.
                 return py::hash(py::make_tuple(color.red, color.green, color.blue, color.alpha));
             })
        .def("__repr__",
             [](const TRColor& color) {
                 // The names match the constructor's keywords and !r writes floats so that they
                 // read back exactly, so for finite components the text can be evaluated to an
                 // equal colour.
                 return py::str("Color(red={!r}, green={!r}, blue={!r}, alpha={!r})")
                     .format(color.red, color.green, color.blue, color.alpha);
             })
        .def(py::pickle(
            [](const TRColor& color) {
                return py::make_tuple(color.red, color.green, color.blue, color.alpha);
            },
            [](const py::tuple& state) {
                // Reads the tuple by position, so the order must stay that of the function above;
                // alpha is always stored, never left to its default.
                return TRColor(state[0].cast<double>(), state[1].cast<double>(),
                               state[2].cast<double>(), state[3].cast<double>());
            }));

    module.def("luminance", &TRColor::GetLuminance, py::arg("color"),
               "The relative luminance of `color`, 0..1, with the library's single-precision "
               "constants (alpha ignored).");
    // For white and black, with luminances 1 and 0, the formula gives 1.05 / 0.05 = 21.
    module.def(
        "contrast", [](const TRColor& a, const TRColor& b) { return a.GetContrastWithColor(b); },
        py::arg("a"), py::arg("b"),
        "The contrast ratio of two colours, (lighter + 0.05) / (darker + 0.05), 1 to about 21; "
        "exactly 1 for equal luminances.");
    // At a luminance of 0.18 the contrast formula gives 0.23 / 0.05 = 4.6 against black and 1.05 /
    // 0.23, about 4.57, against white, so the two are nearly equal at the threshold.
    module.def("is_light", &IsLightColor, py::arg("color"),
               "Whether `color` counts as light: a relative luminance of at least 0.18.");
}

} // namespace zvuipy
