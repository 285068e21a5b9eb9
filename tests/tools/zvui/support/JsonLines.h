#pragma once

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace zvui::test {

// The JSON values of text with one value a line (the tool's jsonl output); the last line may lack
// its newline. Throws nlohmann::json::parse_error on a line that is not JSON.
std::vector<nlohmann::json> parseLines(const std::string& text);

} // namespace zvui::test
