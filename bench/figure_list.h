// The ten figures by name, for the benchmarks that draw each of them.
#pragma once

#include <array>
#include <string_view>

#include "figures/figures.h"

namespace qv::bench {

struct NamedFigure {
    std::string_view name;
    void (*draw)();
};

inline constexpr std::array<NamedFigure, 10> kFigures{{
    {"Line1", DrawLine1},
    {"Line2", DrawLine2},
    {"Line3", DrawLine3},
    {"Line4", DrawLine4},
    {"Line5", DrawLine5},
    {"Rose", DrawRose},
    {"Dough1", DrawDough1},
    {"Dough2", DrawDough2},
    {"Mirror", DrawMirror},
    {"Flowers", DrawFlowers},
}};

}  // namespace qv::bench
