// Module VOVA: the execution after the options.  The initial state (step 0)
// takes the thermal data of instant 1, the loads and initial stresses of
// the load cases and is stored; then every step k:
//   - the nodal temperatures and hydration degrees of instant k + 1 and
//     their increments (a DEVO results file, a transfer file, or nothing);
//   - the imposed stress increments dsigma_th of the step at the points,
//     added to the stresses; the creep relaxation of model 55 (515);
//   - K_t du = F(k + 1) + F_lim - F_int(sigma) + R(k), K_t the tangent at
//     the points' hydration degrees, R(k) the residual left by step k - 1
//     (without iterations, that of an INI file at the first step only);
//   - the stress increments of the solution (713); with the iteration
//     mode, the residual of the law's update (513) and the convergence test,
//     up to NITER iterations; then the end-of-step pass of the law (514) on
//     the mechanical increment sigma(end) - sigma(start) - dsigma_th;
//   - the element results, printed and stored.
#include "modules/concrete/early_age/vova.hpp"

#include "fe/family_dispatch.hpp"
#include "fe/nodal_print.hpp"
#include "fe/recovery.hpp"
#include "fe/element_helpers.hpp"
#include "fe/residuals.hpp"
#include "fe/result_loops.hpp"
#include "fe/shapes/integration.hpp"
#include "fe/skyline_assembly.hpp"
#include "kernel/display.hpp"
#include "kernel/fortio/format.hpp"
#include "kernel/fortio/units.hpp"
#include "kernel/lineio.hpp"
#include "kernel/messages.hpp"
#include "kernel/run_files.hpp"
#include "kernel/unit_table.hpp"
#include "laws/concrete/fibre_section.hpp"
#include "laws/concrete/hydrating_concrete.hpp"
#include "model/cond.hpp"
#include "modules/concrete/early_age/early_age_passes.hpp"
#include "modules/concrete/early_age/mesh_correspondence.hpp"
#include "modules/concrete/early_age/transfer_files.hpp"
#include "modules/linear/line.hpp"
#include "modules/nonlinear/nonlinear.hpp"
#include "output/group_results.hpp"
#include "output/nonlinear_outputs.hpp"
#include "output/results_file.hpp"
#include "records/fe.hpp"
#include "records/kernel.hpp"
#include "records/model.hpp"
#include "records/model_arrays.hpp"
#include "records/modules.hpp"
#include "records/output.hpp"
#include "records/solvers.hpp"
#include "solvers/solver_interface.hpp"
#include "solvers/sparse_assembly.hpp"

#include <algorithm>
#include <climits>
#include <string>
#include <vector>

