/*
 * Splits text at newlines and parses each piece as one JSON value, so an empty line between two
 * others throws as well.
 */
#include "JsonLines.h"

namespace zvui::test {

std::vector<nlohmann::json> parseLines(const std::string& text) {
    std::vector<nlohmann::json> objects;
    size_t start = 0;
    while (start < text.size()) {
        const size_t end = text.find('\n', start);
        objects.push_back(nlohmann::json::parse(text.substr(start, end - start)));
        start = end == std::string::npos ? text.size() : end + 1;
    }
    return objects;
}

} // namespace zvui::test
