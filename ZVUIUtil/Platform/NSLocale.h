#pragma once

#include <ZVUIUtil/Platform/NSObject.h>
#include <ZVUIUtil/ZVUIUtilExport.h>

#include <memory>
#include <string>

// An immutable locale, known by its identifier ("en_US", "de_DE", "en_US_POSIX").
class ZVUIUTIL_EXPORT NSLocale : public NSObject {
public:
    static std::shared_ptr<NSLocale> localeWithLocaleIdentifier(const std::string& identifier);
    // The C library's present time-formatting locale (LC_TIME), without its codeset or modifier;
    // the "C" and "POSIX" locales are "en_US_POSIX".
    static std::shared_ptr<NSLocale> currentLocale();

    explicit NSLocale(std::string identifier) : identifier_(std::move(identifier)) {}

    const std::string& localeIdentifier() const { return identifier_; }

private:
    std::string identifier_;
};
