// Reading per-element state vectors page by page.
#include "fe/element_vectors.hpp"

#include "fe/shapes/integration.hpp"
#include "fe/workfiles.hpp"
#include "kernel/drivers.hpp"
#include "kernel/messages.hpp"

#include <algorithm>

namespace voran {

namespace {

// The page held in the caller's buffer, shared by every call, and that
// buffer: another buffer holds no page until one is read into it.
int32_t saved_page = 0;
const double *saved_buffer = nullptr;

} // namespace

void forget_state_page() {
    saved_page = 0;
    saved_buffer = nullptr;
}

void forget_element_caches() {
    forget_state_page();
    forget_integration_block();
}

void lvlong(int32_t ie, int32_t npages, int32_t nval, FView<double> slice, int32_t lbuf, FView<double> buffer,
            int32_t unit) {
    if (ie == 1) {
        if (npages > 1) lectur(unit, 1, buffer, lbuf);
        saved_page = 1;
        saved_buffer = buffer.data();
    }
    // A slice longer than a page cannot be stored in this scheme.
    if (nval < 1 || lbuf < nval) ivlong(lbuf, npages, buffer, unit);
    const SlicePlace at = slice_place(ie, nval, lbuf);
    if (at.page != saved_page || buffer.data() != saved_buffer) {
        if (npages > 1) lectur(unit, at.page, buffer, lbuf);
        saved_page = at.page;
        saved_buffer = buffer.data();
    }
    for (int32_t k = 1; k <= nval; ++k) slice(k) = buffer(at.offset + k);
}

void ivlong(int32_t /*lbuf*/, int32_t /*npages*/, FView<double> /*vplas*/, int32_t /*unit*/) {
    msgerr("IVLONG", 606, 1, 9999);
}

SlicePlace slice_place(int32_t e, int32_t nval, int32_t lbuf) {
    const int32_t per_page = lbuf / nval;
    const int32_t page = (e + per_page - 1) / per_page;
    return {page, int64_t(e - (page - 1) * per_page - 1) * nval};
}

void StateSlices::read(int32_t e, FView<double> slice) const {
    const int64_t first = slice_place(e, nval, lbuf).offset;
    for (int32_t i = 1; i <= nval; ++i) slice(i) = buffer(first + i);
}

void StateSlices::store(int32_t e, FView<double> slice) const {
    const int64_t first = slice_place(e, nval, lbuf).offset;
    for (int32_t i = 1; i <= nval; ++i) buffer(first + i) = slice(i);
}

void StateSlices::copy_past_state(FView<double> from, FView<double> to) const {
    for (int64_t i = std::min<int64_t>(nval, from.size()) + 1; i <= from.size(); ++i) to(i) = from(i);
}

} // namespace voran
