/*
 * Looks up translations in named tables, falling back to the caller's value and then to the key.
 */
#include <ZVUIUtil/Platform/NSBundle.h>

namespace {

// Null and empty names share one table, so strings added under either are found under both.
std::string tableName(const std::optional<std::string>& table) {
    return table && !table->empty() ? *table : std::string("Localizable");
}

} // namespace

std::shared_ptr<NSBundle> NSBundle::mainBundle() {
    // Created on the first call and shared by all callers.
    static const std::shared_ptr<NSBundle> bundle = std::make_shared<NSBundle>();
    return bundle;
}

std::string NSBundle::localizedStringForKey(const std::string& key,
                                            const std::optional<std::string>& value,
                                            const std::optional<std::string>& table) const {
    // Uses find, so a miss creates no table. A stored translation wins even when it is empty.
    if (auto t = tables_.find(tableName(table)); t != tables_.end())
        if (auto s = t->second.find(key); s != t->second.end()) return s->second;
    if (value && !value->empty()) return *value;
    return key;
}

void NSBundle::addLocalizedStrings(const std::map<std::string, std::string>& strings,
                                   const std::optional<std::string>& table) {
    auto& entries = tables_[tableName(table)];
    for (const auto& [key, translation] : strings)
        entries[key] = translation;
}
