/*
 * Locates the reals of a model 108 group from KPROP; nct108 and coupling_start108 both branch on
 * KPROP(4) and must change together.
 */
#include "laws/concrete/probabilistic_concrete.hpp"

#include <array>

namespace voran {

namespace {
constexpr std::array<int32_t, 10> kNcprob{0, 3, 2, 0, 0, 0, 0, 0, 0, 0};
} // namespace

bool variant108_known(int32_t variant) { return variant >= 1 && variant <= 10; }

int32_t ncprob(int32_t variant) {
    return variant108_known(variant) ? kNcprob[static_cast<std::size_t>(variant - 1)] : 0;
}

int32_t nct108(FView<int32_t> kprop) { return 6 + (kprop(4) == 2 ? 2 : 0) + ncprob(kprop(5)); }

int32_t coupling_start108(FView<int32_t> kprop) { return kprop(4) == 2 ? 9 : 7; }

double coupling108(FView<int32_t> kprop, FView<double> vprop, int32_t i) {
    return vprop(coupling_start108(kprop) + i - 1);
}

// Needs variant 2: with KPROP(4) = 2 it reads VPROP(11), the last of 6 + 2 + 3 reals.
double alp0_108(FView<int32_t> kprop, FView<double> vprop) { return coupling108(kprop, vprop, 3); }

// In model 107 KPROP(5) is a slot number, hence the model test.
bool unaged108(FView<int32_t> kprop) { return kprop(1) == 108 && kprop(5) != 2; }

} // namespace voran
