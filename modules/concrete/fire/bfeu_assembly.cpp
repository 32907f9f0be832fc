// Module BFEU's assembly: assemb, the prescribed displacements exdimp, the
// convergence test testmeca and the element result pass contrend (storage
// and block layout: bfeu_assembly.hpp).
#include "modules/concrete/fire/bfeu_assembly.hpp"

#include "fe/family_dispatch.hpp"
#include "fe/localisation.hpp"
#include "fe/skyline_assembly.hpp"
#include "fe/workfiles.hpp"
#include "kernel/fortio/format.hpp"
#include "kernel/fortio/units.hpp"
#include "model/cond.hpp"
#include "records/kernel.hpp"
#include "records/model.hpp"
#include "records/model_arrays.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

namespace voran {

namespace {

// Writes v(first) to v(first + n - 1) to the listing, ten values a line; the reserve is kept from
// going negative, and with n at 0 or below no value is collected.
void print_values(FView<double> v, int64_t first, int64_t n) {
    FItems items;
    items.reserve(static_cast<std::size_t>(n > 0 ? n : 0));
    for (int64_t i = first; i < first + n; ++i) items.emplace_back(v(i));
    fwrite_items(esexe.listing_unit, "(5X,10E12.5)", items);
}

// First records of the upper and lower parts of block i.
int32_t upper_record(int32_t i, int32_t nrec) { return 1 + 2 * nrec * (i - 1); }
// Each block owns 2 * nrec consecutive records, upper part first. With nrec = 3, block 1 has its
// upper part at record 1 and its lower part at 4, block 2 at 7 and 10. assemb and exdimp must both
// go through these two functions to find the same data.
int32_t lower_record(int32_t i, int32_t nrec) { return 1 + 2 * nrec * (i - 1) + nrec; }

// The element's coordinates, frames, equation numbers, nodal values (the
// displacements, then the temperatures) and integration data, then its
// family routine with icod.
struct ElementArrays {
    // Views on arrays owned by the caller. contrend leaves vke and vfe empty, so they may be
    // touched only when compute_element runs with lcone 0.
    FView<int32_t> kloce;
    FView<double> vcore, vke, vfe, vdle, vint, vcone, vnoli;
};

// Shared by assemb (lcone 0) and contrend (lcone above 0). ndle and lke are outputs: the element's
// number of degrees of freedom and the count of matrix values cleared, which stays 0 in the result
// pass.
void compute_element(int32_t e, FArray<double> &vcorg, FArray<int32_t> &knte, FArray<int32_t> &kpnte,
                     FArray<std::string> &ktype, FArray<int32_t> &kpgre, FArray<int32_t> &kprop,
                     FArray<double> &vprop, FArray<int32_t> &kdlnc, FArray<int32_t> &krepn, FArray<double> &vrepv,
                     FArray<int32_t> &kneq, FView<int32_t> kinte, FView<double> vum, FView<double> vimposed,
                     FView<double> vther, const Fint &fint_record, const ElementArrays &a, int32_t icod,
                     ElementRoutine routine, int32_t &ndle, int64_t &lke, int64_t lcone) {
    // lcone 0: the assembly pass (matrix and vector); above 0: the result
    // pass, lcone values of the result vector.
    assmie.element = e;
    const int32_t g = kpgre(e);
    const std::string &type = ktype(e);
    int32_t nnel = 0, prescribed = 0, npi = 0;
    cacore(knte, kpnte, e, vcorg, a.vcore, codl.ndim, nnel);
    cacrep(knte, kpnte, e, krepn, vrepv, cond.nrep, codl.ndim, crep.nrepe, crep.positions.view(),
           crep.angles.view());
    // Must come before the two dlelem calls, which gather nodal values through kloce over the ndle
    // entries set here.
    caloce(knte, kpnte, e, kdlnc, kneq, a.kloce, prescribed, type, codl.ndln, nnel, ndle);
    levint(knte, kpnte, ktype, kpgre, e, kprop, kinte, fint_record.unit, a.vint, pint.lpint, npi, routine);
    dlelem(a.kloce, vum, vimposed, a.vdle, ndle);
    // vdle holds two halves of ndle values each, hence its allocation at twice the largest ndle.
    // With ndle = 8, displacements fill 1 to 8 and temperatures 9 to 16.
    dlelem(a.kloce, vther, vimposed, a.vdle.at(int64_t{ndle} + 1), ndle);
    // The assembly clears the element matrix and vector, the result pass
    // the result vector: a family that does not answer icod gives zeros.
    lke = 0;
    if (lcone == 0) {
        // Full square matrix when non-symmetric, one triangle otherwise: ndle = 8 gives 64 or 36
        // values.
        lke = asse.nsym == 1 ? int64_t{ndle} * ndle : int64_t{ndle} * (ndle + 1) / 2;
        for (int64_t i = 1; i <= lke; ++i) a.vke(i) = 0.0;
        for (int32_t i = 1; i <= ndle; ++i) a.vfe(i) = 0.0;
    }
    for (int64_t i = 1; i <= lcone; ++i) a.vcone(i) = 0.0;
    ElementCall c;
    // Property tables are stored group after group, NCG integers each: with NCG = 10, group 3
    // starts at word 21.
    c.kprop = kprop.at(int64_t(g - 1) * elem.ncg + 1);
    c.nodes = knte.at(kpnte(e));
    // The reals have their own stride: the first ncm values of a group go to vprel and the nprel
    // values behind them to vpree.
    const int64_t real_props = int64_t(g - 1) * (elem.ncm + elem.nprel);
    c.vprel = vprop.at(real_props + 1);
    c.vpree = vprop.at(real_props + elem.ncm + 1);
    c.vcore = a.vcore;
    c.kloce = a.kloce;
    c.vdle = a.vdle;
    c.vke = a.vke;
    c.vfe = a.vfe;
    c.vint = a.vint;
    // The result vector reaches the family routine through vpts; contrend reads it back from vcone
    // after the call.
    c.vpts = a.vcone;
    c.vlong = a.vnoli;
    call_element(c, routine, e, nnel, ndle, type, npi, icod);
}

// An inactive group (its activity word, integer NCG - 1, is 0) takes no
// part in the assembly or the results, as in the other modules.
bool inactive(int32_t e, const FArray<int32_t> &kpgre, const FArray<int32_t> &kprop) {
    // With NCG = 10, group 2 is tested at word 10 + 10 - 1 = 19, the ninth integer of its own ten.
    return kprop(int64_t(kpgre(e) - 1) * elem.ncg + elem.ncg - 1) == 0;
}

} // namespace

// Builds the matrix pair of blocks by pair of blocks, going over the elements again for each pair.
// An element whose equations reach several pairs is computed again in each, but its vector must be
// added only once. The diagonal vkgd and the vector vfgg cover all equations and stay in memory;
// only the triangles go to the work file.
void assemb(FArray<double> &vcorg, FArray<int32_t> &knte, FArray<int32_t> &kpnte, FArray<std::string> &ktype,
            FArray<int32_t> &kpgre, FArray<int32_t> &kprop, FArray<double> &vprop, FArray<int32_t> &kdlnc,
            FArray<int32_t> &krepn, FArray<double> &vrepv, FArray<int32_t> &kneq, FView<int64_t> kld,
            FArray<int32_t> &knemm, FView<int32_t> kinte, FView<int32_t> keb, FView<double> vum,
            FView<double> vimposed, FView<double> vther, const Fint &fint_record, int32_t unit, int32_t nbloc,
            int32_t lbloc, int32_t nrec, FView<int32_t> kloce, FView<double> vcore, FView<double> vke,
            FView<double> vfe, FView<double> vdle, FView<double> vint, FView<double> vcone, FView<double> vnoli,
            FView<double> vkgd, FView<double> vkgs, FView<double> vkgi, FView<double> vfgg, FView<int32_t> ktrav,
            int32_t icod, ElementRoutine routine) {
    const int32_t neq = reso.neq, nelt = elem.nelt;
    const bool full = asse.nsym == 1;
    // ktrav serves here as a "vector already added" mark per element. exdimp reuses the same kind
    // of work array for equation numbers, so the marks have to be reset on entry.
    for (int32_t e = 1; e <= nelt; ++e) ktrav(e) = 0;
    for (int32_t i = 1; i <= neq; ++i) vkgd(i) = 0.0;
    for (int32_t i = 1; i <= neq; ++i) vfgg(i) = 0.0;
    const ElementArrays arrays{kloce, vcore, vke, vfe, vdle, vint, vcone, vnoli};
    // Two blocks are held side by side when the matrix is split, the second starting at lbloc + 1;
    // blbfeu allocates vkgs and vkgi by the same rule.
    const int64_t buffer = nbloc == 1 ? lbloc : 2 * int64_t{lbloc};
    // Two blocks a pass: q and, when it exists, q + 1.
    for (int32_t q = 1; q <= nbloc; q += 2) {
        for (int64_t i = 1; i <= buffer; ++i) vkgs(i) = 0.0;
        if (full)
            for (int64_t i = 1; i <= buffer; ++i) vkgi(i) = 0.0;
        const bool second = q + 1 <= nbloc;
        // keb gives the first equation of each block, and keb(nbloc + 1) is one past the last
        // equation.
        const int32_t lo1 = keb(q), hi1 = keb(q + 1) - 1;
        // When nbloc is odd the last pass has one block: with nbloc = 3 the passes take blocks 1
        // and 2, then 3 alone. The second range then repeats the first, so the overlap test below
        // still holds.
        const int32_t lo2 = second ? keb(q + 1) : lo1, hi2 = second ? keb(q + 2) - 1 : hi1;
        for (int32_t e = 1; e <= nelt; ++e) {
            const int32_t elo = knemm(2 * e - 1), ehi = knemm(2 * e);
            // Keeps an element when its equation range elo to ehi meets lo1 to hi2. A range 5 to
            // 12 is kept both by a pass over 1 to 10 and by one over 11 to 20. When cond.nclnz is
            // not 0, the first pass computes all active elements, whatever their range.
            if (!((hi2 >= elo && ehi >= lo1) || (q == 1 && cond.nclnz != 0))) continue;
            if (inactive(e, kpgre, kprop)) continue;
            int32_t ndle = 0;
            int64_t lke = 0;
            compute_element(e, vcorg, knte, kpnte, ktype, kpgre, kprop, vprop, kdlnc, krepn, vrepv, kneq, kinte, vum,
                            vimposed, vther, fint_record, arrays, icod, routine, ndle, lke, 0);
            if (esdbg.mdbg > 12) {
                fwrite(esexe.listing_unit, "(//,10X,'MATRICE ELEMENTAIRE, ELEMENT:',I5,'  ICOD=',I5,/)", e, icod);
                print_values(vke, 1, lke);
            }
            // The element's vector once, in the first pass that computes it.
            if (ktrav(e) == 0) {
                // Entries of kloce at 0 or below have no equation and are left out of the vector.
                for (int32_t j = 1; j <= ndle; ++j)
                    if (kloce(j) > 0) vfgg(kloce(j)) += vfe(j);
                ktrav(e) = 1;
            }
            // Adds the element matrix to one block of the pass; offset is that block's start in
            // the buffers, 0 or lbloc. The lower triangle is fed only in the non-symmetric case.
            const auto add = [&](int32_t lo, int32_t hi, int64_t offset) {
                if (full)
                    ask1(ndle, lo, hi, kloce, kld, vke, vkgs.at(offset + 1), vkgd, vkgi.at(offset + 1));
                else
                    ask0(ndle, lo, hi, kloce, kld, vke, vkgs.at(offset + 1), vkgd);
            };
            // Each block is tested on its own, since an element kept for the pair may meet only
            // one of them, or neither when it was kept for nclnz.
            if (hi1 >= elo && ehi >= lo1) add(lo1, hi1, 0);
            if (second && hi2 >= elo && ehi >= lo2) add(lo2, hi2, lbloc);
        }
        // The buffers are cleared at the next pass, so the blocks must be written before it. A
        // single block stays in vkgs and vkgi and is not written.
        if (nbloc > 1) {
            ecrit(unit, upper_record(q, nrec), vkgs, lbloc);
            if (full) ecrit(unit, lower_record(q, nrec), vkgi, lbloc);
            if (second) {
                ecrit(unit, upper_record(q + 1, nrec), vkgs.at(int64_t{lbloc} + 1), lbloc);
                if (full) ecrit(unit, lower_record(q + 1, nrec), vkgi.at(int64_t{lbloc} + 1), lbloc);
            }
        }
        if (esdbg.mdbg > 11) {
            for (int32_t k = 0; k < (second ? 2 : 1); ++k) {
                fwrite(esexe.listing_unit, "(//,10X,'BLOC DU TRIANGLE SUPERIEUR DE KG N0:',I5,/)", q + k);
                print_values(vkgs, 1 + int64_t{k} * lbloc, lbloc);
                if (full) {
                    fwrite(esexe.listing_unit, "(//,10X,'BLOC DU TRIANGLE INFERIEUR DE KG N0:',I5,/)", q + k);
                    print_values(vkgi, 1 + int64_t{k} * lbloc, lbloc);
                }
            }
        }
    }
    if (esdbg.mdbg > 10) {
        fwrite(esexe.listing_unit, "(//,10X,'DIAGONALE DE KG',/)");
        print_values(vkgd, 1, neq);
    }
}

// Moves the columns of the prescribed equations to the right-hand side and sets their diagonal to
// -1, keeping their rows. Equation e then reads "row e times the free unknowns, minus x(e), equals
// the reduced load", so solving gives the reaction at e in place of a displacement. For rows (4,
// 1) and (2, 3) with u(2) = 0.5, vfg(1) loses 0.5, vfg(2) loses 1.5, and the second row becomes 2
// x(1) - x(2). Both triangles are used, so the matrix must have been assembled with nsym at 1.
void exdimp(FView<double> vkgs, FView<double> vkgi, FView<double> vkgd, FView<int64_t> kld, FView<double> vfg,
            FView<int32_t> ktrav, FView<double> vdimp, FView<int32_t> keb, int32_t unit, int32_t nbloc, int32_t lbloc,
            int32_t nrec, double factor) {
    const int32_t neq = reso.neq;
    // The prescribed equations of the set being applied: their value, by
    // equation (marks cleared after each set).
    std::vector<char> marked(static_cast<std::size_t>(neq) + 1, 0);
    std::vector<double> value(static_cast<std::size_t>(neq) + 1, 0.0);
    ConditionSet set;
    for (int32_t i = 1; i <= nbloc; ++i) {
        if (nbloc > 1) {
            lectur(unit, upper_record(i, nrec), vkgs, lbloc);
            lectur(unit, lower_record(i, nrec), vkgi, lbloc);
        }
        const int32_t first = keb(i), last = keb(i + 1) - 1;
        // Turns positions in the whole skyline into positions in the block: if kld(first) is 101,
        // o is 100 and entry 101 is read at 1.
        const int64_t o = kld(first) - 1;
        // Every block needs all the sets, so the conditions file is read from its start for each
        // block.
        io_rewind(fcond.unit);
        for (int32_t s = 1; s <= condt.nset; ++s) {
            // The set with its frame records, whatever its NREP.
            if (!read_condition_set(set) || set.nclt > ktrav.size() || set.nclt > vdimp.size())
                conditions_file_unreadable();
            // The shared cond record keeps the counts of the last set read, and assemb tests
            // cond.nclnz.
            cond.nclt = set.nclt;
            cond.nclnz = set.nclnz;
            // cond word 4 stays the model's frame count: the set's own
            // frame records are passed over by the reader.
            for (int32_t j = 1; j <= set.nclt; ++j) {
                const int32_t eq = set.dofs[static_cast<std::size_t>(j - 1)];
                // Checked before the number is used as an index into kld, vkgd, vfg and the marks.
                if (eq < 1 || eq > neq) conditions_file_unreadable();
                ktrav(j) = eq;
                vdimp(j) = set.values[static_cast<std::size_t>(j - 1)];
            }
            // Column e of the upper triangle and the diagonal.
            for (int32_t j = 1; j <= set.nclt; ++j) {
                const int32_t e = ktrav(j);
                // The upper triangle is stored by columns, so column e is handled only in the
                // block that holds equation e. This also makes the diagonal change happen once
                // over the block loop.
                if (e < first || e > last) continue;
                const double u = vdimp(j) * factor;
                const int64_t height = kld(e + 1) - kld(e);
                // Column e holds rows e - height to e - 1, the last just before kld(e + 1). With
                // kld(5) = 11 and kld(6) = 14, rows 2, 3 and 4 stand at 11, 12 and 13. A height of
                // 0 skips the loop.
                for (int32_t r = e - int32_t(height); r <= e - 1; ++r) {
                    double &k = vkgs(kld(e + 1) - (e - r) - o);
                    vfg(r) -= k * u;
                    k = 0.0;
                }
                // The diagonal term has to be moved to the load before it is overwritten, as its
                // value is lost afterwards.
                vfg(e) -= vkgd(e) * u;
                vkgd(e) = -1.0;
            }
            // Column e of the lower triangle: the rows of the block whose
            // profile reaches e, read along each row's profile.
            bool any = false;
            for (int32_t j = 1; j <= set.nclt; ++j) {
                const int32_t e = ktrav(j);
                // Only rows after e have e in their lower profile, so e at or past the last row
                // has nothing here. An e before the first equation of the block does count,
                // because rows of this block may reach back to it.
                if (e >= last || marked[static_cast<std::size_t>(e)] != 0) continue;
                marked[static_cast<std::size_t>(e)] = 1;
                value[static_cast<std::size_t>(e)] = vdimp(j) * factor;
                any = true;
            }
            if (any) {
                // The lower triangle is stored by rows, so a column cannot be walked directly;
                // each row's profile is scanned for marked equations instead.
                for (int32_t row = first; row <= last; ++row) {
                    const int64_t height = kld(row + 1) - kld(row);
                    for (int32_t e = row - int32_t(height); e <= row - 1; ++e) {
                        if (marked[static_cast<std::size_t>(e)] == 0) continue;
                        double &k = vkgi(kld(row + 1) - (row - e) - o);
                        vfg(row) -= k * value[static_cast<std::size_t>(e)];
                        k = 0.0;
                    }
                }
                // Without this the next set would treat the present equations as its own, with old
                // values.
                for (int32_t j = 1; j <= set.nclt; ++j) marked[static_cast<std::size_t>(ktrav(j))] = 0;
            }
        }
        // The changed triangles replace the assembled ones in the same records, ready for the next
        // block to be read into the buffers.
        if (nbloc > 1) {
            ecrit(unit, upper_record(i, nrec), vkgs, lbloc);
            ecrit(unit, lower_record(i, nrec), vkgi, lbloc);
        }
    }
}

// Measures the product of vdu and vres against a reference value. flag is 1 when the test is not
// met; ratio is only reported and does not decide flag.
void testmeca(FView<double> vdu, FView<double> vres, double reference, double &ratio, double tol, int32_t &flag,
              const Bfgs &bfgs_record) {
    flag = 0;
    // The first iteration is never accepted, whatever the residual.
    if (bfgs_record.iter == 1) {
        flag = 1;
        ratio = 0.0;
        return;
    }
    double x = 0.0;
    for (int32_t j = 1; j <= codl.ndlt; ++j) x += vdu(j) * vres(j);
    // Kept when the reference is practically zero, to avoid dividing by it.
    ratio = 1e10;
    if (std::fabs(reference) > double(1e-30f)) ratio = std::fabs(x) / std::fabs(reference);
    // Both limits must be exceeded. With tol = 0.001 and a reference of 200 the limit is 0.2, so a
    // product of 0.5 sets flag and 0.1 does not. With a zero reference only the absolute limit of
    // 1e-12 is left.
    if (std::fabs(x) > std::fabs(tol * reference) && std::fabs(x) > 1e-12) flag = 1;
}

// Runs the family routine once per active element and stores its result vector in the element's
// own slot of vcoel.
void contrend(FArray<double> &vcorg, FArray<int32_t> &knte, FArray<int32_t> &kpnte, FArray<std::string> &ktype,
              FArray<int32_t> &kpgre, FArray<int32_t> &kprop, FArray<double> &vprop, FArray<int32_t> &kdlnc,
              FView<double> vimposed, FArray<int32_t> &krepn, FArray<double> &vrepv, FArray<int32_t> &kneq,
              FView<int32_t> kinte, FView<double> vum, FView<double> vther, const Fint &fint_record,
              FView<int32_t> kloce, FView<double> vcore, FView<double> vdle, FView<double> vint, FView<double> vnoli,
              FView<double> vcone, FView<double> vcoel, int32_t icod, ElementRoutine routine) {
    // Element e fills (e - 1) * n + 1 to e * n: with nsig = 6, n is 12 and element 3 takes 25 to
    // 36.
    const int64_t n = 2 * int64_t{cont.nsig};
    // No element matrix or vector in the result pass.
    const ElementArrays arrays{kloce, vcore, FView<double>(), FView<double>(), vdle, vint, vcone, vnoli};
    for (int32_t e = 1; e <= elem.nelt; ++e) {
        if (inactive(e, kpgre, kprop)) {
            // An inactive group still has its slots, so they are zeroed rather than left with
            // values of an earlier pass.
            for (int64_t i = 1; i <= n; ++i) vcoel((e - 1) * n + i) = 0.0;
            continue;
        }
        int32_t ndle = 0;
        int64_t lke = 0;
        // Passing n as lcone selects the result pass, which keeps compute_element from clearing
        // the empty vke and vfe views.
        compute_element(e, vcorg, knte, kpnte, ktype, kpgre, kprop, vprop, kdlnc, krepn, vrepv, kneq, kinte, vum,
                        vimposed, vther, fint_record, arrays, icod, routine, ndle, lke, n);
        for (int64_t i = 1; i <= n; ++i) vcoel((e - 1) * n + i) = vcone(i);
    }
}

} // namespace voran
