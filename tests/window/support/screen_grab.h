// Test support: what a window shows, read back from the X server itself, so that looking never
// wakes the program the way a screenshot command or any input would.
#pragma once

#include <string>

#include "window/support/display.h"

namespace wtest {

// The window's pixels as the X server holds them; 0 x 0 when they cannot be read.
Pixels grabWindow(const std::string& display, const std::string& windowId);

}  // namespace wtest
