// Reading per-element state vectors page by page.
#include "fe/element_vectors.hpp"

#include "fe/workfiles.hpp"
#include "kernel/messages.hpp"

namespace voran {

namespace {

// The page held in the caller's buffer, shared by every call.
int32_t saved_page = 0;

} // namespace

void lvlong(int32_t ie, int32_t npages, int32_t nval, FView<double> slice, int32_t lbuf, FView<double> buffer,
            int32_t unit) {
    if (ie == 1) {
        if (npages > 1) lectur(unit, 1, buffer, lbuf);
        saved_page = 1;
    }
    const int32_t a = nval > 0 ? lbuf / nval : 0;
    // A slice longer than a page cannot be stored in this scheme.
    if (a < 1) ivlong(lbuf, npages, buffer, unit);
    const int32_t p = static_cast<int32_t>((static_cast<int64_t>(ie) + a - 1) / a);
    const int32_t q = ie - a * (p - 1);
    if (p != saved_page) {
        if (npages > 1) lectur(unit, p, buffer, lbuf);
        saved_page = p;
    }
    const int64_t first = static_cast<int64_t>(q - 1) * nval;
    for (int32_t k = 1; k <= nval; ++k) slice(k) = buffer(first + k);
}

void ivlong(int32_t /*lbuf*/, int32_t /*npages*/, FView<double> /*vplas*/, int32_t /*unit*/) {
    msgerr("IVLONG", 606, 1, 9999);
}

int64_t StateSlices::offset(int32_t e) const {
    const int32_t per_page = lbuf / nval;
    const int32_t page = (e + per_page - 1) / per_page;
    return int64_t(e - (page - 1) * per_page - 1) * nval;
}

void StateSlices::read(int32_t e, FView<double> slice) const {
    const int64_t first = offset(e);
    for (int32_t i = 1; i <= nval; ++i) slice(i) = buffer(first + i);
}

void StateSlices::store(int32_t e, FView<double> slice) const {
    const int64_t first = offset(e);
    for (int32_t i = 1; i <= nval; ++i) buffer(first + i) = slice(i);
}

} // namespace voran
