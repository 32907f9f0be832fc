// The solution at the interior points of the integral-equation method: each
// boundary element contributes its integral of the kernels times its primal
// and secondary values (solint), stored as prescribed values of the
// interior point's node; the checks of the interior points against the
// numbering (check_interior_points).
#include "boundary/equa_assembly.hpp"
#include "boundary/equa_element.hpp"

#include "fe/localisation.hpp"
#include "fe/shapes/integration.hpp"
#include "kernel/fortio/format.hpp"
#include "kernel/messages.hpp"
#include "records/boundary.hpp"
#include "records/fe.hpp"
#include "records/kernel.hpp"
#include "records/model.hpp"
#include "records/model_arrays.hpp"

#include <string>
#include <vector>

namespace voran {

using namespace equa_element;

namespace {

// For each node, whether a boundary element holds it.
std::vector<char> nodes_on_boundary() {
    // Indexed by the node number itself, from 1 to NNT, so entry 0 is spare and the size is one
    // more than NNT.
    std::vector<char> on(static_cast<std::size_t>(codl.nnt) + 1, 0);
    for (int32_t e = 1; e <= elem.nelt; ++e) {
        if (!boundary_type(model::ktype(e))) continue;
        for (int32_t s = model::kpnte(e); s < model::kpnte(e + 1); ++s) {
            const int32_t n = model::knte(s);
            // Numbers outside 1..NNT are passed over, which keeps the write inside the vector.
            if (n >= 1 && n <= codl.nnt) on[static_cast<std::size_t>(n)] = 1;
        }
    }
    return on;
}

// The first node of kernel point m when m is an interior point, else 0: no
// degree of freedom of it has an equation, and no boundary element holds
// its first node.
int32_t interior_node(int32_t m, const std::vector<char> &on_boundary) {
    // kdlyc(m) is the place before the first degree of freedom of m: with kdlyc(m) = 4 and kdlyc(m
    // + 1) = 6 they are 5 and 6. The node pointer kpnty below is the place of the first node
    // itself, without the + 1.
    for (int32_t d = equa_m::kdlyc(m) + 1; d <= equa_m::kdlyc(m + 1); ++d)
        if (equa_m::kyeq(d) > 0) return 0;
    // A kernel point without nodes leaves here, before knty is read at a place that belongs to the
    // next point.
    if (equa_m::kpnty(m + 1) <= equa_m::kpnty(m)) return 0;
    const int32_t nf = equa_m::knty(equa_m::kpnty(m));
    if (nf < 1 || nf > codl.nnt || on_boundary[static_cast<std::size_t>(nf)] != 0) return 0;
    return nf;
}

// Declared as not returning, so ervali must end the run; the callers go on as if the condition had
// been settled.
[[noreturn]] void refuse(const char *routine, const std::string &line, std::string_view parameter, int32_t value) {
    fwrite(esexe.listing_unit, "(//,5X,A)", line);
    ervali(routine, parameter, value);
}

} // namespace

// Walks the kernel points as solint does and counts the places it will give out, from NCLT
// upwards. solint also passes over the points that calocy flags, so the count here is an upper
// bound of its p. A change in how either one counts must be made in both.
void check_interior_points(const char *routine) {
    const std::vector<char> on = nodes_on_boundary();
    // 64 bits, so that the sum cannot overflow before it is compared with NDLT.
    int64_t p = cond.nclt;
    for (int32_t m = 1; m <= noya.nyt; ++m) {
        const int32_t nf = interior_node(m, on);
        if (nf == 0) continue;
        const std::string point = "Point interieur (noyau " + std::to_string(m) + ", noeud " + std::to_string(nf) + ")";
        const int32_t count = model::kdlnc(nf + 1) - model::kdlnc(nf);
        // solint overwrites kneq with its own negative place. A degree of freedom that is already
        // negative would lose the place of its prescribed value.
        for (int32_t d = model::kdlnc(nf) + 1; d <= model::kdlnc(nf + 1); ++d)
            if (model::kneq(d) < 0) refuse(routine, point + " : degre de liberte impose au noeud", "NOEUD", nf);
        // solint pairs the k-th degree of freedom of the node with row k of the kernel, so the two
        // counts have to agree.
        const int32_t nr = equa_m::kdlyc(m + 1) - equa_m::kdlyc(m);
        if (count != nr)
            refuse(routine,
                   point + " : " + std::to_string(count) + " degres de liberte au noeud, " + std::to_string(nr) +
                       " au noyau",
                   "NOEUD", nf);
        // With NCLT = 10, two points of 2 degrees of freedom take places 11 to 14, and NDLT must
        // be at least 14.
        p += count;
        if (p > codl.ndlt)
            refuse(routine, point + " : places des valeurs au-dela de NDLT", "NDLT", codl.ndlt);
    }
}

// Here the values read and the results are the same array; the results go to the places after
// NCLT.
void solint(EquaWork &w, FView<double> solution) { solint(w, solution, model::vdimp.view(), model::vdimp.view()); }

void solint(EquaWork &w, FView<double> solution, FView<double> known, FView<double> target) {
    // ICOD is changed around vecnor below, so the caller's value is kept to be put back.
    const int32_t nyt = noya.nyt, nelt = elem.nelt, icod = rgdt.icod;
    const FView<int32_t> rows = w.kloce.at(kernel_rows_place());
    const std::vector<char> on = nodes_on_boundary();
    typea.name = std::string(8, ' ');
    gather_frames();
    int32_t p = cond.nclt;
    int32_t previous_group = 0;
    for (int32_t m = 1; m <= nyt; ++m) {
        const int32_t g = equa_m::kpgry(m);
        // The normals are redone when the group differs from that of the previous point, so points
        // numbered group by group cost one call per group. The test on m = 1 forces the first call
        // whatever the group number.
        if (m == 1 || g != previous_group) {
            rgdt.icod = 3;
            vecnor(w, g);
            rgdt.icod = icod;
        }
        previous_group = g;
        kernel_point_geometry(m, w);
        int32_t flag = 0;
        calocy(m, rows, flag);
        if (flag != 0) continue;
        // The test reads kyeq and the boundary nodes, not kneq, so the renumbering below does not
        // change which points are interior.
        const int32_t nf = interior_node(m, on);
        if (nf == 0) continue;
        const int32_t d0 = model::kdlnc(nf), d1 = model::kdlnc(nf + 1);
        for (int32_t d = d0 + 1; d <= d1; ++d) {
            ++p;
            // A negative number -p means a prescribed value at place p: with NCLT = 10, the first
            // interior node with 2 degrees of freedom gets -11 and -12. The place is cleared
            // because the elements add into it. p restarts at NCLT on each call, so a repeated
            // call over the same points gives the same places.
            model::kneq(d) = -p;
            target(p) = 0.0;
        }
        const int32_t nr = rgny.ndly;
        for (int32_t e = 1; e <= nelt; ++e) {
            const int32_t ge = model::kpgre(e);
            if (!boundary_type(model::ktype(e)) || !connected(g, ge)) continue;
            int32_t nnel = 0, ndle = 0;
            gather(e, w, nnel, ndle);
            // The element vector has two blocks of NDLE values, each with its locations at the
            // same offset in kloce: for NDLE = 6, entries 1 to 6 and then 7 to 12.
            dlelem(w.kloce.view(), solution, known, w.vdle.view(), ndle);
            dlelem(w.kloce.at(int64_t(ndle) + 1), solution, known, w.vdle.at(int64_t(ndle) + 1), ndle);
            int32_t npi = 0;
            levint(model::knte, model::kpnte, model::ktype, model::kpgre, e, model::kprop, w.kinte.view(), fint.unit,
                   w.vint.view(), pint.lpint, npi);
            give_kernel_data(ge, g);
            // Cleared for each element: the sum over the elements is kept in target, and a
            // leftover here would be counted twice.
            for (int32_t r = 1; r <= nr; ++r) w.vfe(r) = 0.0;
            call(e, w, nnel, ndle, npi, w.kloce.view(), w.vdle.view());
            int32_t k = 0;
            for (int32_t d = d0 + 1; d <= d1; ++d) {
                ++k;
                // The place is recovered from the number set above: kneq = -12 adds into
                // target(12). The bound on k keeps the read within the rows that were cleared.
                if (model::kneq(d) < 0 && k <= nr) target(-model::kneq(d)) += w.vfe(k);
            }
        }
    }
    rgdt.icod = icod;
}

} // namespace voran
