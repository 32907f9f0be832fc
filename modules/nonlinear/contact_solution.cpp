// The state tests of a contact solution: penetration of open points
// (penetr, peneto, simult), the local stresses and the opening at the
// tensile strength (conloc, decol, decolo), the Coulomb test and the stress
// return (frotte, modif6), and the interface vectors (xvtact, nultac,
// charge).  Stresses of a point in its local frame, positive in tension:
// 2D (0, sn, t, 0), 3D (0, 0, sn, 0, T2, T1).  The friction criterion is
// F = sn tan(phi) + |t| - C; F <= 0 sticks, |t| the resultant of the two
// shears in 3D.
//
// A sliding point has no shear stiffness in the matrix: the solution lets
// its slip go free.  In 2D the friction laws still judge it elastically:
// its stress increment is the elastic one of its slip (conloc), its trial
// stress that of the whole step (a contact sub-step) from the converged
// state (vsig block 1 plus block 3, what the returns took in the step), and
// the return brings that trial stress onto the criterion (whole for a point
// that starts to slide; a point that slides on moves the share CFREIN, or
// CNV, of the way from the stress it carried), so that at convergence a
// point slides at its limit, or sticks below it and takes the elastic shear
// of its slip, whatever the iterations on the way.  The forces handed to
// the next correction are those of the stress the solution carried (the
// shear it kept, the normal stress of its dilated normal) less the stress
// returned.  With a dilatancy angle the stiffness of a sliding point holds
// its normal strain less tan(psi) times its slip (family 6): its normal
// stress increment is that of its stiffness, the opening tests judge it, and
// the opening it gave counts in block 3 as plastic, so that the return
// still starts from the elastic trial and takes tan(psi) of normal strain
// per unit of plastic slip.
#include "modules/nonlinear/contact.hpp"

#include "families/joints/family06.hpp"
#include "fe/family_dispatch.hpp"
#include "fe/family_routines.hpp"
#include "fe/localisation.hpp"
#include "fe/shapes/integration.hpp"
#include "kernel/fortio/format.hpp"
#include "kernel/fortio/units.hpp"
#include "kernel/lineio.hpp"
#include "kernel/messages.hpp"
#include "kernel/text.hpp"
#include "modules/linear/line.hpp"
#include "records/fe.hpp"
#include "records/kernel.hpp"
#include "records/model.hpp"
#include "records/model_arrays.hpp"
#include "records/modules.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace voran {

