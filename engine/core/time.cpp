/*
 * Reports the seconds elapsed on the steady clock since this object's construction.
 */
#include "engine/core/time.h"

namespace eng {

double SteadyClock::now() const {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - origin_).count();
}

} // namespace eng
