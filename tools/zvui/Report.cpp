#include "Report.h"

#include <cmath>
#include <cstdio>

namespace zvui {
namespace {

int toByte(double component) {
    if (!(component > 0)) return 0; // negative or NaN
    if (component >= 1) return 255;
    return static_cast<int>(std::lround(component * 255.0));
}

nlohmann::ordered_json colorToJson(const TRColor& color) {
    nlohmann::ordered_json object;
    object["red"] = color.red;
    object["green"] = color.green;
    object["blue"] = color.blue;
    object["alpha"] = color.alpha;
    object["hex"] = hexString(color);
    return object;
}

std::string formatContrast(double ratio) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.2f:1", ratio);
    return buffer;
}

} // namespace

std::string hexString(const TRColor& color) {
    char buffer[16];
    if (color.alpha < 1) {
        std::snprintf(buffer, sizeof buffer, "#%02X%02X%02X%02X", toByte(color.red),
                      toByte(color.green), toByte(color.blue), toByte(color.alpha));
    } else {
        std::snprintf(buffer, sizeof buffer, "#%02X%02X%02X", toByte(color.red),
                      toByte(color.green), toByte(color.blue));
    }
    return buffer;
}

double contrastWithBackground(const ImageReport& report, size_t index) {
    return report.colors[index].GetContrastWithColor(report.colors[kBackground]);
}

nlohmann::ordered_json reportToJson(const ImageReport& report) {
    nlohmann::ordered_json object;
    object["file"] = report.file;
    if (!report.ok()) {
        object["error"] = report.error;
        return object;
    }
    object["width"] = report.width;
    object["height"] = report.height;
    nlohmann::ordered_json colors = nlohmann::ordered_json::object();
    for (size_t i = 0; i < kColorNames.size(); ++i) {
        colors[std::string(kColorNames[i])] = colorToJson(report.colors[i]);
    }
    object["colors"] = std::move(colors);
    object["isValid"] = report.isValid;
    object["isBackgroundLight"] = report.isBackgroundLight;
    object["isTextPrimaryLight"] = report.isTextPrimaryLight;
    object["isTextSecondaryLight"] = report.isTextSecondaryLight;
    object["borderMarginPercentage"] = report.borderMarginPercentage;
    object["hasBorderMargin"] = report.hasBorderMargin;
    nlohmann::ordered_json contrast = nlohmann::ordered_json::object();
    for (size_t i = 1; i < kColorNames.size(); ++i) {
        contrast[std::string(kColorNames[i])] = contrastWithBackground(report, i);
    }
    object["contrastWithBackground"] = std::move(contrast);
    return object;
}

std::string dumpJson(const nlohmann::ordered_json& json, int indent) {
    return json.dump(indent, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

std::string reportToText(const ImageReport& report) {
    std::string text = report.file;
    if (!report.ok()) return text + ": error: " + report.error + "\n";
    text +=
        ": " + std::to_string(report.width) + " x " + std::to_string(report.height) + " pixels\n";
    char line[160];
    std::snprintf(line, sizeof line, "  %-34s %-10s %s\n", "colour", "hex",
                  "contrast with background");
    text += line;
    for (size_t i = 0; i < kColorNames.size(); ++i) {
        const std::string ratio =
            i == kBackground ? "-" : formatContrast(contrastWithBackground(report, i));
        std::snprintf(line, sizeof line, "  %-34s %-10s %s\n", std::string(kColorNames[i]).c_str(),
                      hexString(report.colors[i]).c_str(), ratio.c_str());
        text += line;
    }
    auto lightness = [](bool light) { return light ? "light" : "dark"; };
    text += std::string("  valid: ") + (report.isValid ? "yes" : "no") + "; background " +
            lightness(report.isBackgroundLight) + ", primary text " +
            lightness(report.isTextPrimaryLight) + ", secondary text " +
            lightness(report.isTextSecondaryLight) + "\n";
    return text;
}

} // namespace zvui