namespace {

constexpr double kTiny = 1e-20;

int64_t real_props(int32_t ie) { return int64_t{model::kpgre(ie) - 1} * (elem.ncm + elem.nprel); }
double group_real(int32_t ie, int32_t i) { return model::vprop(real_props(ie) + i); }
int32_t group_law(int32_t ie) { return model::kprop(int64_t{model::kpgre(ie) - 1} * elem.ncg + 1); }
double coeri(int32_t ie) { return group_real(ie, 1); }

// Calls f(ie, e) for every interface element, e its rank among them.
template <class F> void for_each_interface(F f) {
    int64_t e = 0;
    for (int32_t ie = 1; ie <= elem.nelt; ++ie)
        if (is_interface(model::ktype(ie))) f(ie, ++e);
}

int32_t point_count(const ContactWork &w, int32_t ie) { return w.kinte(2 * int64_t{ie}); }

// Copies the codes of the element's P points into tact2 words 3 on.
void load_codes(FView<int32_t> ktac, int64_t e, int32_t p) {
    const int64_t b = (e - 1) * tact2.word(1);
    for (int32_t k = 1; k <= p; ++k) tact2.word(2 + k) = ktac(b + k);
}

// What an element call needs: integration data, coordinates, frames and
// equation numbers of element ie.
struct Loaded {
    int32_t nnel = 0, ndle = 0, npi = 0;
};
Loaded load_element(ContactWork &w, int32_t ie) {
    Loaded l;
    int32_t prescribed = 0;
    levint(model::knte, model::kpnte, model::ktype, model::kpgre, ie, model::kprop, w.kinte, w.int_unit, w.vint,
           pint.lpint, l.npi);
    cacore(model::knte, model::kpnte, ie, model::vcorg, w.vcore, codl.ndim, l.nnel);
    cacrep(model::knte, model::kpnte, ie, model::krepn, model::vrepv, cond.nrep, codl.ndim, crep.nrepe,
           crep.positions.view(), crep.angles.view());
    caloce(model::knte, model::kpnte, ie, model::kdlnc, model::kneq, w.kloce, prescribed, model::ktype(ie), codl.ndln,
           l.nnel, l.ndle);
    return l;
}

FView<double> element_normals(const ContactWork &w, int32_t ie) {
    return w.normals.at(int64_t{ie - 1} * w.stride + 1);
}

// Places face 2 of the element along its normals.
void place_face2(ContactWork &w, int32_t ie) {
    const int64_t gp = int64_t{model::kpgre(ie) - 1} * elem.ncg;
    coor06(w.vcore, element_normals(w, ie), model::knte.at(model::kpnte(ie)), model::kprop(gp + 2), codl.ndim,
           model::ktype(ie));
}

void call_interface(ContactWork &w, int32_t ie, const Loaded &l, FView<double> vdle, FView<double> vpts,
                    FView<double> vlong, int32_t icod) {
    ElementCall c = group_element_call(model::knte, model::kpnte, model::kprop, model::vprop, ie, model::kpgre(ie));
    c.vcore = w.vcore;
    c.kloce = w.kloce;
    c.vdle = vdle;
    c.vfe = w.vfe;
    c.vint = w.vint;
    c.vpts = vpts;
    c.vlong = vlong;
    call_element(c, nullptr, ie, l.nnel, l.ndle, model::ktype(ie), l.npi, icod);
}

void preset_fractions() {
    for (int32_t k = 7; k <= 15; ++k) tact1.word(k) = 10.0;
}

bool any_open(int32_t p) {
    for (int32_t k = 1; k <= p; ++k)
        if (tact2.word(2 + k) == jproc::open) return true;
    return false;
}

// For the closing tests: an element of a stiff group with an open point
// gets its codes in tact2, its fractions preset, its data loaded and its
// accumulated displacements in vdle; false for any other.
bool closing_candidate(ContactWork &w, FView<int32_t> ktac, FView<double> vutac, int32_t ie, int64_t e, Loaded &l) {
    const int32_t p = point_count(w, ie);
    if (coeri(ie) < kTiny || p == 0) return false;
    load_codes(ktac, e, p);
    if (!any_open(p)) return false;
    preset_fractions();
    l = load_element(w, ie);
    for (int32_t i = 1; i <= l.ndle; ++i) w.vdle(i) = vutac((e - 1) * tact2.word(14) + i);
    return true;
}

// The laws whose points the Coulomb test follows.
bool friction_law(int32_t ie) {
    const int32_t law = group_law(ie);
    return (law == 2 || law == 4) && coeri(ie) >= kTiny;
}

// The points of a friction law in 2D are returned from the trial stress of
// their step: the elastic stress of the slip since the converged state.
// In 3D a sliding point has no shear stiffness along either tangent and
// its stiffness knows no direction of slide, so that the elastic trial of
// the tangent that does not slide would be handed back against no
// stiffness: 3D points keep the return of the stress reached.
bool returned_from_step(int32_t ie) { return codl.ndim == 2 && friction_law(ie); }

// A point of this code was sliding, without shear stiffness, in the
// solution the tests judge: sliding (3, 4 in 2D), stopping from a slide
// (7, 8) or opening from a slide.
bool slid(int32_t code, int32_t ndim) {
    const int32_t c = std::abs(code);
    if (ndim == 2) return c == jproc::sliding || c == jproc::sliding_back || (code > 0 && c >= jproc::stopping);
    return c == jproc::sliding || code == jproc::stopping;
}

// The opening per unit of slip of a 2D point of a friction law sliding
// forward (code 3 and what comes of it: 7, -3) or backward (4, 8, -4):
// tan(psi) with the sign of the slide, so that its stiffness holds EN -
// d GT; 0 for any other point.  K d GT = 2 d T for its shear T = K GT / 2.
double opening_per_slip(int32_t ie, int32_t code) {
    if (codl.ndim != 2 || !slid(code, 2)) return 0.0;
    const double tanpsi = std::tan(group_real(ie, 5));
    return std::abs(code) == jproc::sliding || code == jproc::stopping ? tanpsi : -tanpsi;
}

// Offset of the stresses of point k of the e-th interface element.
int64_t stress_at(int64_t e, int32_t k) { return (e - 1) * tact2.word(2) + int64_t{k - 1} * 2 * codl.ndim; }

} // namespace

void penetr(ContactWork &w, FView<int32_t> ktac, FView<double> vutac, FView<double> vui, FView<double> valph,
            double dalph, int32_t &substep) {
    const int32_t slots = tact2.word(1);
    const int64_t n = int64_t{slots} * tact2.word(12);
    for (int64_t v = 1; v <= n; ++v) valph(v) = 10.0;
    int64_t icm = 0;
    for_each_interface([&](int32_t ie, int64_t e) {
        Loaded l;
        if (!closing_candidate(w, ktac, vutac, ie, e, l)) return;
        dlelem(w.kloce, vui, model::vdimp.view(), w.vnoli, l.ndle);
        call_interface(w, ie, l, w.vdle, w.vcone, w.vnoli, 66);
        const int64_t b = (e - 1) * slots;
        for (int32_t k = 1; k <= slots; ++k) valph(b + k) = tact1.word(6 + k);
        if (tact2.word(13) != 0) icm = b + tact2.word(13);
    });
    if (icm == 0) return;
    substep = 1;
    ktac(icm) = jproc::closing;
    const double a = tact1.word(1);
    if (esexe.mexe > 3)
        fwrite(esexe.listing_unit, "(3X,'INTERPENETR : PROCEDE NO ',I1,'   ICM=',I4,4X,'ALPHAI=',E20.13)",
               tact1.procedure, static_cast<int32_t>(icm), a);
    close_within(ktac, valph, n, a, dalph);
    simult(ktac);
}

void join_at_closure(FView<int32_t> ktac, FView<int32_t> joined) {
    const int64_t n = int64_t{tact2.word(1)} * tact2.word(12);
    for (int64_t v = 1; v <= n; ++v)
        if (ktac(v) == jproc::closing) joined(v) = 1;
}

