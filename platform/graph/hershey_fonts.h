// The two stroked fonts compiled into the program. Their data is generated at build time
// from the Hershey font files by tools/hershey_to_cpp.py.
#pragma once

#include "platform/graph/stroked_font.h"

namespace qv {

extern const StrokedFont kTriplexFont;  // "TRIP": Hershey Roman Triplex
extern const StrokedFont kScriptFont;   // "SCRI": Hershey Script Complex

}  // namespace qv
