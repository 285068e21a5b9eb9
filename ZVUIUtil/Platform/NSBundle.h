#pragma once

#include <ZVUIUtil/Platform/NSObject.h>
#include <ZVUIUtil/ZVUIUtilExport.h>

#include <map>
#include <memory>
#include <optional>
#include <string>

// A bundle's localised strings: tables of translations by key. The application loads its
// translations into the main bundle at start. Main thread only.
class ZVUIUTIL_EXPORT NSBundle : public NSObject {
public:
    static std::shared_ptr<NSBundle> mainBundle();

    // The translation of `key` in `table` (null or empty: the default table, "Localizable");
    // without one, `value` when it is neither null nor empty, else the key itself.
    std::string localizedStringForKey(const std::string& key,
                                      const std::optional<std::string>& value,
                                      const std::optional<std::string>& table) const;

    // Adds translations to `table` (null or empty: the default table), replacing those of the
    // same keys.
    void addLocalizedStrings(const std::map<std::string, std::string>& strings,
                             const std::optional<std::string>& table);
    void removeAllLocalizedStrings() { tables_.clear(); }

private:
    std::map<std::string, std::map<std::string, std::string>> tables_;
};