void close_within(FView<int32_t> ktac, FView<double> valph, int64_t n, double a, double dalph) {
    for (int64_t v = 1; v <= n; ++v)
        if (valph(v) - a <= a * dalph) ktac(v) = jproc::closing;
}

void simult(FView<int32_t> ktac) {
    const int32_t slots = tact2.word(1);
    struct Point {
        int64_t slot;
        int64_t element;
    };
    // The open-point candidates by their face-1 node: the pass then visits
    // only the points a closing point can reach.
    std::vector<int32_t> first(static_cast<std::size_t>(codl.nnt) + 2, 0);
    std::vector<Point> points;
    const auto lower = [](int32_t ie, InterfaceShape shape, int32_t k) {
        return model::knte(model::kpnte(ie) + lower_node(shape, k) - 1);
    };
    const auto upper = [](int32_t ie, InterfaceShape shape, int32_t k) {
        return model::knte(model::kpnte(ie) + upper_node(shape, k) - 1);
    };
    const auto spreading = [](InterfaceShape shape) { return shape != InterfaceShape::P12; };
    std::vector<int32_t> element_of;
    for_each_interface([&](int32_t ie, int64_t) { element_of.push_back(ie); });
    const auto visit = [&](auto add) {
        for (std::size_t j = 0; j < element_of.size(); ++j) {
            const int32_t ie = element_of[j];
            const InterfaceShape shape = interface_shape(model::ktype(ie));
            if (!spreading(shape)) continue;
            for (int32_t k = 1; k <= interface_points(shape); ++k)
                if (k != 5) add(ie, shape, static_cast<int64_t>(j) + 1, k);
        }
    };
    visit([&](int32_t ie, InterfaceShape shape, int64_t, int32_t k) { ++first[static_cast<std::size_t>(lower(ie, shape, k))]; });
    for (std::size_t i = 1; i < first.size(); ++i) first[i] += first[i - 1];
    points.resize(static_cast<std::size_t>(first.back()));
    std::vector<int32_t> fill(first);
    visit([&](int32_t ie, InterfaceShape shape, int64_t e, int32_t k) {
        const auto node = static_cast<std::size_t>(lower(ie, shape, k));
        points[static_cast<std::size_t>(--fill[node])] = Point{(e - 1) * slots + k, e};
    });
    visit([&](int32_t ie, InterfaceShape shape, int64_t e, int32_t k) {
        if (ktac((e - 1) * slots + k) != jproc::closing) return;
        for (const int32_t node : {lower(ie, shape, k), upper(ie, shape, k)}) {
            const auto nd = static_cast<std::size_t>(node);
            const int32_t from = nd == 0 ? 0 : first[nd - 1];
            for (int32_t q = from; q < first[nd]; ++q) {
                const Point &pt = points[static_cast<std::size_t>(q)];
                if (pt.element != e && ktac(pt.slot) == jproc::open) ktac(pt.slot) = jproc::closing;
            }
        }
    });
}

void peneto(ContactWork &w, FView<int32_t> ktac, FView<double> vutac, FView<double> vui, FView<double> vtrav,
            int32_t &penetration) {
    const int32_t slots = tact2.word(1), ndim = codl.ndim;
    const double saved = tact1.word(1);
    tact2.word(13) = 0;
    for (int32_t i = 1; i <= reso.neq; ++i) vtrav(i) = vui(i);
    for_each_interface([&](int32_t ie, int64_t e) {
        Loaded l;
        if (!closing_candidate(w, ktac, vutac, ie, e, l)) return;
        FView<double> u0 = w.vnoli, u1 = w.vnoli.at(int64_t{l.ndle} + 1);
        dlelem(w.kloce, vtrav, model::vdimp.view(), u0, l.ndle);
        dlelem(w.kloce, vui, model::vdimp.view(), u1, l.ndle);
        call_interface(w, ie, l, w.vdle, w.vcone, u0, 66);
        const InterfaceShape shape = interface_shape(model::ktype(ie));
        const int64_t b = (e - 1) * slots;
        bool corrected = false;
        for (int32_t k = 1; k <= interface_points(shape); ++k) {
            if (shape == InterfaceShape::H16 && k == 5) continue;
            const double a = tact1.word(6 + k);
            if (a > 1.0) continue;
            ktac(b + k) = jproc::closing;
            int32_t dofs[2] = {(lower_node(shape, k) - 1) * ndim, (upper_node(shape, k) - 1) * ndim};
            double s0 = 0.0, s1 = 0.0;
            for (const int32_t d0 : dofs)
                for (int32_t c = 1; c <= ndim; ++c) {
                    s0 += std::fabs(u0(d0 + c));
                    s1 += std::fabs(u1(d0 + c));
                }
            const bool scale = s1 - a * s0 >= kTiny;
            for (const int32_t d0 : dofs)
                for (int32_t c = 1; c <= ndim; ++c) u0(d0 + c) = scale ? a * u0(d0 + c) : u1(d0 + c);
            if (scale) penetration = corrected = true;
        }
        if (shape == InterfaceShape::H16 && tact1.word(11) <= 1.0) {
            bool open_left = false;
            for (int32_t k = 1; k <= 9; ++k) open_left = open_left || (k != 5 && ktac(b + k) == jproc::open);
            if (!open_left) ktac(b + 5) = jproc::closing;
        }
        if (corrected)
            for (int32_t i = 1; i <= l.ndle; ++i)
                if (w.kloce(i) > 0) vui(w.kloce(i)) = u0(i);
    });
    tact1.word(1) = saved;
}

