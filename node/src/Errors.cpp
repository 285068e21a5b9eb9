/*
 * Builds the JavaScript error for a failed report, with its parts as separate properties so that
 * callers need not take the message apart.
 */
#include "Errors.h"

#include <ZVUIService/Source.h>

namespace zvuinode {

Napi::Error failureError(Napi::Env env, const zvui::ImageReport& report) {
    Napi::Error error = Napi::Error::New(env, report.file + ": " + report.error);
    error.Set("code", Napi::String::New(env, zvui::errorCode(report.status)));
    error.Set("file", Napi::String::New(env, report.file));
    error.Set("reason", Napi::String::New(env, report.error));
    return error;
}

} // namespace zvuinode
