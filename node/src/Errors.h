#pragma once

#include <ZVUIService/Report.h>

#include <napi.h>

namespace zvuinode {

// The Error for a failed report: message "FILE: REASON", with the properties code, file and
// reason (zvui::errorCode).
Napi::Error failureError(Napi::Env env, const zvui::ImageReport& report);

} // namespace zvuinode