void conloc(ContactWork &w, FView<double> vui, FView<int32_t> ktac, FView<double> target, bool predict) {
    const int32_t per_element = tact2.word(2);
    for (int64_t i = 1; i <= int64_t{per_element} * tact2.word(12); ++i) target(i) = 0.0;
    for_each_interface([&](int32_t ie, int64_t e) {
        const int32_t p = point_count(w, ie);
        if (p == 0) return;
        load_codes(ktac, e, p);
        bool carrying = false;
        for (int32_t k = 1; k <= p; ++k) carrying = carrying || stress_carrying(tact2.word(2 + k));
        if (!carrying) return;
        // The sliding points of the friction laws take the elastic shear of
        // their slip, the trial shear that the friction test judges, and
        // the normal stress of their stiffness.
        const bool trial = predict && returned_from_step(ie);
        if (trial)
            for (int32_t k = 1; k <= p; ++k)
                if (slid(tact2.word(2 + k), codl.ndim)) tact2.word(2 + k) = jproc::contact;
        const Loaded l = load_element(w, ie);
        dlelem(w.kloce, vui, model::vdimp.view(), w.vdle, l.ndle);
        place_face2(w, ie);
        for (int32_t i = 1; i <= per_element; ++i) w.vcone(i) = 0.0;
        call_interface(w, ie, l, w.vdle, w.vcone, element_normals(w, ie), 76);
        for (int32_t k = 1; k <= p && trial; ++k) {
            const int64_t at = int64_t{k - 1} * 2 * codl.ndim;
            w.vcone(at + 2) -= 2.0 * opening_per_slip(ie, ktac((e - 1) * tact2.word(1) + k)) * w.vcone(at + 3);
        }
        for (int32_t i = 1; i <= per_element; ++i) target((e - 1) * per_element + i) = w.vcone(i);
    });
}

void decol(FView<double> sig, FView<double> dsig, FView<int32_t> ktac, FView<double> valph, double dalph,
           int32_t &substep, int32_t &opening, FView<int32_t> joined) {
    const int32_t slots = tact2.word(1), ndim = codl.ndim;
    const int64_t n = int64_t{slots} * tact2.word(12);
    for (int64_t v = 1; v <= n; ++v) valph(v) = 10.0;
    double alphd = 10.0;
    int64_t icd = 0;
    // The fraction at which point k's normal stress reaches RT; true when
    // the point can open.
    const auto test = [&](int64_t e, int32_t k, double rt) {
        const int64_t b = (e - 1) * slots, at = stress_at(e, k) + ndim;
        const double s = sig(at), ds = dsig(at);
        // A point that joined the contact at closure opens at no fraction
        // of 0 (that of a point at RT whose stress grows is 0 too).
        if (joined.size() > 0 && joined(b + k) != 0 && (s > rt || (ds > 0.0 && s >= rt))) return;
        if (s > rt) {
            valph(b + k) = 0.0;
            icd = b + k;
            alphd = 0.0;
        } else if (ds > 0.0) {
            const double a = (rt - s) / ds;
            valph(b + k) = a;
            if (a <= alphd) {
                icd = b + k;
                alphd = a;
            }
        }
    };
    for_each_interface([&](int32_t ie, int64_t e) {
        if (group_law(ie) == 1) return;
        const double rt = group_real(ie, 2);
        const InterfaceShape shape = interface_shape(model::ktype(ie));
        const int32_t p = interface_points(shape);
        const int64_t b = (e - 1) * slots;
        if (shape != InterfaceShape::P12 && std::fabs(rt) > kTiny) {
            const int32_t m = shape == InterfaceShape::Q6 ? 2 : 5;
            if (!stress_carrying(ktac(b + m))) return;
            test(e, m, rt);
            for (int32_t k = 1; k <= p; ++k) valph(b + k) = valph(b + m);
        } else {
            for (int32_t k = 1; k <= p; ++k)
                if (stress_carrying(ktac(b + k))) test(e, k, rt);
        }
    });
    const double a = tact1.word(1);
    if (alphd - a > a * dalph) return;
    substep = 1;
    opening = 1;
    const double reduced = std::min(alphd, a);
    tact1.word(1) = reduced;
    if (a - alphd > dalph * reduced)
        for (int64_t v = 1; v <= n; ++v)
            if (ktac(v) == jproc::closing) ktac(v) = jproc::open;
    for (int64_t v = 1; v <= n; ++v)
        if (valph(v) - reduced <= dalph * reduced) ktac(v) = -ktac(v);
    if (esexe.mexe > 3)
        fwrite(esexe.listing_unit, "(1P,3X,'DECOL     ICD=',I4,4X,'ALPHD=',E20.13)", static_cast<int32_t>(icd), alphd);
}

