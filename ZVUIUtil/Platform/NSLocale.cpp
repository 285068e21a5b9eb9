/*
 * Makes locales from an identifier or from the C library's LC_TIME setting.
 */
#include <ZVUIUtil/Platform/NSLocale.h>

#include <clocale>

std::shared_ptr<NSLocale> NSLocale::localeWithLocaleIdentifier(const std::string& identifier) {
    return std::make_shared<NSLocale>(identifier);
}

std::shared_ptr<NSLocale> NSLocale::currentLocale() {
    const char* name = std::setlocale(LC_TIME, nullptr);
    std::string identifier = name ? name : "C";
    // "de_DE.UTF-8@euro" becomes "de_DE"; with neither mark find_first_of gives npos and the whole
    // name stays.
    identifier = identifier.substr(0, identifier.find_first_of(".@"));
    if (identifier.empty() || identifier == "C" || identifier == "POSIX")
        identifier = "en_US_POSIX";
    return localeWithLocaleIdentifier(identifier);
}
