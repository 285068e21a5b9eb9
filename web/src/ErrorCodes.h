#pragma once

#include <ZVUIService/Report.h>

namespace zvuiweb {

// The code of a failed report, the Node.js package's: ERR_ZVUI_CANNOT_READ,
// ERR_ZVUI_UNKNOWN_FORMAT, ERR_ZVUI_CORRUPT or ERR_ZVUI_TOO_LARGE for the decoder's refusals,
// ERR_ZVUI_OUT_OF_MEMORY for memory running out, ERR_ZVUI_ANALYSIS_FAILED for another failure.
const char* errorCode(const zvui::ImageReport& report);

} // namespace zvuiweb