void decolo(FView<double> sig, FView<double> dsig, FView<int32_t> ktac, int32_t &opening) {
    const int32_t slots = tact2.word(1), ndim = codl.ndim;
    for_each_interface([&](int32_t ie, int64_t e) {
        if (group_law(ie) == 1 || coeri(ie) < kTiny) return;
        const double rt = group_real(ie, 2);
        const int32_t p = interface_points(interface_shape(model::ktype(ie)));
        for (int32_t k = 1; k <= p; ++k) {
            int32_t &code = ktac((e - 1) * slots + k);
            const int64_t at = stress_at(e, k) + ndim;
            if (stress_carrying(code) && rt < sig(at) + dsig(at)) {
                code = -code;
                opening = 1;
            }
        }
    });
}

namespace {

// What the Coulomb criterion of laws 2 and 4 judges at an interface point:
// the normal stress, the tangential stress (2D: signed) and the shear
// measure.  In 3D both laws judge the resultant of the two shears: bounded
// one by one along the tangents of the point's frame, the criterion would
// turn with the mesh (a slide at 30 degrees to them carried 1.37 times its
// limit).
struct CoulombPoint {
    double sn = 0.0, t = 0.0, shear = 0.0;
    double criterion(double c, double tanphi) const { return sn * tanphi + shear - c; }
};

CoulombPoint coulomb_point(int32_t ndim, FView<double> vsig, int64_t at) {
    CoulombPoint p;
    if (ndim == 2) {
        p.sn = vsig(at + 2);
        p.t = vsig(at + 3);
        p.shear = std::fabs(p.t);
    } else {
        p.sn = vsig(at + 3);
        p.t = std::hypot(vsig(at + 5), vsig(at + 6));
        p.shear = p.t;
    }
    return p;
}

} // namespace

namespace {

// The trial stress of a point over its step: the stress reached (block 1 of
// vsig) with what the returns of the step took from it (block 3).
struct StepTrial {
    double values[6] = {};
    StepTrial(FView<double> vsig, int64_t at) {
        const int64_t s = int64_t{tact2.word(2)} * tact2.word(12);
        for (int32_t i = 1; i <= 2 * codl.ndim; ++i) values[i - 1] = vsig(at + i) + vsig(2 * s + at + i);
    }
    FView<double> view() { return FView<double>(values, 2 * codl.ndim); }
};

} // namespace

void frotte(FView<int32_t> ktac, FView<double> vsig, FView<double> vcrit, int32_t &friction, int32_t &reassemble) {
    const int32_t slots = tact2.word(1), ndim = codl.ndim;
    const int64_t n = int64_t{slots} * tact2.word(12);
    for (int64_t v = 1; v <= n; ++v) vcrit(v) = -10.0;
    for_each_interface([&](int32_t ie, int64_t e) {
        if (!friction_law(ie)) return;
        const int32_t law = group_law(ie);
        const double c = group_real(ie, 3), tanphi = std::tan(group_real(ie, 4));
        const int32_t p = interface_points(interface_shape(model::ktype(ie)));
        for (int32_t k = 1; k <= p; ++k) {
            const int64_t slot = (e - 1) * slots + k;
            int32_t &code = ktac(slot);
            if (code <= 0) continue;
            // The opening that the stiffness of a dilatant sliding point gave
            // it in the solution is plastic: block 1 plus block 3 stays the
            // elastic trial of the step.
            if (returned_from_step(ie) && slid(code, ndim)) {
                const int64_t at = stress_at(e, k), s = int64_t{tact2.word(2)} * tact2.word(12);
                vsig(2 * s + at + 2) += 2.0 * opening_per_slip(ie, code) * vsig(s + at + 3);
            }
            StepTrial trial(vsig, stress_at(e, k));
            const CoulombPoint q = coulomb_point(ndim, trial.view(), 0);
            const double f = q.criterion(c, tanphi);
            // A sliding point is judged, shear or none (the apex may have
            // taken it): it slides on while past its criterion in its own
            // direction, else it stops.  In 2D it is judged on its trial
            // stress and the return (modif6) settles what its trial shear
            // left, whether it slides on or stops.
            if (slid(code, ndim)) {
                if (ndim == 2) vcrit(slot) = f;
                const bool back = code == jproc::sliding_back;
                const bool turned = ndim == 2 && (back ? q.t > 0.0 : q.t < 0.0);
                const bool stops = f <= 0.0 || turned;
                if (stops) {
                    code = back ? jproc::stopping_back : jproc::stopping;
                    reassemble = 1;
                }
                if (returned_from_step(ie) || !stops) friction = 1;
                continue;
            }
            // A sticking point past its criterion starts to slide.
            if (q.shear < kTiny) continue;
            if (ndim == 2) vcrit(slot) = f;
            if (code == jproc::closing || f <= 0.0 || (law == 4 && code != jproc::contact)) continue;
            code = ndim == 2 && q.t < 0.0 ? jproc::starting_back : jproc::starting_to_slide;
            friction = reassemble = 1;
        }
    });
}

