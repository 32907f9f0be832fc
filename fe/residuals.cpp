// Residual vectors and reactions.
#include "fe/residuals.hpp"

#include "fe/element_vectors.hpp"
#include "fe/family_dispatch.hpp"
#include "fe/local_frames.hpp"
#include "fe/localisation.hpp"
#include "fe/skyline_assembly.hpp"
#include "fe/workfiles.hpp"
#include "kernel/display.hpp"
#include "kernel/fortio/format.hpp"
#include "kernel/lineio.hpp"
#include "kernel/messages.hpp"
#include "records/fe.hpp"
#include "records/kernel.hpp"
#include "records/model.hpp"
#include "records/modules.hpp"

#include <algorithm>
#include <vector>

namespace voran {

namespace {

// A given routine takes the place of the family dispatch for the whole call.
void call_family(ElementCall &c, ElementRoutine routine) {
    if (routine != nullptr)
        routine(c);
    else
        libele(c);
}

// The arrays every element of a loop works in.
struct LoopArrays {
    // References and views on the caller's storage: what one element leaves in these arrays is
    // still there when the next one starts.
    FArray<int32_t> &knte, &kpnte, &kprop;
    FArray<double> &vprop;
    FView<double> vcore;
    FView<int32_t> kloce;
    FView<double> vdle, vfe, vint, vlong;
};

// Calls the family of element e (group g) with option icod: the group
// slices, the element's nodes, the frame data of record crep and the
// loop's work arrays, with vke and vpts as given.
void call_element_of_loop(const LoopArrays &a, int32_t e, int32_t g, const std::string &type, int32_t nnel,
                          int32_t ndle, int32_t npi, FView<double> vke, FView<double> vpts, int32_t icod,
                          ElementRoutine routine) {
    ElementCall c = group_element_call(a.knte, a.kpnte, a.kprop, a.vprop, e, g);
    // Record crep must already describe this element, which is why the loops call cacrep before
    // they come here.
    c.nrep = crep.nrepe;
    c.krep = crep.positions.view();
    c.vrep = crep.angles.view();
    c.vcore = a.vcore;
    c.kloce = a.kloce;
    c.vdle = a.vdle;
    c.vke = vke;
    c.vfe = a.vfe;
    c.vint = a.vint;
    c.vpts = vpts;
    c.vlong = a.vlong;
    c.ie = e;
    c.inel = nnel;
    c.idle = ndle;
    c.type = type;
    c.npi = npi;
    c.icod = icod;
    call_family(c, routine);
}

// The inputs of element e in the residual loops: its degree-of-freedom
// values (igather > 0), its state slice (nval > 0) and its row of vcoel
// (nsig > 0) in vcone; vfe cleared.
void gather_element(int32_t e, int32_t ndle, int32_t igather, FView<int32_t> kloce, FView<double> u,
                    FView<double> vprescribed, FView<double> vdle, int32_t nval, FView<double> vnoli,
                    FView<double> vplas, int32_t nsig, FView<double> vcoel, FView<double> vcone, FView<double> vfe) {
    // Needs kloce and ndle of this element, so caloce has to come first.
    if (igather > 0) dlelem(kloce, u, vprescribed, vdle, ndle);
    if (nval > 0) lvlong(e, lvec.npage, nval, vnoli, lvec.lbuf, vplas, fvec.unit);
    // The stresses of element e follow those of e - 1 elements: with nsig 6, element 2 has words 7
    // to 12.
    if (nsig > 0)
        for (int32_t i = 1; i <= nsig; ++i) vcone(i) = vcoel(int64_t(e - 1) * nsig + i);
    for (int32_t i = 1; i <= ndle; ++i) vfe(i) = 0.0;
}

// A massive group ("M..." types) with a Young's modulus of exactly 0 takes
// no part in the internal forces.
bool massive_without_stiffness(const std::string &type, int32_t g, FArray<double> &vprop) {
    // Each group has ncm + nprel words in vprop and the modulus is the second: with 50 words a
    // group, group 3 is tested at word 102.
    return !type.empty() && type[0] == 'M' && vprop(int64_t(g - 1) * (elem.ncm + elem.nprel) + 2) == 0.0;
}

// With word 1 of murta at 1, word g + 1 holds the first increment in which group g takes part: a
// group with 5 there is skipped at increment 4 and computed at 5.
bool later_phase(int32_t g) { return murta.words(1) == 1 && murta.words(g + 1) > bfgs.incr; }

// Element-matrix scratch of the loops: 1458 reals, more for an element
// whose full matrix needs it.
void size_scratch(std::vector<double> &scratch, int32_t ndle) {
    // 38 degrees of freedom need 1444 reals and fit in the 1458; 39 need 1521 and make it grow. It
    // never shrinks, and growing can move the storage, so the callers take their view of it after
    // this call.
    const std::size_t need = std::max<std::size_t>(1458, std::size_t(ndle) * std::size_t(ndle));
    if (scratch.size() < need) scratch.resize(need, 0.0);
}

// The node number, then up to six component and value pairs on a line.
const char *kPairFormat = "(1P,1X,I7,6(1X,I7,':',E10.3))";

// Resultant table: S(1, k) the negative components, S(2, k) the others.
void print_resultants(const std::vector<double> &sneg, const std::vector<double> &spos, int32_t maxd) {
    // Entry 0 of both vectors is unused, since components count from 1; they need at least maxd +
    // 1 entries.
    afreac(2);
    for (int32_t k = 1; k <= maxd; ++k)
        fwrite(esexe.listing_unit, "(1P,5X,I2,10X,E15.5,2X,E15.5,2X,E15.5)", k, sneg[k], spos[k], sneg[k] + spos[k]);
}

// A zero, or any value not below zero, counts with the positive sums.
void add_to_sums(std::vector<double> &sneg, std::vector<double> &spos, int32_t k, double v) {
    if (v < 0.0)
        sneg[k] += v;
    else
        spos[k] += v;
}

// kdlnc holds running totals, so a node's count is the difference of two neighbours: totals 0, 3,
// 6, 8 give 3, 3 and 2, and the result is 3. Without nodes it is 0.
int32_t largest_dof_count(FArray<int32_t> &kdlnc) {
    int32_t m = 0;
    for (int32_t n = 1; n <= codl.nnt; ++n) m = std::max(m, kdlnc(n + 1) - kdlnc(n));
    return m;
}

} // namespace

// Adds the internal vector of each active element into g by equation. An element is localised, its
// values, state and stresses are gathered, its family is called, and then the vector is added and
// the state and stresses are stored. Forces at prescribed degrees of freedom are dropped unless
// at_prescribed has room for them.
void residu(FArray<double> &vcorg, FArray<int32_t> &knte, FArray<int32_t> &kpnte, FArray<std::string> &ktype,
            FArray<int32_t> &kpgre, FArray<int32_t> &kprop, FArray<double> &vprop, FArray<int32_t> &kdlnc,
            FView<double> /*unused*/, FArray<int32_t> &krepn, FArray<double> &vrepv, FArray<int32_t> &kneq,
            FView<int32_t> kinte, int32_t int_unit, FView<double> vplas, int32_t nval, FView<double> vcoel,
            int32_t nsig, FView<double> u, FView<double> vprescribed, int32_t igather, FView<int32_t> kloce,
            FView<double> vcore, FView<double> vfe, FView<double> vint, FView<double> vcone, FView<double> vdle,
            FView<double> vnoli, FView<double> g, int32_t accumulate, int32_t icod, ElementRoutine routine,
            const LeachingLoop *leaching, FView<double> at_prescribed) {
    // Only g is cleared here; at_prescribed is added to as it comes, so its starting values are
    // the caller's business.
    if (accumulate == 0)
        for (int32_t i = 1; i <= reso.neq; ++i) g(i) = 0.0;
    typea.name = std::string(8, ' ');
    const int32_t nelt = elem.nelt;
    if (nelt < 1) return;
    std::vector<double> scratch;
    const LoopArrays arrays{knte, kpnte, kprop, vprop, vcore, kloce, vdle, vfe, vint, vnoli};
    for (int32_t e = 1; e <= nelt; ++e) {
        const int32_t grp = kpgre(e);
        const std::string &type = ktype(e);
        // The element matrix starts at zero for each element: the words in use are cleared here,
        // and those that size_scratch adds later are created as 0.0.
        std::fill(scratch.begin(), scratch.end(), 0.0);
        // A skipped element adds no force and its state and stresses stay as stored. The phase
        // test does not apply in a leaching loop.
        if (massive_without_stiffness(type, grp, vprop) || (leaching == nullptr && later_phase(grp))) continue;
        int32_t nnel = 0, ndle = 0, prescribed = 0, npi = 0;
        cacore(knte, kpnte, e, vcorg, vcore, codl.ndim, nnel);
        cacrep(knte, kpnte, e, krepn, vrepv, cond.nrep, codl.ndim, crep.nrepe, crep.positions.view(),
               crep.angles.view());
        caloce(knte, kpnte, e, kdlnc, kneq, kloce, prescribed, type, codl.ndln, nnel, ndle);
        levint(knte, kpnte, ktype, kpgre, e, kprop, kinte, int_unit, vint, pint.lpint, npi, routine);
        gather_element(e, ndle, igather, kloce, u, vprescribed, vdle, nval, vnoli, vplas, nsig, vcoel, vcone, vfe);
        size_scratch(scratch, ndle);
        const FView<double> vke(scratch.data(), int64_t(scratch.size()));
        call_element_of_loop(arrays, e, grp, type, nnel, ndle, npi, vke, vcone, icod, routine);
        const bool mapped = leaching != nullptr && !leaching_relation(type);
        for (int32_t k = 1; k <= ndle; ++k) {
            const int32_t q = kloce(k);
            // Prescribed number p is stored in kloce as -p, so q = -4 adds to at_prescribed(4).
            if (q < 0 && at_prescribed.size() > 0) at_prescribed(-q) += vfe(k);
            if (q <= 0) continue;
            // In a leaching loop the equations of most types go through kperm, and a term sent to
            // 0 is dropped; the types that leaching_relation accepts keep their own numbers.
            const int32_t r = mapped ? leaching->kperm(q) : q;
            if (r > 0) g(r) += vfe(k);
        }
        if (nval > 0) evlong(e, nelt, lvec.npage, nval, vnoli, lvec.lbuf, vplas, fvec.unit);
        if (nsig > 0)
            for (int32_t i = 1; i <= nsig; ++i) vcoel(int64_t(e - 1) * nsig + i) = vcone(i);
    }
}

// Reactions of the linear problem: element forces are summed at the prescribed degrees of freedom,
// the applied loads are taken off, and the result is listed by node. The listing keeps a node's
// own frame, while the resultants are formed in global axes.
void reac(FArray<double> &vcorg, FArray<int32_t> &knte, FArray<int32_t> &kpnte, FArray<std::string> &ktype,
          FArray<int32_t> &kpgre, FArray<int32_t> &kprop, FArray<double> &vprop, FArray<int32_t> &kdlnc,
          FView<double> vdimp, FArray<int32_t> &krepn, FArray<double> &vrepv, FArray<int32_t> &kneq,
          FView<int32_t> kinte, FView<double> u, FView<double> f, FView<double> vcore, FView<int32_t> kloce,
          FView<double> vke, FView<double> vfe, FView<double> vint, FView<double> vdle, FView<double> re,
          FView<double> vnoli, int32_t lrec, ElementRoutine routine) {
    const int32_t nelt = elem.nelt, ndim = codl.ndim, nnt = codl.nnt, ndlt = codl.ndlt;
    for (int32_t i = 1; i <= cond.nclt; ++i) re(i) = 0.0;
    typea.name = std::string(8, ' ');
    // A one-word vpts for the calls below, as this loop keeps no stresses.
    double one_value = 0.0;
    const LoopArrays arrays{knte, kpnte, kprop, vprop, vcore, kloce, vdle, vfe, vint, vnoli};
    for (int32_t e = 1; e <= nelt; ++e) {
        const std::string &type = ktype(e);
        int32_t nnel = 0, ndle = 0, prescribed = 0, npi = 0;
        caloce(knte, kpnte, e, kdlnc, kneq, kloce, prescribed, type, codl.ndln, nnel, ndle);
        levint(knte, kpnte, ktype, kpgre, e, kprop, kinte, fint.unit, vint, lrec, npi, routine);
        // An element without a prescribed degree of freedom cannot add to a reaction, so the rest
        // of its work is saved.
        if (prescribed == 0) continue;
        cacore(knte, kpnte, e, vcorg, vcore, ndim, nnel);
        cacrep(knte, kpnte, e, krepn, vrepv, cond.nrep, ndim, crep.nrepe, crep.positions.view(), crep.angles.view());
        dlelem(kloce, u, vdimp, vdle, ndle);
        call_element_of_loop(arrays, e, kpgre(e), type, nnel, ndle, npi, vke, FView<double>(&one_value, 1),
                             linh.value == 1 ? 624 : 6, routine);
        // Only the prescribed degrees of freedom collect, at their index.
        for (int32_t k = 1; k <= ndle; ++k) kloce(k) = kloce(k) > 0 ? 0 : -kloce(k);
        asf(kloce, re, vfe, ndle);
    }
    // The support carries the internal force less the load applied directly on it. f is numbered
    // by degree of freedom, re by prescribed number.
    for (int32_t i = 1; i <= ndlt; ++i)
        if (kneq(i) < 0) re(-kneq(i)) -= f(i);

    const int32_t mexe = esexe.mexe;
    if (mexe > 1) afreac(1);
    // At least ndim, because the rotation and the sums below run over ndim components even at a
    // node that has fewer.
    const int32_t width = std::max(largest_dof_count(kdlnc), ndim);
    std::vector<double> sneg(width + 1, 0.0), spos(width + 1, 0.0), vr(width + 1), vrr(width + 1);
    double rot[9];
    // The last frame entry of each node, in one pass over the frame list.
    std::vector<int32_t> frame_of(std::size_t(std::max(nnt, 0)) + 1, 0);
    // A later entry for the same node overwrites an earlier one; entries with a node number
    // outside the mesh are ignored.
    for (int32_t j = 1; j <= cond.nrep; ++j)
        if (krepn(j) >= 1 && krepn(j) <= nnt) frame_of[std::size_t(krepn(j))] = j;
    int32_t maxd = 0;
    for (int32_t n = 1; n <= nnt; ++n) {
        const int32_t ndof = kdlnc(n + 1) - kdlnc(n);
        if (ndof <= 0) continue;
        maxd = std::max(maxd, ndof);
        std::string mark = " ";
        const int32_t frame = frame_of[std::size_t(n)];
        if (frame > 0) {
            mark = "*";
            // One angle per entry in 2D, two in 3D: entry 3 has its angles in words 5 and 6.
            const double a1 = ndim == 2 ? vrepv(frame) : vrepv(2 * frame - 1);
            const double a2 = ndim == 2 ? 0.0 : vrepv(2 * frame);
            calp(FView<double>(rot, 9), a1, -a2, ndim);
        }
        FItems pairs{FItem(n), FItem(mark)};
        // Components that are not prescribed must count as zero in the rotation, and the buffer
        // still holds the previous node.
        std::fill(vr.begin(), vr.end(), 0.0);
        for (int32_t k = 1; k <= ndof; ++k) {
            const int32_t e = kneq(kdlnc(n) + k);
            if (e < 0) {
                pairs.emplace_back(k);
                pairs.emplace_back(re(-e));
                vr[k] = re(-e);
            }
        }
        vrr = vr;
        if (frame > 0)
            for (int32_t i = 1; i <= ndim; ++i) {
                double s = 0.0;
                // rot is stored by columns with ndim rows, so in 2D the term of row 1, column 2 is
                // rot[2].
                for (int32_t j = 1; j <= ndim; ++j) s += rot[(i - 1) + (j - 1) * ndim] * vr[j];
                vrr[i] = s;
            }
        // Global axes for the translations; the further components as listed.
        for (int32_t k = 1; k <= ndim; ++k) add_to_sums(sneg, spos, k, vrr[k]);
        for (int32_t k = ndim + 1; k <= ndof; ++k) add_to_sums(sneg, spos, k, vr[k]);
        // The list starts with the node and its mark, so more than two items means at least one
        // reaction.
        if (pairs.size() > 2 && mexe > 1) fwrite_items(esexe.listing_unit, "(1P,1X,I7,1X,A,6(1X,I7,':',E10.3))", pairs);
    }
    print_resultants(sneg, spos, maxd);
}

// Reactions of the non-linear problem. With icum 0 only forces at prescribed degrees of freedom
// are collected, in re. With icum 1, which is for module RODO, those at free equations are
// collected too, in fc, and serve to test the contacts: a contact that would pull is released in
// contact, and icum may come back as 5.
void reacnl(FArray<double> &vcorg, FArray<int32_t> &knte, FArray<int32_t> &kpnte, FArray<std::string> &ktype,
            FArray<int32_t> &kpgre, FArray<int32_t> &kprop, FArray<double> &vprop, FArray<int32_t> &kdlnc,
            FArray<int32_t> &krepn, FArray<double> &vrepv, FArray<int32_t> &kneq, FView<int32_t> kinte,
            int32_t int_unit, FView<double> vplas, int32_t nval, FView<double> vcoel, int32_t nsig, FView<double> u,
            FView<double> vprescribed, int32_t igather, FView<int32_t> kloce, FView<double> vcore, FView<double> vfe,
            FView<double> vint, FView<double> vcone, FView<double> vdle, FView<double> vnoli, FView<double> re,
            FView<double> fc, FView<int32_t> contact, int32_t &icum, int32_t kind, int32_t icod,
            ElementRoutine routine) {
    const int32_t nelt = elem.nelt, ndim = codl.ndim, nnt = codl.nnt, ndlt = codl.ndlt;
    int32_t adher_copy = 0;
    if (icum == 0) {
        for (int32_t i = 1; i <= ndlt; ++i) re(i) = 0.0;
    } else if (icum == 1) {
        if (modex.keyword != "RODO") {
            wlig("l+e", " ");
            wlig("l+e", "**** Cas ICUM = 1 non prevu avec ce module ****");
            wlig("l+e", "     ARRET du programme");
            wlig("l+e", " ");
            gsterr("REACNL", 9999, 1);
        }
        fcmcci.contact = 0.0;
        fcmcci.reaction = 0.0;
        if (ndlt > 0) {
            for (int32_t i = 1; i <= ndlt; ++i) {
                re(i) = 0.0;
                fc(i) = 0.0;
            }
            // Taken before the nodes are examined; it decides below whether a lost contact also
            // frees the tangential directions.
            adher_copy = adher.value;
        }
    } else {
        ervali("REACNL", "ICUM", icum);
    }

    typea.name = std::string(8, ' ');
    std::vector<double> scratch(1458, 0.0);
    const LoopArrays arrays{knte, kpnte, kprop, vprop, vcore, kloce, vdle, vfe, vint, vnoli};
    for (int32_t e = 1; e <= nelt; ++e) {
        const int32_t grp = kpgre(e);
        const std::string &type = ktype(e);
        if (massive_without_stiffness(type, grp, vprop)) continue;
        int32_t nnel = 0, ndle = 0, prescribed = 0, npi = 0;
        cacore(knte, kpnte, e, vcorg, vcore, ndim, nnel);
        cacrep(knte, kpnte, e, krepn, vrepv, cond.nrep, ndim, crep.nrepe, crep.positions.view(), crep.angles.view());
        caloce(knte, kpnte, e, kdlnc, kneq, kloce, prescribed, type, codl.ndln, nnel, ndle);
        levint(knte, kpnte, ktype, kpgre, e, kprop, kinte, int_unit, vint, pint.lpint, npi, routine);
        // With icum 1 the free equations collect forces as well, so elements without a prescribed
        // degree of freedom must still be computed.
        if (prescribed == 0 && icum != 1) continue;
        gather_element(e, ndle, igather, kloce, u, vprescribed, vdle, nval, vnoli, vplas, nsig, vcoel, vcone, vfe);
        size_scratch(scratch, ndle);
        const FView<double> vke(scratch.data(), int64_t(scratch.size()));
        call_element_of_loop(arrays, e, grp, type, nnel, ndle, npi, vke, vcone, icod, routine);
        for (int32_t k = 1; k <= ndle; ++k) {
            const int32_t q = kloce(k);
            if (q > 0) {
                // The free term is taken here and its kloce then set to 0, so that asf adds only
                // the prescribed terms to re.
                if (icum == 1) fc(q) += vfe(k);
                kloce(k) = 0;
            } else if (q < 0) {
                kloce(k) = -q;
            }
        }
        asf(kloce, re, vfe, ndle);
    }

    const int32_t mexe = esexe.mexe;
    const int32_t lu = esexe.listing_unit;
    if (mexe > 0) afreac(kind != 0 ? 3 : 1);
    const int32_t width = std::max(largest_dof_count(kdlnc), ndim);
    std::vector<double> sneg(width + 1, 0.0), spos(width + 1, 0.0);
    int32_t maxd = 0;
    for (int32_t n = 1; n <= nnt; ++n) {
        const int32_t ndof = kdlnc(n + 1) - kdlnc(n);
        if (ndof <= 0) continue;
        maxd = std::max(maxd, ndof);
        FItems pairs{FItem(n)};
        for (int32_t k = 1; k <= ndof; ++k) {
            const int32_t e = kneq(kdlnc(n) + k);
            if (e < 0) {
                const double v = re(-e);
                pairs.emplace_back(k);
                pairs.emplace_back(v);
                // Component ndim, the last translation, is the one summed as the vertical
                // reaction.
                if (k == ndim && icum != 0) {
                    fcmcci.reaction += v;
                    if (mexe > 0) fwrite(lu, kPairFormat, n, k, v);
                }
                add_to_sums(sneg, spos, k, v);
            } else if (e > 0 && icum != 0) {
                const double v = fc(e);
                pairs.emplace_back(k);
                pairs.emplace_back(v);
                bool lost = false;
                // Kind 1 looks at the node's last component and holds the contact while the force
                // is not positive: -5 is added to the contact force, 0 keeps the contact, and 2
                // loses it. Kinds 2 and 3 look at component ndim with the opposite sign.
                if (kind == 1 && k == ndof && contact(e) == 1) {
                    if (v <= 0.0) {
                        fcmcci.contact += v;
                        if (mexe > 0) fwrite(lu, kPairFormat, n, k, v);
                    } else {
                        lost = true;
                    }
                } else if ((kind == 2 || kind == 3) && k == ndim && contact(e) == 1) {
                    if (v >= 0.0) {
                        fcmcci.contact += v;
                        if (mexe > 0) fwrite(lu, kPairFormat, n, k, v);
                    } else {
                        lost = true;
                    }
                }
                if (lost) {
                    afgtac(bfgs.incr, n, 31, 4, 2);
                    // contact is numbered by equation, like fc, and the caller finds the release
                    // there.
                    contact(e) = 0;
                    if (adher_copy == 1) {
                        // The tangential directions are the components just before the normal one:
                        // two in 3D, otherwise one. With k = 3 in 3D, components 2 and 1 are
                        // released. The test on k - back keeps the index from reaching into the
                        // previous node.
                        for (int32_t back = 1; back <= (ndim == 3 ? 2 : 1); ++back) {
                            if (k - back < 1) break;
                            const int32_t q = kneq(kdlnc(n) + k - back);
                            if (q > 0) contact(q) = 0;
                        }
                        // Tells the caller that adhering contacts were released. The tests on icum
                        // that follow compare it with 0, so the remaining nodes are still treated
                        // as in a contact run.
                        icum = 5;
                    }
                }
            }
        }
        // The list starts with the node alone, so more than one item means a reaction. With
        // contact, the lines were written above as each component was met.
        if (icum == 0 && pairs.size() > 1 && mexe > 0) fwrite_items(lu, kPairFormat, pairs);
    }
    // Only printing is left: the contact flags, icum and the two sums are already updated when the
    // listing is off.
    if (mexe <= 0) return;
    print_resultants(sneg, spos, maxd);
    if (icum != 0) {
        afflbl(3);
        afvalr("FORCECONTV", fcmcci.contact, 55, 11);
        afvalr("REACTIOVER", fcmcci.reaction, 55, 11);
        afflbl(1);
    }
}

} // namespace voran
