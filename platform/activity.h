// What the program is doing, in words a display can show or read out: which figure the
// menu has selected, and when a figure starts and finishes drawing. The page says it in
// its live region and title; other displays ignore it. It is not a graphics call and is
// never traced.
#pragma once

#include <string_view>

namespace qv {

enum class Activity {
    Selected,  // the menu waits with `figure` highlighted
    Drawing,   // `figure` starts drawing
    Drawn,     // `figure` has been drawn and the menu waits again
};

// Tells the current session's display, when one is open.
void ShowActivity(Activity activity, std::string_view figure);

}  // namespace qv