int32_t friction_excess(FView<int32_t> ktac, FView<double> vsig, double tol,
                        const std::function<void(int32_t, int32_t, double, double, double)> &report) {
    const int32_t slots = tact2.word(1), ndim = codl.ndim;
    int32_t count = 0;
    for_each_interface([&](int32_t ie, int64_t e) {
        const int32_t law = group_law(ie);
        if ((law != 2 && law != 4) || coeri(ie) < kTiny) return;
        const double c = group_real(ie, 3), tanphi = std::tan(group_real(ie, 4));
        const int32_t p = interface_points(interface_shape(model::ktype(ie)));
        for (int32_t k = 1; k <= p; ++k) {
            const int32_t code = ktac((e - 1) * slots + k);
            if (code <= 0 || code == jproc::closing) continue;
            const CoulombPoint q = coulomb_point(ndim, vsig, stress_at(e, k));
            if (q.shear < kTiny) continue;
            const double f = q.criterion(c, tanphi);
            if (f <= tol * (std::fabs(c) + std::fabs(q.sn) * tanphi + q.shear)) continue;
            ++count;
            report(ie, k, q.sn, q.t, f);
        }
    });
    return count;
}

namespace {

bool released(int32_t code, int32_t ndim) {
    return code < 0 || (ndim == 2 ? code >= 3 && code <= 6 : code == 3 || code == 5);
}

} // namespace

bool coulomb_return(FView<double> sig, FView<double> change, int32_t code, double k, double c, double tanphi,
                    double tanpsi, double o, double crit, int32_t ndim) {
    if (ndim == 2) {
        double &sn = sig(2), &t = sig(3);
        if (std::fabs(t) < kTiny) return false;
        const double dl = o * crit, dsn = k * dl * tanpsi;
        change(2) = dsn;
        sn -= dsn;
        if (sn * tanphi - c > 0.0) {
            change(3) = t;
            t = 0.0;
            return true;
        }
        double dt = dl * k / 2.0;
        if (code == jproc::sliding_back || code == jproc::starting_back) dt = -dt;
        change(3) = dt;
        t -= dt;
        return false;
    }
    // 3D: the resultant shear returns along its own direction.
    double &sn = sig(3);
    const double t = std::hypot(sig(5), sig(6));
    if (t < kTiny) return false;
    const double a = sn * tanphi - c;
    if (a > 0.0) {
        change(5) = sig(5);
        change(6) = sig(6);
        sig(5) = sig(6) = 0.0;
        return true;
    }
    const double excess = t + a;
    if (excess > 0.0) {
        const double dt = excess * o * k / 2.0;
        change(3) = k * excess * o * tanpsi;
        for (const int32_t comp : {5, 6}) {
            change(comp) = dt * sig(comp) / t;
            sig(comp) -= change(comp);
        }
        sn -= change(3);
    }
    return false;
}

bool law4_return(FView<double> sig, FView<double> change, double k, double c, double tanphi, double tanpsi,
                 double cnv, int32_t ndim) {
    const int32_t n_at = ndim == 2 ? 2 : 3;
    double &sn = sig(n_at);
    const double t = ndim == 2 ? std::fabs(sig(3)) : std::hypot(sig(5), sig(6));
    if (t < kTiny) return false;
    const double f = sn * tanphi + t - c;
    if (f < 0.0) return false;
    if (sn * tanphi < 2.0 * t * tanphi * tanpsi + c) {
        const double dl = cnv * f / (k * tanphi * tanpsi + k / 2.0), dsn = k * tanpsi * dl, dt = dl * k / 2.0;
        change(n_at) = dsn;
        sn -= dsn;
        if (ndim == 2) {
            change(3) = std::copysign(dt, sig(3));
            sig(3) -= change(3);
        } else {
            change(5) = dt * sig(5) / t;
            change(6) = dt * sig(6) / t;
            sig(5) -= change(5);
            sig(6) -= change(6);
        }
        return false;
    }
    // The apex sn = C / tan(phi).  Without friction and cohesion the apex is
    // the whole compression range: the shear goes, the normal stress stays.
    const double apex = tanphi != 0.0 ? c / tanphi : sn;
    change(n_at) = sn - apex;
    sn = apex;
    if (ndim == 2) {
        change(3) = sig(3);
        sig(3) = 0.0;
    } else {
        change(5) = sig(5);
        change(6) = sig(6);
        sig(5) = sig(6) = 0.0;
    }
    return true;
}

