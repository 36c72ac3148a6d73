// Headless back end: nothing to set up; kept as a unit so the build lists every back end.
#include "platform/backend/headless.h"
