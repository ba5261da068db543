/*
 * Halves, doubles and labels the speed; max is stored as factor 0, so slower() and label() test
 * for it first.
 */
#include "platform/pace/speed.h"

#include <algorithm>
#include <cstdio>

namespace qv {
namespace {

constexpr double kSlowest = 1.0 / 64;
constexpr double kFastest = 64;

std::string number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

}  // namespace

Speed Speed::slower() const {
    if (is_max()) return Speed(kFastest);
    // A factor already under 1/64, such as 0.01, stays unchanged.
    return Speed(std::max(factor_ / 2, std::min(factor_, kSlowest)));
}

Speed Speed::faster() const {
    if (factor_ >= kFastest) return max();
    // At max, doubling 0 gives max again.
    return Speed(std::min(factor_ * 2, kFastest));
}

std::string Speed::label() const {
    if (is_max()) return "max";
    const double inverse = 1 / factor_;  // from 1 to 64 below 1×
    // 0.25 inverts to a whole 4 and reads 1/4×; 0.3 stays 0.3×.
    if (factor_ < 1 && inverse == double(static_cast<long>(inverse))) {
        return "1/" + number(inverse) + "×";
    }
    return number(factor_) + "×";
}

}  // namespace qv
