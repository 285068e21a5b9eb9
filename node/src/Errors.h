#pragma once

#include <ZVUIService/Report.h>

#include <napi.h>

namespace zvuinode {

// The stable code of a failed report: ERR_ZVUI_CANNOT_READ, ERR_ZVUI_UNKNOWN_FORMAT,
// ERR_ZVUI_CORRUPT or ERR_ZVUI_TOO_LARGE for the decoder's refusals, ERR_ZVUI_OUT_OF_MEMORY for
// memory running out, ERR_ZVUI_ANALYSIS_FAILED for another failure after decoding.
const char* errorCode(const zvui::ImageReport& report);

// The Error for a failed report: message "FILE: REASON", with the properties code, file and
// reason.
Napi::Error failureError(Napi::Env env, const zvui::ImageReport& report);

} // namespace zvuinode
