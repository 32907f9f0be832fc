// Modal and step print helpers.
#include "fe/print_helpers.hpp"

#include "kernel/display.hpp"
#include "kernel/fortio/format.hpp"
#include "records/kernel.hpp"

#include <algorithm>
#include <string>

namespace voran {

void imprkm(int32_t nmode, int32_t nvalp, FView<int32_t> kmode, int32_t before, int32_t after) {
    if (before > 0) afflbl(before);
    // The numbers of the kept modes, in increasing order, over the start of
    // the flags.
    int32_t kept = 0;
    for (int32_t c = 1; c <= nvalp; ++c)
        if (kmode(c) != 0) kmode(++kept) = c;
    afvali("NBRMODCALC", nvalp, 55, 11);
    afvali("NBRMODERET", nmode, 55, 11);
    for (int32_t c = std::max(nmode, 0) + 1; c <= nvalp; ++c) kmode(c) = 0;
    // The array holds NVALP entries: a count NMODE beyond it prints what
    // the array has.
    const int32_t listed = std::min(nmode, nvalp);
    std::string line(128, ' ');
    int32_t last = 0;
    aftiva("NUMMODECOR", 55, 11, line, last);
    FItems first{FItem(line.substr(0, static_cast<std::size_t>(std::max(last, 0))))};
    for (int32_t k = 1; k <= std::min(listed, 10); ++k) first.emplace_back(kmode(k));
    fwrite(esexe.listing_unit, "(A,10I3)", first);
    if (listed > 10) {
        FItems rest;
        for (int32_t k = 11; k <= listed; ++k) rest.emplace_back(kmode(k));
        fwrite(esexe.listing_unit, "(65X,10I3)", rest);
    }
    // Back to flags: entry m of a kept mode m holds m, every other entry
    // something else.
    for (int32_t k = listed; k >= 1; --k) {
        const int32_t m = kmode(k);
        if (m >= 1 && m <= nvalp) kmode(m) = m;
    }
    for (int32_t c = 1; c <= nvalp; ++c) kmode(c) = kmode(c) == c ? 1 : 0;
    if (after > 0) afflbl(after);
}

void imprva(int32_t n, FView<double> values) {
    aftftp("NUMERDUPAS");
    afflbl(1);
    for (int32_t first = 1; first <= n; first += 3) {
        FItems items;
        for (int32_t k = first; k <= std::min(n, first + 2); ++k) {
            items.emplace_back(k - 1);
            items.emplace_back(values(k));
        }
        fwrite(esexe.listing_unit, "(13X,I7,6X,1P,E12.5,10X,I7,6X,E12.5,10X,I7,6X,E12.5)", items);
    }
    afflbl(1);
}

} // namespace voran
