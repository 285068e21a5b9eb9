#include "Errors.h"

#include <ZVUIService/Source.h>

namespace zvuinode {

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
    case zvui::ReportStatus::analysed:
    case zvui::ReportStatus::failedAfterDecoding:
    case zvui::ReportStatus::unexpectedError:
        break;
    }
    return "ERR_ZVUI_ANALYSIS_FAILED";
}

Napi::Error failureError(Napi::Env env, const zvui::ImageReport& report) {
    Napi::Error error = Napi::Error::New(env, report.file + ": " + report.error);
    error.Set("code", Napi::String::New(env, errorCode(report)));
    error.Set("file", Napi::String::New(env, report.file));
    error.Set("reason", Napi::String::New(env, report.error));
    return error;
}

} // namespace zvuinode
