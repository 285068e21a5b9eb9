#pragma once

#include <ZVUIUtil/Platform/CGContext.h>

// The drawing routines without their fast paths: every pixel resampled and composited by the
// general arithmetic. CGContextFillRect and CGContextDrawImage give the same bytes; these stay
// reachable so that tests can hold the fast paths to them.
namespace zvdrawing {

void fillRectGeneral(CGContextRef context, CGRect rect);
void drawImageGeneral(CGContextRef context, CGRect rect, CGImageRef image);

} // namespace zvdrawing