void modif6(ContactWork &w, FView<int32_t> ktac, FView<double> vres, FView<double> vsig, FView<double> vcrit,
            int32_t opening, int32_t friction, bool predicted) {
    const int32_t slots = tact2.word(1), per_element = tact2.word(2), ndim = codl.ndim, nc = 2 * ndim;
    const int64_t s = int64_t{per_element} * tact2.word(12);
    tact3.point = 0;
    const double cfrein = frein.cfrein;
    for_each_interface([&](int32_t ie, int64_t e) {
        const int32_t p = point_count(w, ie);
        const double k = coeri(ie);
        if (k < kTiny || p == 0) return;
        load_codes(ktac, e, p);
        // The points of the friction laws are returned from the trial
        // stress of their step when the solution's stresses are trial ones.
        const bool stepwise = predicted && returned_from_step(ie);
        bool any = false;
        for (int32_t q = 1; q <= p; ++q) {
            const int32_t code = tact2.word(2 + q);
            any = any || released(code, 2) || (stepwise && slid(code, ndim));
        }
        if (!any) return;
        const Loaded l = load_element(w, ie);
        place_face2(w, ie);
        for (int32_t i = 1; i <= per_element; ++i) w.vcone(i) = 0.0;
        const int32_t law = group_law(ie);
        const double c = group_real(ie, 3), tanphi = std::tan(group_real(ie, 4)), tanpsi = std::tan(group_real(ie, 5));
        const int64_t b = (e - 1) * slots;
        int64_t candidate = 0;
        if (law == 4 && friction == 1) frein.cfrein = group_real(ie, 6);
        for (int32_t q = 1; q <= p; ++q) {
            const int32_t code = ktac(b + q);
            const int64_t at = stress_at(e, q);
            const FView<double> sig = vsig.at(at + 1), change = w.vcone.at(int64_t{q - 1} * nc + 1);
            if (code < 0 && opening != 1) continue;
            const double acceleration = law == 4 ? group_real(ie, 6) : cfrein;
            const auto return_point = [&](FView<double> stress, FView<double> taken, double a) {
                return law == 4 ? law4_return(stress, taken, k, c, tanphi, tanpsi, a, ndim)
                                : coulomb_return(stress, taken, code, k, c, tanphi, tanpsi,
                                                 a / (k * tanphi * tanpsi + k / 2.0), vcrit(b + q), ndim);
            };
            if (!stepwise) {
                if (code < 0) {
                    for (int32_t i = 1; i <= nc; ++i) {
                        change(i) = std::fabs(sig(i)) < kTiny ? 0.0 : sig(i);
                        sig(i) = 0.0;
                    }
                } else if (friction == 1 && released(code, ndim) && return_point(sig, change, acceleration)) {
                    candidate = b + q;
                }
                continue;
            }
            // The step's trial stress, what the return leaves of it and
            // what it takes.
            StepTrial left(vsig, at);
            double taken_values[6] = {};
            const FView<double> end = left.view(), taken(taken_values, nc);
            const bool moved = slid(code, ndim);
            if (code < 0) {
                for (int32_t i = 1; i <= nc; ++i) end(i) = 0.0;
            } else if (friction == 1 && released(code, ndim)) {
                // The return from the trial of the step is whole: the part
                // of the excess a partial return keeps would be handed back,
                // the next time, against a point without shear stiffness,
                // which swings the slip to and fro.  What a point that
                // slides on takes of it is shared below.
                if (return_point(end, taken, 1.0)) candidate = b + q;
            } else if (!moved) {
                continue;
            }
            // The change is taken against the stress the solution carried:
            // without shear stiffness it kept the shear it had, and a
            // dilatant one, whose stiffness holds EN - d GT, handed on a
            // shear -d dSN with its normal stress increment dSN.
            // A point that slid in the solution and slides on moves only
            // the share CFREIN (CNV under law 4) of the way from the stress
            // it carried to its return: its limit follows its normal stress,
            // which the shear handed back moves in turn, and handed back
            // whole that change can swing the normal stresses to and fro
            // from one iteration to the next (a block pushed at once).  The
            // change left at convergence is nothing: the point is on its
            // limit.  A share outside (0, 1) moves it the whole way.
            const bool sliding_on = moved && code > 0 && friction == 1 && released(code, ndim);
            const double share = sliding_on && acceleration > 0.0 && acceleration < 1.0 ? acceleration : 1.0;
            const FView<double> increment = vsig.at(s + at + 1), step_taken = vsig.at(2 * s + at + 1);
            const double dilation = moved && ndim == 2 ? opening_per_slip(ie, code) : 0.0;
            for (int32_t i = 1; i <= nc; ++i) {
                const bool shear = ndim == 2 ? i == 3 : i >= 5;
                const double carried = sig(i) - (moved && shear ? increment(i) + dilation * increment(2) : 0.0);
                if (share != 1.0) {
                    const double returned = end(i);
                    end(i) = carried + share * (returned - carried);
                    taken(i) += returned - end(i);
                }
                change(i) = code < 0 && std::fabs(carried) < kTiny ? 0.0 : carried - end(i);
                sig(i) = end(i);
                step_taken(i) = taken(i);
            }
            // The forces of the element take a stopping point too.
            if (code == jproc::stopping || code == jproc::stopping_back)
                tact2.word(2 + q) = code == jproc::stopping ? jproc::sliding : jproc::sliding_back;
        }
        if (candidate != 0) tact3.point = static_cast<int32_t>(candidate);
        call_interface(w, ie, l, w.vdle, w.vcone, element_normals(w, ie), 5);
        for (int32_t i = 1; i <= l.ndle; ++i)
            if (w.kloce(i) > 0) vres(w.kloce(i)) += w.vfe(i);
    });
}

void refuse_dilatancy_in_3d(std::string_view routine) {
    if (codl.ndim != 3) return;
    std::vector<bool> seen(static_cast<std::size_t>(elem.ngrpe) + 1, false);
    for_each_interface([&](int32_t ie, int64_t) {
        const int32_t g = model::kpgre(ie);
        if (seen[static_cast<std::size_t>(g)]) return;
        seen[static_cast<std::size_t>(g)] = true;
        const int32_t law = group_law(ie), active = model::kprop(int64_t{g - 1} * elem.ncg + elem.ncg - 1);
        const double psi = group_real(ie, 5);
        if (active != 1 || (law != 2 && law != 4) || psi == 0.0) return;
        wlig("l+e", " ");
        wlig("l+e", trim_right(message_text("TACTDILA3D")));
        refuse_group_value(routine, g, "PSI", psi * 180.0 / angle.pi);
    });
}

