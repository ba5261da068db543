/*
 * Passes activity reports to the current session, sparing callers the session header.
 */
#include "platform/activity.h"

#include "platform/session.h"

namespace qv {

void ShowActivity(Activity activity, std::string_view figure) {
    Session::current().show_activity(activity, figure);
}

}  // namespace qv
