/*
 * Passes console key reads to the current session.
 */
#include "platform/console/crt.h"

#include "platform/session.h"

namespace qv {

// Keeps no state here; each call looks the session up afresh.
std::uint8_t ReadKey() {
    return Session::current().read_key();
}

}  // namespace qv
