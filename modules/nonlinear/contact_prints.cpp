// The convergence test of a contact iteration and the contact prints: the
// module data, the convergence tables and the interface table.
#include "modules/nonlinear/contact.hpp"
#include "modules/nonlinear/tact.hpp"

#include "families/joints/family06.hpp"
#include "fe/family_dispatch.hpp"
#include "fe/localisation.hpp"
#include "fe/nodal_print.hpp"
#include "kernel/display.hpp"
#include "kernel/fortio/format.hpp"
#include "kernel/lineio.hpp"
#include "kernel/messages.hpp"
#include "kernel/text.hpp"
#include "records/kernel.hpp"
#include "records/model.hpp"
#include "records/model_arrays.hpp"
#include "records/modules.hpp"

#include <array>
#include <cmath>
#include <string>

namespace voran {

// Judges the convergence of a contact iteration and prints the analysis data, the progress of the
// iterations and the final interface table. The convergence test is called twice per iteration:
// mode 1 leaves RATIO1 and RATIO3 in the caller's variables, and mode 2 reads them back beside
// RATIO2. The load fractions come from tact1 and the array strides from tact2. The interface codes
// lie in ktac as two copies, working then settled; the state count updates the second copy as it
// counts, and the interface table prints that copy, so in 2D the count must come before the table.
void convta(FView<double> vui, FView<double> vut, FView<double> vres, FView<double> vpj, double fnorm, int32_t iter,
            int32_t &iconv, double tol, double &ratio2, double &ratio3, double &ratio1, int32_t incr, int32_t mode,
            bool *diverged) {
    const int32_t neq = reso.neq;
    // Word 1 of tact1 is the fraction of the increment that the current sub-step applies; it
    // scales the reference work and the reference force below, so that a short sub-step is judged
    // against its own share of the load.
    const double lambda = tact1.word(1);
    if (mode == 1) {
        // Cleared before the early return: at iteration 1 both ratios are 0, so that mode 2 then
        // decides on RATIO2 alone.
        ratio3 = ratio1 = 0.0;
        if (iter == 1) return;
        double a = 0.0, b = 0.0, c = 0.0, e = 0.0;
        for (int32_t i = 1; i <= neq; ++i) {
            a += vut(i) * vpj(i);
            b += vut(i) * vut(i);
            c += vui(i) * vui(i);
            e += vui(i) * vres(i);
        }
        // Norm of the last correction over the norm of the displacements: vui = (3, 4) and vut =
        // (30, 40) give sqrt(25 / 2500) = 0.1. A zero vut gives 0, which passes the test, instead
        // of a division by zero.
        ratio1 = b != 0.0 ? std::sqrt(c / b) : 0.0;
        // Work of the residual in the correction over the work of the load vector in the
        // displacements, scaled by the fraction. It is signed before fabs, so contributions of
        // opposite sign cancel.
        ratio3 = a * lambda != 0.0 ? std::fabs(e / (a * lambda)) : 0.0;
        return;
    }
    if (mode != 2) return;
    double r = 0.0;
    for (int32_t i = 1; i <= neq; ++i) r += vres(i) * vres(i);
    ratio2 = std::sqrt(r);
    // With no reference force the ratio stays the absolute norm of the residual, and tol is then
    // compared with a force.
    if (fnorm * lambda != 0.0) ratio2 /= fnorm * lambda;
    // A residual of exactly 0 converges whatever the two other ratios are; otherwise all three
    // must be within tol, equality included.
    iconv = ratio2 == 0.0 || (tol >= ratio2 && tol >= ratio3 && tol >= ratio1) ? 1 : 0;
    // A positive tolaux replaces the default divergence limit of 100000.
    const double dlim = tlx.tolaux > 0.0 ? tlx.tolaux : 100000.0;
    // The first five iterations may exceed the limit without being called divergent, as the ratio
    // can jump while contact states change.
    if (ratio2 > dlim && iter > 5) {
        // The flag is only ever set here, so the caller must clear it before the iterations;
        // without a pointer the divergence goes through the error message below.
        if (diverged != nullptr) {
            *diverged = true;
            return;
        }
        int32_t step = -incr;
        afnoco(iter, step, 31, 1);
        fwrite(0, "(//)");
        afqcq("TESTCONVTA", "", "", 7);
        msgerr("CONVTA", 205, 2, 9999);
    }
}

void report_contact_parts(const char *key, int32_t parts) {
    wlig("l+e", " ");
    wlig("l+e", fformat1("(10X,A,1X,I0)", std::string(trim_right(message_text(key))), parts));
}

std::array<int32_t, 4> count_states(FView<int32_t> ktac, FView<int32_t> kinte) {
    std::array<int32_t, 4> counts{};
    // Length of one copy of the codes, slots per element times interface elements; the settled
    // code of a slot lies n further on. With 2 slots and 3 elements n = 6, and point 1 of the
    // second interface element has slot 3 and settled code 9.
    const int64_t n = int64_t{tact2.word(1)} * tact2.word(12);
    int64_t e = 0;
    for (int32_t ie = 1; ie <= elem.nelt; ++ie) {
        if (!is_interface(model::ktype(ie))) continue;
        // Counts interface elements only, because the code slots are packed without room for the
        // other elements; ie still addresses the mesh arrays.
        ++e;
        const int32_t law = model::kprop(int64_t{model::kpgre(ie) - 1} * elem.ncg + 1);
        for (int32_t k = 1; k <= kinte(2 * int64_t{ie}); ++k) {
            const int64_t slot = (e - 1) * tact2.word(1) + k;
            const int32_t working = ktac(slot);
            // A reference, so that the two assignments below change ktac itself and not just the
            // count.
            int32_t &code = ktac(n + slot);
            const bool settled = working == jproc::open || working == jproc::contact || working == jproc::sliding ||
                                 working == jproc::sliding_back;
            // In 2D the settled copy follows the working one only for the four lasting states. A
            // transitional code leaves the last settled state in place; in 3D this function does
            // not refresh the copy.
            if (codl.ndim == 2 && settled) code = working;
            // Law 3 has no lasting contact state in the settled copy: its closed points are stored
            // and counted as sliding. This must follow the refresh above, which could bring the
            // contact code back.
            if (code == jproc::contact && law == 3) code = jproc::sliding;
            if (code == jproc::contact) ++counts[0];
            if (code == jproc::open) ++counts[1];
            if (code == jproc::sliding) ++counts[2];
            if (code == jproc::sliding_back) ++counts[3];
        }
    }
    return counts;
}

void imptac(int32_t nincr, int32_t niterm, double tol, int32_t iauto, int32_t knp, int32_t knd, int32_t knf,
            double dalph, FView<double> vft) {
    afflbl(4);
    afvali("NBREINCREM", nincr, 55, 11);
    afvali("NBREITERAT", niterm, 55, 11);
    afvalr("TOLRELACVG", tol, 55, 11);
    afflbl(2);
    if (iauto == 1) {
        aftitr("CALFRACHAR", 11, 0, " ");
        afvalr("TOLRELFRAC", dalph, 55, 11);
    } else {
        aftitr("CALTOTCHAR", 11, 0, " ");
    }
    afflbl(2);
    afvali("TSCRITNINT", knp, 55, 11);
    afvali("TSCRITTRAC", knd, 55, 11);
    afvali("TSCRITFROT", knf, 55, 11);
    const int32_t nchar = cchar.nchar;
    if (nchar <= 0) return;
    int32_t lines = 0;
    afmult("DEFSOLLINC", lines, 11, 2, 0);
    for (int32_t i = 1; i <= nincr; ++i) {
        afflbl(1);
        wlig("l", std::string(10, ' ') + std::string(trim_right(message_text("COEFVFTINC"))) + " " + std::to_string(i) + " :");
        afflbl(1);
        FItems items;
        // The factors of one load case are contiguous over the increments: with nincr = 3, case 2
        // at increment 1 is vft(4).
        for (int32_t c = 1; c <= nchar; ++c) items.push_back(vft(int64_t{c - 1} * nincr + i));
        fwrite_items(esexe.listing_unit, "(8X,1P,8E12.4)", items);
    }
}

namespace {

// The fields fill 116 columns after the leading blank, the length of the dashed rule that closes
// the table; a changed width must be changed in both.
constexpr const char *kIterationLine = "(1X,'| ',I4,2X,A1,1X,2(I4,1X),' | ',1P,3(E11.4,' | '),"
                                       "I7,4X,'|',3(1X,I7,4X,'|'))";

void iteration_line(const ConvergenceLine &l) {
    fwrite(esexe.listing_unit, kIterationLine, l.iter, std::string(1, tact4.kind), l.niterg, l.niterf, l.ratio1,
           l.ratio2, l.ratio3, l.counts[0], l.counts[1], l.counts[2], l.counts[3]);
}

void iteration_heading() {
    afflbl(3);
    aftitr("SUIPRITRES", 26, 4, "-");
    afpir1();
}

} // namespace

void imconv(int32_t iauto, const ConvergenceLine &l) {
    const int32_t unit = esexe.listing_unit, mexe = esexe.mexe;
    // Without automatic fractions there are no sub-steps: a low mexe gets a summary block per
    // call, a higher one a table row per iteration. The heading depends on iteration 1 and the
    // closing rule on convergence, so a table that never converges stays open.
    if (iauto == 0) {
        if (mexe <= 1) {
            afflbl(1);
            aftitr("CARPROCRES", 26, 4, "-");
            afftol(0, l.niterg, l.niterf, 0, l.ratio1, l.ratio2, l.ratio3);
            aftitr(l.iconv == 1 ? "CONVERGENC" : "NONCONVERG", 31, 2, "*");
            afflbl(1);
            return;
        }
        if (l.iter == 1) iteration_heading();
        iteration_line(l);
        if (l.iconv == 1) fwrite(unit, "(1X,116('-'))");
        return;
    }
    int32_t lines = 0;
    // One row per sub-step under a heading printed at the first. The row is written at each call,
    // whatever the iteration, so this level expects one call per sub-step.
    if (mexe <= 1) {
        if (l.numsi == 1) {
            afflbl(1);
            aftitr("SUIVPROCES", 26, 4, "-");
            afmult("LEG2IMCONV", lines, 6, 1, 1);
            fwrite(unit, "(5X,97('-'),/,5X,'!     NUMSI    !   FACTCH   !   NITERG   !',"
                         "'   NITERF   !    RATIO1   !    RATIO2   !    RATIO3   !',/,5X,97('-'))");
        }
        // The scale factor 1P stands after F8.6 on purpose: applied to an F field it would print
        // the load fraction ten times too large.
        fwrite(unit, "(5X,'!',6X,I2,6X,'!',2X,F8.6,2X,'!',5X,I2,5X,'!',1P,4X,I3,5X,'!',E11.4,2X,'!',E11.4,2X,'!',"
                     "E11.4,2X,'!')",
               l.numsi, tact1.word(2), l.niterg, l.niterf, l.ratio1, l.ratio2, l.ratio3);
        // A zero substep flag marks the last sub-step of the increment, and the table is closed.
        if (l.substep == 0) fwrite(unit, "(5X,97('-'),///)");
        return;
    }
    const auto sub_step_values = [&] {
        afvali("SOUSINCECR", l.numsi, 55, 11);
        afvalr("FRACHSOUSI", tact1.word(1), 55, 11);
        afvalr("FRACHTOTAL", tact1.word(2), 55, 11);
    };
    if (mexe == 2) {
        if (l.iter == 1) {
            if (l.numsi == 1) {
                afflbl(1);
                aftitr("CARPROCRES", 26, 4, "-");
                afflbl(1);
            }
            afflbl(1);
            sub_step_values();
            afflbl(1);
            afmult("LEG3IMCONV", lines, 11, 1, 1);
            fwrite(unit, "(10X,81('-'),/,10X,'!    ITER   !    ITRG    !',"
                         "'    ITFO    !    RATIO1   !    RATIO2   !    RATIO3   !',/,10X,81('-'))");
        }
        fwrite(unit, "(10X,'!',3X,I4,4X,'!',5X,I2,5X,'!',4X,I3,5X,'!',1P,E11.4,2X,'!',E11.4,2X,'!',E11.4,2X,'!')",
               l.iter, l.niterg, l.niterf, l.ratio1, l.ratio2, l.ratio3);
        if (l.iconv == 1) fwrite(unit, "(10X,81('-'),/)");
        return;
    }
    // From mexe 3 on, each sub-step opens its own wide table, set off from the one before by a
    // line of stars.
    if (l.iter == 1) {
        afflbl(1);
        if (l.numsi > 1) fwrite(unit, "(//,10X,62('*'),/)");
        sub_step_values();
        afflbl(1);
        iteration_heading();
    }
    iteration_line(l);
    if (l.iconv == 1) fwrite(unit, "(1X,116('-'))");
}

void prtact(FView<int32_t> ktac, FView<double> vsig, FView<double> vutac, FView<double> normals, int32_t stride,
            FView<int32_t> kloce, FView<double> vdle) {
    const int32_t ndim = codl.ndim, unit = esexe.listing_unit, slots = tact2.word(1);
    const int64_t n = int64_t{slots} * tact2.word(12);
    int32_t lines = 0;
    afflbl(4);
    aftitr("RESUELTACT", 6, 4, "-");
    afflbl(2);
    aftitr("TINOTATION", 16, 4, "-");
    if (ndim == 2) {
        afmult("NOTAELTAC2", lines, 11, 2, 0);
        fwrite(unit, "(//,8X,'IE       N1     N2         DUN         DUT'"
                     ",'           SIGN        SIGT       JPROC       CRIT')");
    } else {
        afmult("NOTAELTAC3", lines, 11, 2, 0);
        fwrite(unit, "(//,8X,'IE       N1     N2        ','DUN         DUT1        DUT2           ',"
                     "'SIGN        SIG23       SIG13        JPROC')");
    }
    int64_t e = 0;
    for (int32_t ie = 1; ie <= elem.nelt; ++ie) {
        if (!is_interface(model::ktype(ie))) continue;
        // Advanced before the kimrc test below: a skipped element still owns its block of codes,
        // stresses and displacements, and counting later would shift every following element.
        ++e;
        if (ndim == 2 && model::kimrc(ie) == 0) continue;
        int32_t nnel = 0, ndle = 0, prescribed = 0;
        caloce(model::knte, model::kpnte, ie, model::kdlnc, model::kneq, kloce, prescribed, model::ktype(ie),
               codl.ndln, nnel, ndle);
        for (int32_t i = 1; i <= ndle; ++i) vdle(i) = vutac((e - 1) * tact2.word(14) + i);
        const InterfaceShape shape = interface_shape(model::ktype(ie));
        const int64_t gp = int64_t{model::kpgre(ie) - 1};
        const int32_t law = model::kprop(gp * elem.ncg + 1);
        const double c = model::vprop(gp * (elem.ncm + elem.nprel) + 3),
                     phi = model::vprop(gp * (elem.ncm + elem.nprel) + 4);
        for (int32_t k = 1; k <= interface_points(shape); ++k) {
            // Point k starts 2 x ndim stresses after the previous one: in 2D point 3 has offset 8
            // in its element's block, so its normal and shear stresses are values 10 and 11.
            const int64_t p = (e - 1) * slots + k, at = (e - 1) * tact2.word(2) + int64_t{k - 1} * 2 * ndim;
            const int32_t code = ktac(n + p);
            // The normals are stored by mesh element number ie, unlike the codes, stresses and
            // displacements, which are packed by interface element e.
            const FView<double> nrm = normals.at(int64_t{ie - 1} * stride + int64_t{k - 1} * ndim + 1);
            // The fifth point of this shape is handled before the node lookup and gets no relative
            // displacement: zeros stand for its nodes and only the stresses and the code are
            // printed.
            if (shape == InterfaceShape::H16 && k == 5) {
                fwrite(unit, "( 12X,2I7,39X,1P,E15.4,2E12.4,I9)", 0, 0, vsig(at + 3), vsig(at + 5), vsig(at + 6),
                       code);
                continue;
            }
            const int32_t lo = lower_node(shape, k), up = upper_node(shape, k);
            const int32_t n1 = model::knte(model::kpnte(ie) + lo - 1), n2 = model::knte(model::kpnte(ie) + up - 1);
            double d[3] = {};
            // Relative displacement of the pair, upper node minus lower node, in global axes.
            for (int32_t i = 0; i < ndim; ++i) d[i] = vdle((up - 1) * ndim + i + 1) - vdle((lo - 1) * ndim + i + 1);
            // Both heads take 12 columns, so the rows line up; the first point of an element also
            // gets a blank line and the element number.
            const std::string head = k == 1 ? "(/,I10,2X," : "( 12X,";
            if (ndim == 2) {
                // The tangent is the normal turned to (n2, -n1): for a normal (0, 1), DUN is the y
                // component of d and DUT its x component.
                const double dun = nrm(1) * d[0] + nrm(2) * d[1], dut = nrm(2) * d[0] - nrm(1) * d[1];
                const double sn = vsig(at + 2), st = vsig(at + 3);
                // Printed as it stands where no criterion is evaluated: law 1, or a point not in
                // compression.
                double crit = -1e10;
                if (law > 1 && sn < 0.0) {
                    const bool coulomb = law == 2 || law == 4;
                    // Shear in excess of the Coulomb limit, negative while the point holds: SIGT =
                    // 1.5, SIGN = -2, tan(phi) = 0.5 and C = 1 give 1.5 - (1 + 1) = -0.5. Law 3
                    // has neither friction nor cohesion here, so its value is the shear itself.
                    // phi goes to tan unconverted and must be in radians.
                    crit = std::fabs(st) - (std::fabs(sn) * std::tan(coulomb ? phi : 0.0) + (coulomb ? c : 0.0));
                }
                const std::string f = head + "2I7,1P,E15.4,E12.4,E15.4,E12.4,I7,5X,E12.4)";
                if (k == 1)
                    fwrite(unit, f.c_str(), ie, n1, n2, dun, dut, sn, st, code, crit);
                else
                    fwrite(unit, f.c_str(), n1, n2, dun, dut, sn, st, code, crit);
            } else {
                double frame[9];
                repe06(nrm, FView<double>(frame, 9));
                // Projects d on one axis of the local frame, stored as three consecutive reals per
                // axis. Axis 2 is printed under DUN, axes 0 and 1 under DUT1 and DUT2.
                const auto along = [&](int32_t axis) {
                    return frame[3 * axis] * d[0] + frame[3 * axis + 1] * d[1] + frame[3 * axis + 2] * d[2];
                };
                const std::string f = head + "2I7,1P,E15.4,2E12.4,E15.4,2E12.4,I9)";
                if (k == 1)
                    fwrite(unit, f.c_str(), ie, n1, n2, along(2), along(0), along(1), vsig(at + 3), vsig(at + 5),
                           vsig(at + 6), code);
                else
                    fwrite(unit, f.c_str(), n1, n2, along(2), along(0), along(1), vsig(at + 3), vsig(at + 5),
                           vsig(at + 6), code);
            }
        }
    }
}

} // namespace voran