FArray<int32_t> full_rule_groups(int32_t icod, bool elastic_only) {
    FArray<int32_t> codes(std::max(elem.ngrpe, 1));
    codes.fill(icod);
    for (int32_t ie = 1; ie <= elem.nelt; ++ie) {
        if (!reduced_rule_leaves_free_modes(model::ktype(ie))) continue;
        const int32_t law = group_law(ie);
        if (!elastic_only || (law >= 1 && law <= 9)) codes(model::kpgre(ie)) = 1;
    }
    return codes;
}

void begin_return_step(FView<double> vsig) {
    const int64_t s = int64_t{tact2.word(2)} * tact2.word(12);
    for (int64_t i = 2 * s + 1; i <= 3 * s; ++i) vsig(i) = 0.0;
}

void increment_load(FView<double> load, FView<double> vch, FView<double> vft, FView<double> vflim, int32_t nincr,
                    int32_t incr) {
    const int32_t neq = reso.neq;
    for (int32_t c = 1; c <= cchar.nchar; ++c) {
        const int64_t at = int64_t{c - 1} * nincr + incr;
        const double f = incr == 1 ? vft(at) : vft(at) - vft(at - 1);
        for (int32_t i = 1; i <= neq; ++i) load(i) += f * vch(int64_t{c - 1} * neq + i);
    }
    if (cond.nclnz != 0)
        for (int32_t i = 1; i <= neq; ++i) load(i) += vflim(i);
}

bool shift_sliding(FView<int32_t> ktac, FView<int32_t> kinte) {
    bool changed = false;
    for_each_interface([&](int32_t ie, int64_t e) {
        for (int32_t k = 1; k <= kinte(2 * int64_t{ie}); ++k) {
            int32_t &code = ktac((e - 1) * tact2.word(1) + k);
            if (code == jproc::sliding) code = jproc::stopping, changed = true;
            if (code == jproc::sliding_back) code = jproc::stopping_back, changed = true;
        }
    });
    return changed;
}

namespace {

template <class T> void keep(FArray<T> &to, FView<T> from, int64_t count) {
    to = FArray<T>(std::max<int64_t>(count, 1));
    for (int64_t i = 1; i <= count; ++i) to(i) = from(i);
}

template <class T> void restore(FView<T> to, const FArray<T> &from, int64_t count) {
    for (int64_t i = 1; i <= count; ++i) to(i) = from(i);
}

int64_t slot_codes() { return 2 * int64_t{tact2.word(1)} * tact2.word(12); }

} // namespace

void ContactStart::take(FView<double> ut, FView<double> utac, FView<double> sig, FView<int32_t> tac,
                        FView<double> coel) {
    keep(vut, ut, reso.neq);
    keep(vutac, utac, tact2.word(15));
    keep(vsig, sig, int64_t{tact2.word(2)} * tact2.word(12));
    keep(ktac, tac, slot_codes());
    keep(vcoel, coel, int64_t{cont.nsig} * elem.nelt);
}

void ContactStart::put_back(FView<double> ut, FView<double> utac, FView<double> sig, FView<int32_t> tac,
                            FView<double> coel) const {
    restore(ut, vut, reso.neq);
    restore(utac, vutac, tact2.word(15));
    restore(sig, vsig, int64_t{tact2.word(2)} * tact2.word(12));
    restore(tac, ktac, slot_codes());
    restore(coel, vcoel, int64_t{cont.nsig} * elem.nelt);
}

void xvtact(ContactWork &w, FView<double> vuitac, FView<double> vui) {
    for_each_interface([&](int32_t ie, int64_t e) {
        int32_t nnel = 0, ndle = 0, prescribed = 0;
        caloce(model::knte, model::kpnte, ie, model::kdlnc, model::kneq, w.kloce, prescribed, model::ktype(ie),
               codl.ndln, nnel, ndle);
        dlelem(w.kloce, vui, model::vdimp.view(), vuitac.at((e - 1) * tact2.word(14) + 1), ndle);
    });
}

void nultac(FView<double> vsig, FView<double> vutac) {
    for_each_interface([&](int32_t ie, int64_t e) {
        if (coeri(ie) != 0.0) return;
        for (int32_t i = 1; i <= tact2.word(2); ++i) vsig((e - 1) * tact2.word(2) + i) = 0.0;
        for (int32_t i = 1; i <= tact2.word(14); ++i) vutac((e - 1) * tact2.word(14) + i) = 0.0;
    });
}

void charge(FView<double> work, FView<double> total, FView<double> vft, int32_t n, int32_t nincr) {
    const int32_t ndlt = codl.ndlt;
    for (int32_t i = 1; i <= ndlt; ++i) total(i) = 0.0;
    if (cchar.nchar < 1) return;
    io_rewind(fchar.unit_vectors);
    for (int32_t c = 1; c <= cchar.nchar; ++c) {
        const double factor = vft(int64_t{c - 1} * nincr + n);
        read_load_record(work, "CHARGE");
        for (int32_t i = 1; i <= ndlt; ++i) total(i) += factor * work(i);
    }
}

} // namespace voran
