// Inverse connectivity (a counting sort in two passes), pointer spans,
// running numbers within a family and the diffusion-type test.
#include "fe/mesh_queries.hpp"

#include "fe/family_dispatch.hpp"
#include "kernel/messages.hpp"
#include "records/model.hpp"
#include "records/model_arrays.hpp"

namespace voran {

namespace {

template <class Conn, class Group>
void inverse_connectivity(Conn &knte, Conn &kpnte, FView<int32_t> klist, FView<int32_t> kpoin, Group counted,
                          int32_t nnt, int32_t nelt) {
    for (int64_t k = 1; k <= static_cast<int64_t>(nnt) + 2; ++k) kpoin(k) = 0;
    // A node number beyond NNT has no place in the pointers: it is skipped
    // like an empty slot.
    const auto node_ok = [&](int32_t n) { return n > 0 && n <= nnt; };
    for (int32_t ie = 1; ie <= nelt; ++ie) {
        if (!counted(ie)) continue;
        for (int64_t k = kpnte(ie); k < kpnte(ie + 1); ++k)
            if (node_ok(knte(k))) kpoin(static_cast<int64_t>(knte(k)) + 2) += 1;
    }
    kpoin(1) = 1;
    kpoin(2) = 1;
    for (int64_t k = 3; k <= static_cast<int64_t>(nnt) + 1; ++k) kpoin(k) += kpoin(k - 1);
    for (int32_t ie = 1; ie <= nelt; ++ie) {
        if (!counted(ie)) continue;
        for (int64_t k = kpnte(ie); k < kpnte(ie + 1); ++k) {
            const int32_t n = knte(k);
            if (!node_ok(n)) continue;
            klist(kpoin(static_cast<int64_t>(n) + 1)) = ie;
            kpoin(static_cast<int64_t>(n) + 1) += 1;
        }
    }
}

} // namespace

void iknteg(FArray<int32_t> &knte, FArray<int32_t> &kpnte, FView<int32_t> klist, FView<int32_t> kpoin,
            FArray<int32_t> &kpgre, int32_t nnt, int32_t nelt, int32_t group) {
    inverse_connectivity(
        knte, kpnte, klist, kpoin, [&](int32_t ie) { return group == 0 || kpgre(ie) == group; }, nnt, nelt);
}

void iknteg(FView<int32_t> knte, FView<int32_t> kpnte, FView<int32_t> klist, FView<int32_t> kpoin, int32_t nnt,
            int32_t nelt) {
    inverse_connectivity(knte, kpnte, klist, kpoin, [](int32_t) { return true; }, nnt, nelt);
}

int32_t noemax(FView<int32_t> kpoin, int32_t n) {
    int32_t largest = 0;
    for (int32_t i = 1; i <= n; ++i) {
        const int64_t d = static_cast<int64_t>(kpoin(i + 1)) - kpoin(i);
        if (d > largest) largest = static_cast<int32_t>(d);
    }
    return largest;
}

namespace {

// The element loops ask for the running numbers of their elements in
// increasing order: the count goes on from the last answer instead of
// starting over, so that a loop costs O(NELT), not O(NELT^2).  The answer is
// kept for the model's type names only, with the mesh they belong to: a
// mesh read or installed later in the same storage starts the count again.
int64_t mesh_generation = 0;

struct NumpoMemo {
    int64_t mesh = -1;
    int32_t ifam = 0;
    int32_t ie = 1;
    int32_t number = 1;
};
NumpoMemo numpo_memo;

} // namespace

void new_mesh_in_force() { ++mesh_generation; }

void numpo(int32_t ie, int32_t &number, FArray<std::string> &ktype, int32_t ifam) {
    NumpoMemo &m = numpo_memo;
    const bool model_types = &ktype == &model::ktype;
    int32_t j0 = 1;
    number = 1;
    if (model_types && m.mesh == mesh_generation && m.ifam == ifam && ie >= m.ie) {
        j0 = m.ie;
        number = m.number;
    }
    for (int32_t j = j0; j <= ie - 1; ++j) {
        int32_t f = 0, ierr = 0;
        family(ktype(j), f, ierr);
        if (ierr != 0) errtyp("NUMPO", ktype(j), 1, 1);
        if (f == ifam) ++number;
    }
    if (model_types && ie >= 1) m = NumpoMemo{mesh_generation, ifam, ie, number};
}

void ifdiff(FArray<std::string> &ktype, int32_t &flag) {
    // A diffusion model is one with elements of the diffusion families 21 to
    // 25 (diffusion, exchange, seepage), whatever the letter of their names.
    for (int32_t ie = 1; ie <= elem.nelt; ++ie) {
        int32_t f = 0, ierr = 0;
        family(ktype(ie), f, ierr);
        if (ierr == 0 && f >= 21 && f <= 25) {
            flag = 1;
            return;
        }
    }
}

} // namespace voran