namespace voran {

namespace {

using namespace vova_m;

constexpr const char *kRoutine = "EXMEXO";
constexpr int32_t kEpsilonUnit = 200;

struct Run {
    VovaOptions o;
    int32_t npas1 = 0;
    int64_t al = 0;
    int32_t ipos = 0, npasl = 0; // transfer-file reader position and its step count
    int32_t nset = 0;            // result sets found by the results-file reader
    ResultsHeader header;
};

bool sparse() { return types::isolv != 0; }

EarlyAgeWork work() {
    EarlyAgeWork w;
    w.kinte = kinte.view();
    w.int_unit = fint.unit;
    w.kloce = kloce.view();
    w.vcore = vcore.view();
    w.vdle = vdle.view();
    w.vint = vint.view();
    w.vcone = vcone.view();
    w.vnoli = vnoli.view();
    return w;
}

void resou(int32_t operation, FView<double> vector) {
    int_sol::resou(vkgs.view(), vkgs.view(), vkgd.view(), vector, model::kld.view(), reso.neq, keb.view(), kpb.view(),
                   frigi.unit2, matrix.nbloc, matrix.lbloc, matrix.nrec, operation, asse, tab_mul::vaval.view());
}

// residu over all elements with option icod into g (cleared first).
void element_forces(int32_t icod, FView<double> u, FView<double> prescribed, FView<double> states, int32_t nval,
                    FView<double> stresses, FView<double> g) {
    rgdt.icod = icod;
    residu(model::vcorg, model::knte, model::kpnte, model::ktype, model::kpgre, model::kprop, model::vprop,
           model::kdlnc, FView<double>(), model::krepn, model::vrepv, model::kneq, kinte.view(), fint.unit, states,
           nval, stresses, cont.nsig, u, prescribed, 1, kloce.view(), vcore.view(), vfe.view(), vint.view(),
           vcone.view(), vdle.view(), vnoli.view(), g, 0, icod);
}

// contr over all elements with option icod, each element's values replacing
// its row of `values`.
void element_values(int32_t icod, FView<double> u, FView<double> prescribed, FView<double> states, int32_t nval,
                    FView<double> values) {
    rgdt.icod = icod;
    double none[2] = {0.0, 0.0};
    contr(model::vcorg, model::knte, model::kpnte, model::ktype, model::kpgre, model::kprop, model::vprop,
          model::kdlnc, prescribed, model::krepn, model::vrepv, model::kneq, kinte.view(), u, states, nval,
          fint.unit, kloce.view(), vcore.view(), vdle.view(), vint.view(), vcone.view(), vnoli.view(), values,
          FView<double>(none, 2), 0, icod);
}

// The tangent of option icod (21 with the points' hydration degrees, 213
// with the current states and stresses) and, with iflim, the forces of the
// prescribed increments vdim1 in vflim; then its factors.
void assemble_and_factorise(int32_t icod, int32_t iflim) {
    rgdt.icod = icod;
    const bool states = icod == 213;
    FView<double> vlong = states ? vplas.view() : valpg.view();
    const int32_t nval = states ? pinl.value : pint.npg_max;
    FView<double> stresses = states ? vcoel.view() : FView<double>();
    const int32_t nsig = states ? cont.nsig : 0;
    if (!sparse()) {
        double none[1] = {0.0};
        assem(model::vcorg, model::knte, model::kpnte, model::ktype, model::kpgre, model::kprop, model::vprop,
              model::kdlnc, vdim1.view(), model::krepn, model::vrepv, model::kneq, model::kld.view(), model::knemm,
              kinte.view(), keb.view(), vlong, nval, stresses, nsig, vum.view(), vdim2.view(), 1, fint, frigi.unit2,
              matrix.nbloc, matrix.lbloc, matrix.nrec, iflim, kloce.view(), vcore.view(), vke.view(), vfe.view(),
              vdle.view(), vint.view(), vcone.view(), vnoli.view(), vkgd.view(), vkgs.view(), FView<double>(none, 1),
              vflim.view(), icod);
    } else {
        FArray<double> none(1);
        AssemblyModel m = whole_model_sources(kinte.view(), none.view());
        m.vdimp = vdim1.view();
        m.vlong = vlong;
        m.nval = nval;
        m.vblock = stresses;
        m.nblk = nsig;
        m.vglobal = vum.view();
        m.vprescribed = vdim2.view();
        m.igather = 1;
        AssemblyWork w = element_work(kloce, vcore, vke, vfe, vdle, vint, vcone.view(), vnoli.view());
        int_sol::asscsc(rgdt, asse, m, iflim, w, tab_mul::kjcn.view(), tab_mul::kicn.view(), tab_mul::vaval.view(),
                        vflim.view());
    }
    resou(0, vtrav.view());
}

void mid_side_nodes() {
    for (FArray<double> *a : {&vteta, &vdteta, &valph, &vdalph})
        corint(a->view(), model::ktype, model::knte.view(), model::kpnte.view(), ktrv1.view());
}

// The thermal data of instant `instant` (1 the initial state).
void thermal_data(Run &r, int32_t instant) {
    const int32_t k = instant - 1;
    const int32_t istep = kpas(instant);
    if (r.o.txo == 1) {
        double time = 0.0;
        rdtexo(tabsp.view(), time, vteta.view(), vdteta.view(), valph.view(), vdalph.view(), vauxv.view(),
               vauxv2.view(), model::knte.view(), model::kpnte.view(), model::kpgre.view(), ktrav.view(),
               k == 0 ? 0 : 1, k, istep, r.o.thermal_unit, r.nset);
        dynir.time = time;
    } else if (r.o.ptx == 1) {
        double time = dynir.time;
        if (k == 0) {
            tabcor(model::vcorg.view(), model::ktype, model::kpnte.view(), model::knte.view(), kpoin.view(),
                   ktrav.view(), r.o.thermal_unit);
            r.ipos = 0;
            rdprtx(vauxv.view(), time, vteta.view(), vdteta.view(), valph.view(), vdalph.view(), r.ipos, 0, istep,
                   r.o.thermal_unit, r.npasl, kpoin.view(), 0);
            r.ipos = 1;
        }
        rdprtx(vauxv.view(), time, vteta.view(), vdteta.view(), valph.view(), vdalph.view(), r.ipos, k, istep,
               r.o.thermal_unit, r.npasl, kpoin.view(), 1);
        dynir.time = time;
    }
    if (r.o.txo == 1 || r.o.ptx == 1) {
        if (k > 0) dynir.dt = dynir.time - dynir.t0;
        deshyd(valph.view(), vdalph.view(), vteta.view(), k);
        mid_side_nodes();
    } else if (k == 0) {
        dynir.time = vtim(1);
    } else {
        dynir.dt = vtim(instant);
        dynir.time += dynir.dt;
    }
}

// The loads of instant `instant` into vfm; the stresses of the initial-stress
// cases enter vcoel at the initial state only, without INI.  Returns the
// count of initial-stress cases that entered.
int32_t loads(const Run &r, int32_t instant) {
    const int32_t ndlt = codl.ndlt, neq = reso.neq;
    for (int64_t i = 1; i <= 2 * int64_t{ndlt}; ++i) vfm(i) = 0.0;
    if (cchar.nchar <= 0) return 0;
    io_rewind(fchar.unit_vectors);
    int32_t count = 0;
    const bool takes_stresses = instant == 1 && r.o.ini == 0;
    for (int32_t c = 1; c <= cchar.nchar; ++c) {
        const int32_t isig =
            read_load_record(vfg.view(), kRoutine, takes_stresses ? vdcth.at(r.al + 1) : FView<double>());
        if (isig != 0 && takes_stresses) {
            for (int64_t i = 1; i <= r.al; ++i) vcoel(i) += vdcth(r.al + i);
            count += isig;
        }
        focond(vfg.view(), vfg.view(), model::kneq.view(), ndlt);
        const double f = vft(instant, c);
        for (int32_t j = 1; j <= neq; ++j) {
            if (isig == 0) vfm(j) += f * vfg(j);
            else vfm(ndlt + j) -= f * vfg(j);
        }
    }
    return count;
}

// Every prescribed degree of freedom takes the factor of its condition set
// at instant k + 1.  Each set is read on its own: the sets may list the same
// degrees of freedom.
void prescribed_values(int32_t instant) {
    if (cond.nclnz == 0) return;
    const int32_t ndlt = codl.ndlt;
    io_rewind(fcond.unit);
    ConditionSet set;
    for (int32_t i = 1; i <= condt.nset; ++i) {
        if (!read_condition_set(set)) conditions_file_unreadable();
        for (int32_t d : set.dofs) {
            if (d < 1 || d > ndlt) conditions_file_unreadable();
            kcl1(d) = i;
        }
    }
    for (int32_t j = 1; j <= ndlt; ++j) {
        const int32_t p = -model::kneq(j);
        if (p <= 0) continue;
        // A degree of freedom that no set lists keeps its value.
        if (kcl1(j) == 0) {
            vdim1(p) = 0.0;
            continue;
        }
        const double f = vct(instant, kcl1(j));
        vdim1(p) = f * model::vdimp(p) - vdim2(p);
        vdim2(p) = f * model::vdimp(p);
    }
}

SectionArrays section_arrays(const Run &r) {
    SectionArrays s;
    s.valpg = valpg.view();
    s.vycg = vycg.allocated() ? vycg.view() : FView<double>();
    s.vcoel = vcoel.view();
    s.vdcth = vdcth.at(r.al + 1);
    s.vplas = vplas.view();
    s.vcore = vcore.view();
    s.vint = vint.view();
    s.kinte = kinte.view();
    s.nc = cont.nsig;
    s.np = pint.npg_max;
    return s;
}

void section_summary(Run &r, int32_t mode, double dn, double dmx, double dmy) {
    newefn(model::vcorg, model::knte, model::kpnte, model::kpgre, model::ktype, model::kprop, model::vprop,
           section_arrays(r), fint, r.o.yc, r.o.xc, dn, dmx, dmy, r.o.iept, mode);
}

// The increments of the imposed normal force and moments between rows k
// and k + 1 of vnm (mode 1), or zeros.
void section_increments(int32_t k, int32_t mode, double out[3]) {
    FArray<double> d(3);
    d.fill(0.0);
    calvnmi(vnm.view(), d.view(), static_cast<int32_t>(vnm.size1()), k, mode);
    for (int32_t i = 0; i < 3; ++i) out[i] = d(i + 1);
}

// The nodal hydration copy handed to the results, its constant groups set.
void hydration_copy() {
    const int32_t nnt = codl.nnt;
    sauver(valph.view(), valph.at(nnt + 1), nnt);
    modhyd(valph.at(nnt + 1));
}

void print_displacements(FView<double> prescribed) {
    afflbl(2);
    aftitr("VECDEPLACE", 51, 4, "-");
    afflbl(2);
    prsol(model::kdlnc.view(), prescribed, model::kneq.view(), vum.view(), model::kimso.view(), ktrav.view());
}

// The element results of every printable group.  The printers read NC
// values an element, m a node: the element results hold 2 NC an element,
// node after node the m stresses then the m values of S3, and the printed
// copy takes the stresses (the first NC values of the other elements).
void print_groups(const Run &r) {
    if (impr.impcon <= 1) return;
    const int32_t nnt = codl.nnt, m = 2 * codl.ndim;
    const int64_t nc = cont.nsig;
    FArray<double> shown(std::max<int64_t>(r.al, 1));
    for (int32_t e = 1; e <= elem.nelt; ++e) {
        const int64_t block = int64_t(e - 1) * 2 * nc, row = int64_t(e - 1) * nc;
        const std::string &t = model::ktype(e);
        const bool solid = t.rfind("MB", 0) == 0 || t.rfind("MT", 0) == 0;
        for (int64_t k = 1; k <= nc; ++k) {
            const int64_t node = (k - 1) / m, c = (k - 1) % m + 1;
            shown(row + k) = solid ? (node * 2 * m + m < 2 * nc ? vdcth(block + node * 2 * m + c) : 0.0)
                                   : vdcth(block + k);
        }
    }
    FArray<double> vnod(std::max<int64_t>(int64_t{nnt} * std::max(cont.ncomp, 1), 1));
    FArray<int32_t> kcount(std::max(nnt, 1));
    std::vector<char> any(static_cast<std::size_t>(elem.ngrpe) + 1, 0), printable(any.size(), 1);
    for (int32_t e = 1; e <= elem.nelt; ++e) {
        const auto g = static_cast<std::size_t>(model::kpgre(e));
        any[g] = 1;
        const std::string &t = model::ktype(e);
        if (t.rfind("EB", 0) == 0 || t.rfind("ET", 0) == 0) printable[g] = 0;
    }
    for (int32_t g = 1; g <= elem.ngrpe; ++g)
        if (any[static_cast<std::size_t>(g)] != 0 && printable[static_cast<std::size_t>(g)] != 0)
            print_element_group(g, shown.view(), vnod.view(), kcount.view(), FView<double>(), 0);
}

void reactions(FView<double> prescribed) {
    if (impr.impsol < 0 || esexe.mexe <= 1) return;
    FArray<double> re(std::max(codl.ndlt, 1)), fc(1);
    FArray<int32_t> contact(1);
    int32_t icum = 0;
    rgdt.icod = 91;
    reacnl(model::vcorg, model::knte, model::kpnte, model::ktype, model::kpgre, model::kprop, model::vprop,
           model::kdlnc, model::krepn, model::vrepv, model::kneq, kinte.view(), fint.unit, FView<double>(), 0,
           vcoel.view(), cont.nsig, vum.view(), prescribed, 1, kloce.view(), vcore.view(), vfe.view(), vint.view(),
           vcone.view(), vdle.view(), vnoli.view(), re.view(), fc.view(), contact.view(), icum, 0, 91);
}

void store_instant(Run &r, int32_t k) {
    r.header.vtab(1) = static_cast<float>(dynir.time);
    if (ksre(k + 1) > 0) headen(r.header, 1, "TimeStep", k);
    somexo(r.o.stk_unit, r.o.stu_unit);
}

// The file of the section summary's steps, on its fixed unit; it stays open
// for a later module.
void open_epsilon_file() {
    if (!io_is_open(kEpsilonUnit)) open_side_file(kRoutine, kEpsilonUnit, "EPSILON.OUT", false);
}

void initial_state(Run &r) {
    const int32_t nnt = codl.nnt, ndim = codl.ndim;
    headfi(1, "VOVA", model::kprop.view(), model::vprop.view(), tabsp.view(), 0);
    inihead(r.header);
    kdlnc1(1) = 0;
    for (int32_t n = 1; n <= nnt; ++n) kdlnc1(n + 1) = kdlnc1(n) + ndim + 1;
    {
        const int32_t ndlt = codl.ndlt, nc = cont.nsig;
        codl.ndlt = (ndim + 1) * nnt;
        cont.nsig = 2 * nc;
        sores1("VOVA", model::kprop.view(), model::vprop.view(), kdlnc1.view());
        codl.ndlt = ndlt;
        cont.nsig = nc;
    }
    rgdt.icod = r.o.icod1;
    nolint.icod = r.o.icod1;
    integr(model::knte, model::kpnte, model::ktype, model::kpgre, model::kprop, vint.view(), kinte.view(), fint.unit,
           pint.lpint, fint.nrec_block, r.o.icod1);
    if (nefn.active == 1) {
        double d[3];
        section_increments(1, 0, d);
        section_summary(r, 1, d[0], d[1], d[2]);
    }
    thermal_data(r, 1);
    dynir.t0 = dynir.time;
    if (loads(r, 1) != 0) element_values(73, vdu.view(), vdim1.view(), valpg.view(), pint.npg_max, vcoel.view());
    nulsig(model::ktype, model::kpgre, model::kprop, model::vprop, vplas.view(), pinl.value, vcoel.view());
    dcanel(work(), vum.view(), model::vdimp.view(), vplas.view(), vcoel.view(), vdcth.view());
    float seconds = 0.0f;
    affcpu(seconds, 0, 0, 5, 50, 1);
    wlig("e", " ");
    affpdt(0, dynir.time, 0, 11);
    wlig("e", " ");
    if (impr.impsol > 0 || esexe.mexe > 0) affpdt(0, dynir.time, 11, 0);
    if (impr.impsol > 0) print_displacements(model::vdimp.view());
    hydration_copy();
    store_instant(r, 0);
    print_groups(r);
    reactions(model::vdimp.view());
}

// Stops the module on a step that did not converge in NITER iterations.
[[noreturn]] void not_converged(int32_t k, int32_t niter) {
    plas.nincr = k;
    suivic(kiter.view(), vconv.view(), k, 1);
    int32_t step = k;
    afnoco(niter, step, 31, 1);
    fwrite(eclav.screen, "(//)");
    msgerr(kRoutine, 200, 0, 9999);
}

void time_step(Run &r, int32_t k) {
    const int32_t neq = reso.neq;
    const int64_t al = r.al;
    thermal_data(r, k + 1);
    if (impr.impsol > 0 || esexe.mexe > 0) {
        affpdt(k, dynir.time, 11, 0);
        afflbl(2);
    }
    dynir.t0 = dynir.time;
    cvmexo(work(), valph.view(), valpg.view(), vdteta.view(), vteta.view(), vdalph.view(), vdcth.view(),
           vplas.view());
    if (cchar.nchar > 0) loads(r, k + 1);
    for (int64_t i = 1; i <= al; ++i) {
        vcoel(al + i) = vcoel(i);
        vcoel(i) += vdcth(i);
    }
    element_forces(515, vum.view(), vdimj.view(), vplas.view(), pinl.value, vcoel.view(), vpj.view());
    {
        const int32_t kept = nefn.forces_only;
        nefn.forces_only = 1;
        element_forces(513, vum.view(), vdim2.view(), vplas.view(), 0, vcoel.view(), vpj.view());
        nefn.forces_only = kept;
    }
    prescribed_values(k + 1);
    assemble_and_factorise(21, cond.nclnz != 0 ? 1 : 0);
    if (k == 1) {
        float seconds = 0.0f;
        affcpu(seconds, 0, 0, 5, 50, 2);
        if (esexe.mexe > 1) wlig("e", " ");
    }
    for (int32_t j = 1; j <= neq; ++j) {
        vuj(j) = 0.0;
        vpj(j) = vfm(j) + vflim(j) - vpj(j);
        vdu(j) = vpj(j) + vres(j);
    }
    if (plas.niter == 0) plas.niter = 1;
    const int32_t niter = plas.niter;
    int32_t iconv = 0, nit = 0;
    const bool iterating = r.o.mode != 0;
    // Without iterations nothing replaces the residual: the one an INI file
    // leaves enters the first solved step only.
    if (!iterating && niter > 0)
        for (int32_t j = 1; j <= neq; ++j) vres(j) = 0.0;
    if (niter > 0) {
        for (int32_t i = 1;;) {
            bfgs.iter = i;
            if (plas.imet == 2 && i > 1) assemble_and_factorise(213, 0);
            resou(1, vdu.view());
            if (sparse()) affsol(1);
            resou(2, vdu.view());
            element_values(713, vdu.view(), vdim1.view(), valpg.view(), pint.npg_max, vdcth.at(al + 1));
            for (int64_t m = 1; m <= al; ++m) {
                vcoel(m) += vdcth(al + m);
                if (nefn.active == 1 && i == 1) vdcth(al + m) += vdcth(m);
            }
            if (nefn.active == 1) {
                double d[3];
                section_increments(k, i == 1 ? 1 : 0, d);
                section_summary(r, 2, d[0], d[1], d[2]);
            }
            for (int32_t j = 1; j <= neq; ++j) {
                vum(j) += vdu(j);
                vuj(j) += vdu(j);
            }
            if (!iterating) break;
            element_forces(513, vdu.view(), vdim1.view(), vplas.view(), pinl.value, vcoel.view(), vres.view());
            for (int32_t j = 1; j <= neq; ++j) vres(j) = vfm(j) - vres(j);
            conver(vdu.view(), vuj.view(), vres.view(), vpj.view(), iterlo.tol, neq, i, k, iconv);
            nit = i;
            if (esexe.mexe > 1) afiter(i, 11, 1, ratios.word(5), "");
            if (iconv == 1) break;
            sauver(vres.view(), vdu.view(), neq);
            ++i;
            if (i > niter) break;
            if (i == 2) {
                sauver(vdim1.view(), vdimj.view(), cond.nclt);
                for (int32_t p = 1; p <= cond.nclt; ++p) vdim1(p) = 0.0;
            }
        }
    }
    // Iteration mode 0 goes on to the end of the step; a step without
    // solution (NITER below 0) still takes the end-of-step passes.
    if (iterating || niter < 0) {
        if (nefn.active == 1) {
            sefn.kappa2 = -sefn.kappa2;
            afflbl(4);
            aftitr("PARABERNOU", 16, 1, " ");
            afflbl(1);
            afvalr("BERNDEFMOY", sefn.eps0, 50, 16);
            afvalr("BERNCOURBX", sefn.kappa1, 50, 16);
            afvalr("BERNCOURBY", sefn.kappa2, 50, 16);
            afflbl(1);
            if (k == 1) open_epsilon_file();
            fwrite(kEpsilonUnit, "(I4,E10.3,E10.3,E10.3)", k, sefn.eps0, sefn.kappa1, sefn.kappa2);
            sefn.eps0 = sefn.kappa1 = sefn.kappa2 = 0.0;
        }
        if (nefn.forces_only != 1) {
            for (int64_t m = 1; m <= al; ++m) vdcth(al + m) = vcoel(m) - vcoel(al + m) - vdcth(m);
            element_forces(514, vuj.view(), vdimj.view(), vplas.view(), pinl.value, vdcth.at(al + 1), vpj.view());
        }
        bfgs.iter = nit;
        suivic(kiter.view(), vconv.view(), k, 0);
        if (impr.impsol > 0) {
            afftol(0, 0, 0, nit, ratios.word(2), ratios.word(5), ratios.word(3));
            afflbl(2);
        }
        if (iconv != 1 && nit == niter) not_converged(k, nit);
        if (esexe.mexe > 1) wlig("e", " ");
    }
    float seconds = 0.0f;
    affcpu(seconds, k, nit, 5, 50, 4);
    hydration_copy();
    dcanel(work(), vum.view(), vdim2.view(), vplas.view(), vcoel.view(), vdcth.view());
    wlig("e", " ");
    affpdt(k, dynir.time, 0, 11);
    wlig("e", " ");
    if (impr.impsol > 0) print_displacements(vdim2.view());
    store_instant(r, k);
    if (tbmul.dto == 1) {
        FArray<double> strains(std::max<int64_t>(al, 1));
        strains.fill(0.0);
        rgdt.icod = 712;
        double none[2] = {0.0, 0.0};
        contrs(model::vcorg, model::knte, model::kpnte, model::ktype, model::kpgre, model::kprop, model::vprop,
               model::kdlnc, vdim2.view(), model::krepn, model::vrepv, model::kneq, kinte.view(), vum.view(),
               FView<double>(none, 1), 0, fint.unit, kloce.view(), vcore.view(), vdle.view(), vint.view(),
               vcone.view(), vnoli.view(), strains.view(), FView<double>(none, 2), vke.view(), 0, 712);
        siggrp(strains.view(), tabsp.view(), 2);
    }
    print_groups(r);
    reactions(vdim2.view());
}

} // namespace

void exmexo_steps(int32_t npas1, const VovaOptions &o) {
    Run r;
    r.o = o;
    r.npas1 = npas1;
    r.al = int64_t{cont.nsig} * elem.nelt;
    // Every element's state and point table in memory, one page.
    const int64_t slice = std::max<int64_t>({pinl.value, pint.npg_max, 1});
    const int64_t buffer = slice * std::max(elem.nelt, 1);
    if (buffer > INT32_MAX) gsterr(kRoutine, 9999, 1);
    lvec.npage = 1;
    lvec.lbuf = static_cast<int32_t>(buffer);
    initial_state(r);
    plas.nincr = npas1 - 1;
    for (int32_t k = 1; k <= npas1 - 1; ++k) {
        bfgs.incr = k;
        time_step(r, k);
    }
    if (types::iio == 1) {
        for (int32_t *unit : {&stofac::mfacr, &stofac::mfaci})
            if (*unit > 0) ficclo(*unit);
    }
    // The restart and displacement files are complete: closed, so that a
    // later module may read them.
    for (int32_t unit : {r.o.stk_unit, r.o.stu_unit})
        if (unit > 0) ficclo(unit);
    verlec();
    wlig("e", " ");
    // In iteration mode 0 no step has an iteration count to report.
    if (plas.niter != 1 && r.o.mode != 0) suivic(kiter.view(), vconv.view(), plas.nincr, 1);
}

} // namespace voran
