// What the materials of the element groups ask of a non-linear analysis
// (calgor: stiffness updates, symmetry, reinforcement, damage, the method
// and the execution), and the initial constitutive pass (inipla).
#include "fe/element_vectors.hpp"
#include "fe/family_dispatch.hpp"
#include "fe/localisation.hpp"
#include "fe/shapes/integration.hpp"
#include "fe/workfiles.hpp"
#include "kernel/display.hpp"
#include "kernel/fortio/format.hpp"
#include "kernel/messages.hpp"
#include "kernel/text.hpp"
#include "laws/classical/gauss_point.hpp"
#include "laws/toolbox/toolbox.hpp"
#include "modules/nonlinear/duvu.hpp"
#include "output/group_index.hpp"
#include "records/families.hpp"
#include "records/fe.hpp"
#include "records/model.hpp"
#include "records/modules.hpp"
#include "records/output.hpp"

#include <climits>
#include <cmath>
#include <string>

namespace voran {

namespace {

// Column of the method-change warnings.
constexpr int32_t kWarningColumn = 11;
// Room of the parameter lists that the toolbox returns for one block.
constexpr int64_t kBlockParameters = 100;

// The integer part of a real property that holds a count or a code; a value
// no integer can hold gives INT32_MIN, which no rule accepts.
int32_t integer_part(double x) {
    if (!(std::fabs(x) < 2147483648.0)) return INT32_MIN;
    return static_cast<int32_t>(x);
}

void change_method(int32_t &imet, int32_t reason) {
    afchme(kWarningColumn, imet, 1, reason);
    imet = 1;
}

// What the scan keeps from one group to the next.
struct ScanState {
    int32_t non_associated = 0; // NA: 1 a non-associated law, 2 one accepted as associated (option RGT)
    int32_t variant = 1;
    bool unsymmetric_step = false; // a law whose step under the tangent method has an unsymmetric tangent
};

// The properties of group g.
struct GroupProperties {
    FView<int32_t> k; // integer properties, k(1) the material model
    FView<double> p;  // real properties P(1), P(2), ...
};

// B1: a toolbox group (material model 10000).  Returns its elastic-law code.
int32_t scan_toolbox_group(int32_t g, GroupProperties &group, ScanState &s) {
    FView<int32_t> k = group.k;
    k(elem.ncg - 2) = g;
    const int32_t elastic_law = k(3);
    if (k(15) > 0) {
        if (tbmul.ecm == 0) tbmul.ecm = 1;
        matini.per_increment = 2;
    }
    inikbo(k, group.p, codl.ndim);
    int32_t elasticity_class = 0;
    cielas(k, elasticity_class);
    if (elasticity_class == 1 || elasticity_class == 3) matini.tangent = 1;
    if ((elasticity_class == 3 || elasticity_class == 8) && matini.per_increment <= 0) matini.per_increment = 1;

    FArray<double> list1(kBlockParameters), list2(kBlockParameters), work(kBlockParameters);
    const int32_t reinforcements = k(13);
    if (reinforcements != 0) {
        if (tibrex.value == 0) tibrex.value = 2;
        for (int32_t r = 1; r <= reinforcements; ++r) {
            par000(k, group.p, list1.view(), list2.view(), work.view(), 3, r);
            if (list2(2) != 0.0) {
                matini.tangent = 1;
                tibrex.value = 1;
            }
        }
    }
    for (int32_t mechanism = 1; mechanism <= 3; ++mechanism) {
        par000(k, group.p, list1.view(), list2.view(), work.view(), 2, mechanism);
        if (list1(1) >= 1.0 && list2(1) != 0.0 && s.non_associated == 0) s.non_associated = 1 + proto.rgt;
    }
    return elastic_law;
}

// One reinforcement count of material model 43: 1 to 3 inclusions are
// active, 0 none; anything else is refused.
void reinforcement_count(double value) {
    const int32_t count = integer_part(value);
    if (count > 0) tibrex.value = 1;
    if (count < 0 || count > 3) msgerr("CALGOR", 1004, 1, 9999);
}

// The two-surface laws (Vermeer 16, Cambou 28, Lade 31, the test models 32
// and 33, the rock model 36: the Gauss-point procedure of two surfaces)
// give the tangent method no tangent (the point tangent takes a criterion
// of one surface): refused here, naming the group, before anything is
// solved.
void refuse_tangent_method_without_tangent(int32_t g, int32_t imod, int32_t imet) {
    if (imet != 2 || imod < 1 || imod > 100 || procedure_code(imod) != 1) return;
    refuse_group_law("CALGOR", g, imod, "DUVUSANSTG", "IMET", imet);
}

// B3: the rules of the material models, in order.
void model_rules(int32_t g, GroupProperties &group, int32_t elastic_law, int32_t &imet, ScanState &s) {
    const int32_t imod = group.k(1), kind = group.k(2);
    FView<double> p = group.p;
    if (imod == 16 || imod == 17 || imod == 95) s.non_associated = 1;
    if (imod == 94) s.variant = 3;
    if (imod == 83) {
        imet = 2;
        s.variant = 2;
    }
    if (imod == 25) matini.tangent = 1;
    // The Duncan laws (81, 82) under the tangent method: the first solution
    // too takes the points' own moduli (the solids' tangent), not the
    // group's E.
    if ((imod == 81 || imod == 82) && imet == 2) matini.tangent = 1;
    if (elastic_law == 1) matini.tangent = 1;
    if (elastic_law == 3 || elastic_law == 4) {
        if (matini.per_increment <= 0) matini.per_increment = 1;
        matini.tangent = 1;
    }
    if (imod == 43) {
        if (tibrex.value == 0) tibrex.value = 2;
        const int32_t families = integer_part(p(7));
        if (families == 1 || families == 2) reinforcement_count(p(8));
        if (families == 2) reinforcement_count(p(8 + 4 * codl.ndim));
        if (imet > 10) change_method(imet, 2);
        return;
    }
    if ((imod == 10 || imod == 19 || imod == 88) && kind == 3 && imet > 1) change_method(imet, 4);
    if (imod == 40 && (kind != 1 || codl.ndim == 3)) refuse_anisotropic_tresca("CALGOR", g);
    if (imod == 42 && codl.ndim == 3) msgerr("CALGOR", 416, 1, 9999);
}

} // namespace

void refuse_anisotropic_tresca(std::string_view routine, int32_t g) {
    print_empty_line();
    afqcq("LECPROPGR", fixed(fformat1("(I7)", g), 10), " ", 7);
    msgerr(routine, 415, 1, 9999);
}

bool group_has_inclusions(FView<int32_t> kprop, FView<double> vprop) {
    const int32_t imod = kprop(1);
    if (imod == 43) {
        const int32_t families = integer_part(vprop(7));
        return families == 1 || families == 2;
    }
    return imod == 10000 && kprop(13) != 0;
}

void calgor(FView<int32_t> kprop, FView<double> vprop, FView<std::string> ktype, FView<int32_t> kpgre,
            int32_t &imet, int32_t &variant) {
    ScanState s;
    matini.tangent = 0;
    const int32_t ncg = elem.ncg, nreal = elem.ncm + elem.nprel;
    const GroupIndex index = group_element_index(kpgre, elem.nelt, elem.ngrpe);
    for (int32_t g = 1; g <= elem.ngrpe; ++g) {
        const int32_t first = index.first_element(g);
        if (first == 0) continue;
        int32_t continuum = 0, beam = 0, bar = 0;
        family_indicators(family_of_type(ktype(first), "NUFAMG"), continuum, beam, bar);
        GroupProperties group{kprop.at(int64_t(g - 1) * ncg + 1), vprop.at(int64_t(g - 1) * nreal + 1)};
        const int32_t imod = group.k(1);
        if (continuum == 1) {
            int32_t elastic_law = 0;
            if (imod == 10000) {
                elastic_law = scan_toolbox_group(g, group, s);
            } else if (imod == 10 || imod == 13 || imod == 20 || imod == 14 || imod == 21 || imod == 22 ||
                       imod == 23 || imod == 43 || imod == 44) {
                // Friction and dilatancy angles at P(5) and P(6).
                if (std::fabs(group.p(5) - group.p(6)) >= 0.001) s.non_associated = 1;
            } else if (imod == 98) {
                if (std::fabs(group.p(11) - group.p(12)) >= 0.001) s.non_associated = 1;
            } else if (imod == 90 || imod == 91) {
                // Their criterion's friction and dilatancy angles.
                if (std::fabs(group.p(12) - group.p(13)) >= 0.001) s.non_associated = 1;
            }
            refuse_tangent_method_without_tangent(g, imod, imet);
            model_rules(g, group, elastic_law, imet, s);
            // The critical-state and cap models return a step of the
            // tangent method in parts: its tangent is not symmetric.
            if (imod == 18 || imod == 30 || imod == 38 || imod == 49) s.unsymmetric_step = true;
        } else if (beam == 1 && imod == 2) {
            if (matini.per_increment <= 0) matini.per_increment = 1;
        }
    }

    // C: the method that the whole model allows.
    if (imet > 1 && gespou.value != 0) change_method(imet, 3);
    if (s.non_associated == 1) {
        if (imet == 2 || imet == 4) asse.nsym = 1;
        if (tbmul.ecm > 0) {
            if (imet != 1) change_method(imet, 6);
        } else if (!(imet == 101 || imet <= 9 || imet == 12 || imet == 13)) {
            change_method(imet, 1);
        }
    } else if (tbmul.ecm > 0 && imet != 1) {
        change_method(imet, 6);
    }
    if (s.unsymmetric_step && imet == 2) asse.nsym = 1;
    variant = s.variant;
}

bool gets_initial_pass(std::string_view type, int32_t imod) {
    if (type.starts_with("CO") || type.starts_with("CM")) return gescoq.nonlinear != 0;
    if (type.starts_with("BB") || type.starts_with("KR")) return true;
    if (type.starts_with("EJ")) return false;
    // Multifibre beams (PT of model 5, PP of models 5 to 10): each fibre's
    // law sets its starting state there (the strength of a hardening fibre).
    if ((type.starts_with("PT") && imod == 5) || (type.starts_with("PP") && imod >= 5 && imod <= 10)) return true;
    return imod == 4 || (imod > 11 && imod != 46 && imod != 66 && imod != 98);
}

bool repeats_initial_pass(std::string_view type, FView<int32_t> k) {
    const int32_t ifam = family_of_type(type, "INIPLA");
    if (ifam >= 431 && ifam <= 437) return true;
    int32_t continuum = 0, beam = 0, bar = 0;
    family_indicators(ifam, continuum, beam, bar);
    if (beam == 1) return k(1) == 2;
    if (continuum != 1 || k(1) != 10000) return false;
    if (k(15) > 0) return true;
    int32_t elasticity_class = 0;
    cielas(k, elasticity_class);
    return elasticity_class == 3 || elasticity_class == 8;
}

void inipla(FArray<int32_t> &knte, FArray<int32_t> &kpnte, FArray<std::string> &ktype, FArray<int32_t> &kpgre,
            FArray<int32_t> &kprop, FArray<double> &vprop, int32_t int_unit, FView<int32_t> kinte,
            FView<double> vint, FView<double> vcoel, FView<double> vplas, FView<double> vnoli, FView<double> vcone,
            FArray<double> &vcorg, FView<double> vcore, FView<int32_t> kloce, FView<double> vdle, FView<double> vke,
            FView<double> vfe, Rgdt &rgdt, InitialPass pass, ElementRoutine routine) {
    typea.name = std::string(8, ' ');
    const int32_t nelt = elem.nelt, ncs1 = cont.nsig;
    for (int32_t e = 1; e <= nelt; ++e) {
        const int32_t g = kpgre(e);
        const std::string &type = ktype(e);
        for (int32_t i = 1; i <= ncs1; ++i) vcone(i) = vcoel(int64_t(e - 1) * ncs1 + i);
        int32_t nnel = 0, npi = 0;
        cacore(knte, kpnte, e, vcorg, vcore, codl.ndim, nnel);
        levint(knte, kpnte, ktype, kpgre, e, kprop, kinte, int_unit, vint, pint.lpint, npi, routine);
        ElementCall c = group_element_call(knte, kpnte, kprop, vprop, e, g);
        if (!gets_initial_pass(type, c.kprop(1))) continue;
        // A group whose phase (option ACT) has not come is left out, as the
        // residual passes leave it out (model 25 excepted).
        const bool phased = murta.words(1) == 1 && c.kprop(1) != 25;
        if (phased && bfgs.incr < murta.words(g + 1)) continue;
        if (pass == InitialPass::repeating_groups && !repeats_initial_pass(type, c.kprop) &&
            !(phased && bfgs.incr == murta.words(g + 1)))
            continue;

        lvlong(e, lvec.npage, pinl.value, vnoli, lvec.lbuf, vplas, fvec.unit);
        c.vcore = vcore;
        c.kloce = kloce;
        c.vdle = vdle;
        c.vke = vke;
        c.vfe = vfe;
        c.vint = vint;
        c.vpts = vcone;
        c.vlong = vnoli;
        call_element(c, routine, e, nnel, nnel * jddl(type), type, npi, rgdt.icod);
        evlong(e, nelt, lvec.npage, pinl.value, vnoli, lvec.lbuf, vplas, fvec.unit);
    }
}

} // namespace voran
