/*
 * Maps a report's status to a string literal, which the caller must not free.
 */
#include "ErrorCodes.h"

namespace zvuiweb {

const char* errorCode(const zvui::ImageReport& report) {
    switch (report.status) {
    case zvui::ReportStatus::cannotReadFile:
        return "ERR_ZVUI_CANNOT_READ";
    case zvui::ReportStatus::unknownFormat:
        return "ERR_ZVUI_UNKNOWN_FORMAT";
    case zvui::ReportStatus::corrupt:
        return "ERR_ZVUI_CORRUPT";
    case zvui::ReportStatus::tooLarge:
        return "ERR_ZVUI_TOO_LARGE";
    case zvui::ReportStatus::outOfMemory:
        return "ERR_ZVUI_OUT_OF_MEMORY";
    // These share the general code below. That includes analysed, so a code alone doesn't prove
    // failure; check the report first.
    case zvui::ReportStatus::analysed:
    case zvui::ReportStatus::failedAfterDecoding:
    case zvui::ReportStatus::unexpectedError:
        break;
    }
    return "ERR_ZVUI_ANALYSIS_FAILED";
}

} // namespace zvuiweb
