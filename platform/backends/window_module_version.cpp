// The module's half of the check that the program and its window module belong together.
#include "platform/backends/window_module.h"

extern "C" [[gnu::visibility("default")]] const char quovendral_window_version[] =
    QUOVENDRAL_WINDOW_VERSION;
