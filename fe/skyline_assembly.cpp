/*
 * Builds the global matrix in skyline form, with the diagonal in its own array and the
 * off-diagonal terms in blocks of columns, and reads the load cases that form the right-hand
 * sides. assem drives the matrix work: for each pair of blocks it goes through the elements,
 * gathers their data, obtains their matrices directly or from a batch, and adds them through ask0,
 * ask1 or ask2. When there are several blocks, each pair is written to the work file before its
 * buffer is cleared for the next. The load-case readers share two record helpers, which stop the
 * program on a failed or short read. Sizes, options and units come from the global records, which
 * must be filled beforehand.
 */
#include "fe/skyline_assembly.hpp"

#include "fe/dense_products.hpp"
#include "fe/element_batches.hpp"
#include "fe/element_vectors.hpp"
#include "fe/family_dispatch.hpp"
#include "fe/localisation.hpp"
#include "fe/workfiles.hpp"
#include "kernel/fortio/format.hpp"
#include "kernel/fortio/units.hpp"
#include "kernel/stop.hpp"
#include "records/kernel.hpp"
#include "records/model.hpp"
#include "records/modules.hpp"

#include <algorithm>
#include <vector>

namespace voran {

namespace {

// Element term k(i, j) of a packed upper triangle.
double packed(FView<double> vke, int32_t i, int32_t j) {
    // The triangle is stored column by column, so column j starts after j(j - 1)/2 terms. k(2, 3)
    // is term 3 + 2 = 5, and k(3, 2) is directed to the same term.
    return i <= j ? vke(int64_t(j) * (j - 1) / 2 + i) : vke(int64_t(i) * (i - 1) / 2 + j);
}

// Treats qi as the column and qj as the row, and keeps only qj <= qi. The double loop meets each
// coupling in both orders, so this test enters it once. Two local unknowns sharing one equation
// add all their terms to the diagonal.
template <bool kFull>
void add_element(int32_t ndle, int32_t first, int32_t last, FView<int32_t> loce, FView<int64_t> kld, FView<double> vke,
                 FView<double> vkgs, FView<double> vkgd, FView<double> vkgi) {
    // Shifts global skyline positions so that the first term of column `first` becomes term 1 of
    // the block.
    const int64_t o = kld(first) - 1;
    for (int32_t i = 1; i <= ndle; ++i) {
        const int32_t qi = loce(i);
        // Unknowns without a positive equation number have no column, and columns outside
        // first..last belong to another block.
        if (qi <= 0 || qi < first || qi > last) continue;
        for (int32_t j = 1; j <= ndle; ++j) {
            const int32_t qj = loce(j);
            if (qj <= 0 || qj > qi) continue;
            if constexpr (kFull) {
                // The full matrix is stored by columns, so this is row j, column i: the term above
                // the diagonal when qj < qi.
                const double kji = vke(int64_t(i - 1) * ndle + j);
                if (qj == qi) {
                    vkgd(qi) += kji;
                } else {
                    // Column qi ends just before kld(qi + 1), with row qi - 1 last. If kld(5) = 11
                    // and kld(6) = 14, column 5 holds rows 2 to 4: row 4 is at 14 - 1 = 13 and row
                    // 2 at 14 - 3 = 11, before o is taken off. The lower term uses the same
                    // position in vkgi.
                    const int64_t p = kld(qi + 1) - (qi - qj) - o;
                    vkgs(p) += kji;
                    vkgi(p) += vke(int64_t(j - 1) * ndle + i);
                }
            } else {
                const double k = packed(vke, i, j);
                if (qj == qi)
                    vkgd(qi) += k;
                else
                    vkgs(kld(qi + 1) - (qi - qj) - o) += k;
            }
        }
    }
}

// Lists n values starting at index `first`. The guard in reserve matters because a negative n
// converted to size_t would become a huge request.
void print_values(FView<double> v, int64_t first, int64_t n) {
    FItems items;
    items.reserve(static_cast<std::size_t>(n > 0 ? n : 0));
    for (int64_t i = first; i < first + n; ++i) items.emplace_back(v(i));
    fwrite_items(esexe.listing_unit, "(5X,10E12.5)", items);
}

// Never returns, so the readers can go on after their checks as if the data were complete.
[[noreturn]] void load_file_failed(int32_t unit, int status) {
    const std::string where = " unit " + std::to_string(unit) + " (status " + std::to_string(status) + ")";
    stop_at_once({" STOP : erreur de lecture du fichier des chargements," + where,
                  " STOP : load-case file read error," + where});
}

// The NDLT reals and the stress flag of one load case's first record.
int32_t read_vector_and_flag(int32_t unit, FView<double> vector, int32_t ndlt) {
    // The record is fetched whole and decoded as big-endian values. One too short for ndlt reals
    // and the flag is reported as IO_BAD_RECORD. The flag is found by position, so ndlt must agree
    // with the file.
    std::vector<unsigned char> bytes;
    const int status = io_read_record(unit, bytes);
    if (status != IO_OK) load_file_failed(unit, status);
    BigEndianReader in(bytes);
    for (int32_t i = 1; i <= ndlt; ++i)
        if (!in.get_r8(vector(i))) load_file_failed(unit, IO_BAD_RECORD);
    int32_t flag = 0;
    if (!in.get_i4(flag)) load_file_failed(unit, IO_BAD_RECORD);
    return flag;
}

// One load case: NDLT reals and the stress flag in one record, then the
// stress record when the flag is set (read into `stresses`, n values).
int32_t read_case(int32_t unit, FView<double> vector, int32_t ndlt, FView<double> stresses, int64_t n) {
    // `stresses` is written only when the flag is set; calvch2 depends on this to keep the values
    // of an earlier case.
    const int32_t flag = read_vector_and_flag(unit, vector, ndlt);
    if (flag != 0) {
        std::vector<unsigned char> bytes;
        const int status = io_read_record(unit, bytes);
        if (status != IO_OK) load_file_failed(unit, status);
        BigEndianReader s(bytes);
        for (int64_t i = 1; i <= n; ++i)
            if (!s.get_r8(stresses(i))) load_file_failed(unit, IO_BAD_RECORD);
    }
    return flag;
}

} // namespace

void read_load_vector(int32_t unit, FView<double> vector, int32_t ndlt) {
    if (read_vector_and_flag(unit, vector, ndlt) == 0) return;
    // The stress record of the case is passed over.
    std::vector<unsigned char> bytes;
    // The record must still be consumed, or the next call would take these stresses for the loads
    // of the following case.
    const int status = io_read_record(unit, bytes);
    if (status != IO_OK) load_file_failed(unit, status);
}

// The empty view stands for the lower block, which the symmetric instantiation never touches.
void ask0(int32_t ndle, int32_t first, int32_t last, FView<int32_t> loce, FView<int64_t> kld, FView<double> vke,
          FView<double> vkgs, FView<double> vkgd) {
    add_element<false>(ndle, first, last, loce, kld, vke, vkgs, vkgd, FView<double>());
}

// Here vke holds all ndle * ndle terms, not the packed triangle that ask0 expects.
void ask1(int32_t ndle, int32_t first, int32_t last, FView<int32_t> loce, FView<int64_t> kld, FView<double> vke,
          FView<double> vkgs, FView<double> vkgd, FView<double> vkgi) {
    add_element<true>(ndle, first, last, loce, kld, vke, vkgs, vkgd, vkgi);
}

// Only blanks may follow the two letters: "RM      " is accepted and "RM3" is not. A name shorter
// than two characters fails the first comparison.
bool leaching_relation(std::string_view type) {
    return type.substr(0, 2) == "RM" && type.find_first_not_of(' ', 2) == std::string_view::npos;
}

// Once rows are mapped, row and column numbers are independent, so each term is placed by
// comparing the mapped r with c. A term from the element's own diagonal can therefore land off the
// global diagonal, and the add_element shortcut of taking both triangles from one pair does not
// apply.
void ask2(int32_t ndle, int32_t first, int32_t last, FView<int32_t> loce, FView<int64_t> kld, FView<double> vke,
          FView<double> vkgs, FView<double> vkgd, FView<double> vkgi, FView<int32_t> kperm, std::string_view type) {
    const int64_t o = kld(first) - 1;
    const bool mapped = !leaching_relation(type);
    for (int32_t i = 1; i <= ndle; ++i) {
        int32_t r = loce(i);
        if (r <= 0) continue;
        // The map may give zero or a negative number, in which case the next test drops the whole
        // row.
        if (mapped) r = kperm(r);
        if (r <= 0 || r < first || r > last) continue;
        for (int32_t j = 1; j <= ndle; ++j) {
            const int32_t c = loce(j);
            if (c <= 0) continue;
            // Row i, column j of the matrix stored by columns.
            const double k = vke(int64_t(j - 1) * ndle + i);
            // A term above the diagonal goes into column c of vkgs, one below into row r of vkgi.
            // With r = 7 and c = 4 the position is kld(8) - o - 3 in vkgi.
            if (c == r)
                vkgd(r) += k;
            else if (c > r)
                vkgs(kld(c + 1) - o - (c - r)) += k;
            else
                vkgi(kld(r + 1) - o - (r - c)) += k;
        }
    }
}

// Zero entries of loce are dropped, and entries that name the same place accumulate.
void asf(FView<int32_t> loce, FView<double> global, FView<double> vfe, int32_t ndle) {
    for (int32_t i = 1; i <= ndle; ++i) {
        const int32_t q = loce(i);
        if (q > 0)
            global(q) += vfe(i);
        else if (q < 0)
            global(-q) += vfe(i);
    }
}

// Works on two blocks per pass, the second stored lbloc terms after the first in vkgs and vkgi. An
// element whose equations reach into several pairs is computed again in each of those passes, so
// whatever must happen once per element is tied to b == 1.
void assem(FArray<double> &vcorg, FArray<int32_t> &knte, FArray<int32_t> &kpnte, FArray<std::string> &ktype,
           FArray<int32_t> &kpgre, FArray<int32_t> &kprop, FArray<double> &vprop, FArray<int32_t> &kdlnc,
           FView<double> vdimp_forces, FArray<int32_t> &krepn, FArray<double> &vrepv, FArray<int32_t> &kneq,
           FView<int64_t> kld, FArray<int32_t> &knemm, FView<int32_t> kinte, FView<int32_t> keb,
           FView<double> vlong_buffer, int32_t nval, FView<double> velem_table, int32_t m, FView<double> vglobal,
           FView<double> vprescribed, int32_t igather, const Fint &fint_record, int32_t unit, int32_t nbloc,
           int32_t lbloc, int32_t nrec, int32_t mode, FView<int32_t> kloce, FView<double> vcore, FView<double> vke,
           FView<double> vfe, FView<double> vdle, FView<double> vint, FView<double> velem, FView<double> vnoli,
           FView<double> vkgd, FView<double> vkgs, FView<double> vkgi, FView<double> vfg, int32_t icod,
           ElementRoutine routine, const LeachingLoop *leaching, const CoupledLoop *coupled) {
    const bool mapped_rows = leaching != nullptr && leaching->relations;
    const int32_t neq = reso.neq;
    const int32_t nelt = elem.nelt;
    const int32_t ncg = elem.ncg, ncm = elem.ncm, nprel = elem.nprel;
    const bool full = asse.nsym == 1;
    typea.name = std::string(8, ' ');
    // The diagonal and the forces are cleared once, before the passes, because they cover all
    // equations and collect contributions from every pair of blocks.
    if (mode == 0 || mode == 1)
        for (int32_t i = 1; i <= neq; ++i) vkgd(i) = 0.0;
    if (mode == 1 || mode == 2)
        for (int32_t i = 1; i <= neq; ++i) vfg(i) = 0.0;

    // Element matrices side by side: only for the family's own routine, no
    // printed matrices, and neither the leaching nor the coupled loop.
    ElementBatch::ElementData data;
    data.vdle = vdle;
    data.vfe = vfe;
    data.vpts = velem;
    data.vlong = vnoli;
    // Set as soon as one of the optional inputs is in use: gathered unknowns, state values or the
    // per-element table.
    data.state = igather > 0 || nval > 0 || m > 0;
    ElementBatch batch(icod,
                       routine == nullptr && leaching == nullptr && coupled == nullptr && mode != 2 &&
                           esdbg.mdbg <= 12,
                       vke.size(), kloce.size(), vcore.size(), vint.size(), data);
    // Starts one step back so that the first increment gives record 1: with nrec = 4 the records
    // are 1, 5, 9 and so on.
    int32_t rec = 1 - nrec;
    for (int32_t b = 1; b <= nbloc; b += 2) {
        // A single block uses lbloc terms. Otherwise both halves are cleared, even in a last pass
        // that has only one block left.
        const int64_t buffer_terms = nbloc == 1 ? lbloc : 2 * int64_t(lbloc);
        if (mode != 2) {
            for (int64_t i = 1; i <= buffer_terms; ++i) vkgs(i) = 0.0;
            if (asse.nsym != 0)
                for (int64_t i = 1; i <= buffer_terms; ++i) vkgi(i) = 0.0;
        }
        // keb holds the first equation of each block. With keb = 1, 41, 81 the first pass covers
        // equations 1..40 and 41..80.
        const int32_t lo1 = keb(b), hi1 = keb(b + 1) - 1;
        const bool second = b + 1 <= nbloc;
        // Without a second block its range repeats the first, so the element test on lo1..hi2
        // stays valid.
        const int32_t lo2 = second ? keb(b + 1) : lo1;
        const int32_t hi2 = second ? keb(b + 2) - 1 : hi1;
        // What the element records of the matrix it gave (the point states
        // of a joint) goes back with its state.
        const auto store = [&](int32_t e) {
            // Written back in the first pass only, as later passes may compute the same element
            // again.
            if (nval > 0 && b == 1 && lvec.npage == 1)
                evlong(e, nelt, lvec.npage, nval, vnoli, lvec.lbuf, vlong_buffer, fvec.unit);
        };
        // What follows an element's matrix, in element order.
        const auto assemble = [&](int32_t e, int32_t ndle, FView<int32_t> loce, FView<double> ke) {
            const int32_t qmin = knemm(2 * e - 1), qmax = knemm(2 * e);
            // Restricted to the first pass: an element returning for another pair of blocks would
            // otherwise add its prescribed-value forces twice.
            if ((mode == 1 || mode == 2) && cond.nclnz != 0 && b == 1)
                modfg(ndle, asse.nsym, loce, vdimp_forces, ke, vfg);
            if (mode == 2) return;
            // Positions the views on the chosen half of the buffer; the ask routines then count
            // from the first term of that block.
            const auto add = [&](int32_t lo, int32_t hi, int64_t offset) {
                const FView<double> upper = vkgs.at(offset + 1);
                if (!full)
                    ask0(ndle, lo, hi, loce, kld, ke, upper, vkgd);
                else if (mapped_rows)
                    ask2(ndle, lo, hi, loce, kld, ke, upper, vkgd, vkgi.at(offset + 1), leaching->kperm, ktype(e));
                else
                    ask1(ndle, lo, hi, loce, kld, ke, upper, vkgd, vkgi.at(offset + 1));
            };
            // An element can overlap both blocks and is then added twice, but each call keeps only
            // the equations of its own range, so every term, diagonal included, is entered once.
            if (qmin <= hi1 && qmax >= lo1) add(lo1, hi1, 0);
            if (second && qmin <= hi2 && qmax >= lo2) add(lo2, hi2, lbloc);
        };
        // Takes the results of a flush through the same two steps, in the same order, as a
        // directly computed element.
        const auto staged = [&](int32_t e, int32_t ndle, FView<int32_t> loce, FView<double> ke) {
            store(e);
            assemble(e, ndle, loce, ke);
        };

        for (int32_t e = 1; e <= nelt; ++e) {
            const int32_t qmin = knemm(2 * e - 1), qmax = knemm(2 * e);
            // Keeps elements whose equation range meets this pair: one spanning 70..95 takes part
            // in the pass over 1..80 and again in the next. With prescribed values the first pass
            // visits every element, since one with no equation in these blocks can still
            // contribute forces.
            if (!((qmin <= hi2 && qmax >= lo1) || (b == 1 && cond.nclnz != 0))) continue;
            assmie.element = e;
            const int32_t g = kpgre(e);
            const std::string &type = ktype(e);
            int32_t nnel = 0, ndle = 0, prescribed = 0;
            cacore(knte, kpnte, e, vcorg, vcore, codl.ndim, nnel);
            cacrep(knte, kpnte, e, krepn, vrepv, cond.nrep, codl.ndim, crep.nrepe, crep.positions.view(),
                   crep.angles.view());
            caloce(knte, kpnte, e, kdlnc, kneq, kloce, prescribed, type, codl.ndln, nnel, ndle);
            // In the forces-only mode an element without prescribed unknowns has nothing to add;
            // the count comes from caloce just above.
            if (mode == 2 && prescribed == 0) continue;
            int32_t npi = 0;
            levint(knte, kpnte, ktype, kpgre, e, kprop, kinte, fint_record.unit, vint, pint.lpint, npi, routine);
            // With the coupled loop, vdle must hold 2 * ndle values: for ndle = 12 the first
            // vector fills 1..12 and the second 13..24.
            if (igather > 0) {
                dlelem(kloce, vglobal, vprescribed, vdle, ndle);
                if (coupled != nullptr)
                    dlelem(kloce, coupled->vglobal2, coupled->vprescribed2, vdle.at(int64_t(ndle) + 1), ndle);
            }
            if (nval > 0) lvlong(e, lvec.npage, nval, vnoli, lvec.lbuf, vlong_buffer, fvec.unit);
            if (m > 0)
                for (int32_t i = 1; i <= m; ++i) velem(i) = velem_table(int64_t(e - 1) * m + i);
            // For ndle = 8 this is 64 terms when full and 36 when packed. They are cleared here so
            // that nothing remains from the previous element.
            const int64_t lke = full ? int64_t(ndle) * ndle : int64_t(ndle) * (ndle + 1) / 2;
            for (int64_t i = 1; i <= lke; ++i) vke(i) = 0.0;

            const int64_t group_props = int64_t(g - 1) * ncg;
            if (leaching == nullptr && coupled == nullptr) {
                // A group with zero in its next-to-last integer word is left out. When the phase
                // test is on, a group joins only once the increment reaches its own word: with 5
                // there, increments 1 to 4 pass over it.
                if (kprop(group_props + ncg - 1) == 0) continue;
                if (murta.words(1) == 1 && bfgs.incr < murta.words(g + 1)) continue;
            }

            ElementCall c;
            c.kprop = kprop.at(group_props + 1);
            c.nodes = knte.at(kpnte(e));
            const int64_t real_props = int64_t(g - 1) * (ncm + nprel);
            c.vprel = vprop.at(real_props + 1);
            c.vpree = vprop.at(real_props + ncm + 1);
            c.vcore = vcore;
            c.kloce = kloce;
            c.vdle = vdle;
            c.vke = vke;
            c.vfe = vfe;
            c.vint = vint;
            c.vpts = velem;
            c.vlong = vnoli;
            if (batch.active() && batch.accepts(type, c.kprop)) {
                c.ie = e;
                c.type = type;
                batch.stage(c, nnel, ndle, npi, lke, kinte(2 * int64_t(e) - 1), vcore, kloce, vint);
                if (batch.full()) batch.flush(staged);
                continue;
            }
            // Staged elements are added first, so contributions enter the global terms in element
            // order; floating-point sums depend on that order.
            batch.flush(staged);
            call_element(c, routine, e, nnel, ndle, type, npi, icod);
            store(e);
            // Relation elements keep one equation per node and give back their
            // own degree-of-freedom count.
            ndle = c.idle;

            // The debug levels are cumulative: above 10 the diagonal is printed, above 11 the
            // blocks too, above 12 the element matrices as well. That last level also turns the
            // batch off, so each matrix passes through here.
            if (esdbg.mdbg > 12) {
                if (coupled != nullptr)
                    fwrite(esexe.listing_unit, "(//,10X,'MATRICE ELEMENTAIRE, ELEMENT:',I5,'  ICOD=',I5,/)", e, icod);
                else
                    fwrite(esexe.listing_unit, "(//,10X,'MATRICE ELEMENTAIRE, ELEMENT:',I7,'  ICOD=',I5,/)", e, icod);
                print_values(vke, 1, lke);
            }
            assemble(e, ndle, kloce, vke);
        }
        // Must precede the writing of the blocks: the remaining staged matrices belong to this
        // pass and its ranges.
        batch.flush(staged);
        // The forces are complete after the first pass, and this mode has no blocks to write.
        if (mode == 2) return;

        // A matrix in one block stays in memory. Otherwise the order on file is upper then lower
        // for block b, then the same for b + 1, with the lower records present only for a full
        // matrix. A reader has to step through them in this order.
        if (nbloc > 1) {
            const FView<double> second_upper = vkgs.at(int64_t(lbloc) + 1);
            ecrit(unit, rec += nrec, vkgs, lbloc);
            if (full) ecrit(unit, rec += nrec, vkgi, lbloc);
            if (second) {
                ecrit(unit, rec += nrec, second_upper, lbloc);
                if (full) ecrit(unit, rec += nrec, vkgi.at(int64_t(lbloc) + 1), lbloc);
            }
        }
        if (esdbg.mdbg > 11) {
            const int32_t nblocks_in_pass = second ? 2 : 1;
            for (int32_t k = 0; k < nblocks_in_pass; ++k) {
                fwrite(esexe.listing_unit,
                       coupled != nullptr ? "(//,10X,'BLOC DU TRIANGLE SUPERIEUR DE KG N0:',I5,/)"
                                          : "(//,10X,'BLOC DU TRIANGLE SUPERIEUR DE KG N0:',I7,/)",
                       b + k);
                print_values(vkgs, 1 + int64_t(k) * lbloc, lbloc);
                if (asse.nsym != 0) {
                    fwrite(esexe.listing_unit,
                           coupled != nullptr ? "(//,10X,'BLOC DU TRIANGLE INFERIEUR DE KG N0:',I5,/)"
                                              : "(//,10X,'BLOC DU TRIANGLE INFERIEUR DE KG N0:',I7,/)",
                           b + k);
                    print_values(vkgi, 1 + int64_t(k) * lbloc, lbloc);
                }
            }
        }
    }
    if (esdbg.mdbg > 10) {
        fwrite(esexe.listing_unit, "(//,10X,'DIAGONALE DE KG',/)");
        print_values(vkgd, 1, neq);
    }
}

// Keeps the loads of the free unknowns for each case and sums the initial stresses of all cases.
// vsig is not cleared here, so the stresses are added to what the caller left in it.
void calvch(FArray<int32_t> &kneq, int32_t neq, FView<double> work, FView<double> vfg, FView<double> vsig,
            FView<double> vsig_work, int32_t &iflag) {
    const int32_t unit = fchar.unit_vectors;
    const int32_t ndlt = codl.ndlt;
    const int64_t n = int64_t(cont.nsig) * elem.nelt;
    // Starts at the first case wherever earlier reads left the file.
    io_rewind(unit);
    int32_t read_stresses = 0;
    for (int32_t c = 1; c <= cchar.nchar; ++c) {
        const int32_t flag = read_case(unit, work, ndlt, vsig_work, n);
        int32_t k = 0;
        // Loads are packed in the order of the unknowns, not by the value of kneq. With neq = 100
        // and kneq = 1, 0, 2, the third case puts work(1) in vfg(201) and work(3) in vfg(202).
        for (int32_t i = 1; i <= ndlt; ++i)
            if (kneq(i) > 0) vfg(int64_t(c - 1) * neq + ++k) = work(i);
        if (flag != 0) {
            for (int64_t i = 1; i <= n; ++i) vsig(i) += vsig_work(i);
            read_stresses = 1;
        }
    }
    // The two work arrays served as read buffers; work needs room for ndlt reals during the
    // reading, and its first neq entries are zero on return.
    for (int32_t i = 1; i <= neq; ++i) work(i) = 0.0;
    for (int64_t i = 1; i <= n; ++i) vsig_work(i) = 0.0;
    iflag = read_stresses;
}

// Each case is read straight into its own column of ndlt values. Every case that carries stresses
// overwrites vsig, so nothing is summed, and vsig keeps its former contents when no case has any.
void calvch2(int32_t ndlt, int32_t nchar, FView<double> vectors, FView<double> vsig) {
    const int32_t unit = fchar.unit_vectors;
    const int64_t n = int64_t(cont.nsig) * elem.nelt;
    io_rewind(unit);
    for (int32_t c = 1; c <= nchar; ++c) read_case(unit, vectors.at(int64_t(c - 1) * ndlt + 1), ndlt, vsig, n);
}

} // namespace voran
