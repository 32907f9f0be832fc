// RODO's increment loop: the set-up of an EXEC run (integration data, load
// vectors, initial element states, mass, stiffness and damping), then each
// increment: loads and prescribed increments, the impactor, and the
// equilibrium iterations (matrix by method and iteration, contact terms,
// effective dynamic matrix K + A0 M + A1 C, right-hand side, solve, contact
// search, residual pass, convergence test), the Newmark update and the
// outputs.
//
// The sphere or the bar moves by the structure's own average acceleration
// rule, its acceleration that of the contact force at the end of the step:
// its position, which the nodes it drives follow, and that force are
// iterated together to convergence (a Newton step on its position at every
// iteration after the first), so that the two make one scheme, which keeps
// the energy of an elastic impact; a node struck anew shares its momentum
// with it.
//
// Matrices: on the skyline path the stiffness (later its factors) in
// vkgs/vkgd, the mass in vmgs/vmgd and the damping in vcgs/vcgd, in memory
// or in blocks on their work files; on the sparse path the compressed-column
// values tab_mul::vaval, vavalm, vavalc with the solver copies pkp, pmp,
// pcp.  The contact terms go on the diagonal of each newly assembled
// stiffness once, before its factorisation or the effective matrix.
#include "modules/concrete/impact/rodo.hpp"

#include "fe/crout.hpp"
#include "fe/element_matrices.hpp"
#include "fe/matvec.hpp"
#include "fe/shapes/integration.hpp"
#include "fe/skyline_assembly.hpp"
#include "kernel/display.hpp"
#include "modules/linear/line.hpp"
#include "records/fe.hpp"
#include "records/kernel.hpp"
#include "records/laws.hpp"
#include "records/model.hpp"
#include "records/model_arrays.hpp"
#include "records/modules.hpp"
#include "records/output.hpp"
#include "records/solvers.hpp"
#include "solvers/solver_interface.hpp"
#include "solvers/sparse_assembly.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

namespace voran {

namespace {

bool sparse() { return types::isolv != 0; }

// The matrix of option code icod over the matrix-pass integration data
// (kinte1, fint word 1) at the current displacements: mode 0 the matrix, 1
// the matrix and the forces of the prescribed values `pv` into `forces`, 2
// those forces only.  Skyline: diagonal `diag`, triangle `upper`, blocks on
// `unit`; sparse: the compressed-column `values` and the solver's storage,
// the diagonal taken back through kimapd.
void assemble(int32_t icod, int32_t mode, FView<double> pv, FView<double> forces, FView<double> diag,
              FView<double> upper, int32_t unit, FView<double> values) {
    using namespace rodo_m;
    rgdt.icod = icod;
    FArray<double> none(1);
    const FView<double> f = mode == 0 ? none.view() : forces;
    if (!sparse()) {
        assem(model::vcorg, model::knte, model::kpnte, model::ktype, model::kpgre, model::kprop, model::vprop,
              model::kdlnc, pv, model::krepn, model::vrepv, model::kneq, model::kld.view(), model::knemm,
              kinte1.view(), keb.view(), vplas.view(), pinl.value, vcoel.view(), cont.nsig, vut.view(), vdimt.view(),
              1, fint, unit, matrix.nbloc, matrix.lbloc, matrix.nrec, mode, kloce.view(), vcore.view(), vke.view(),
              vfe.view(), vdle.view(), vint.view(), vcone.view(), vnoli.view(), diag, upper, vkgi.view(), f, icod);
        return;
    }
    AssemblyModel m = whole_model_sources(kinte1.view(), none.view());
    m.fint = &fint;
    m.vdimp = pv;
    m.vlong = vplas.view();
    m.nval = pinl.value;
    m.vblock = vcoel.view();
    m.nblk = cont.nsig;
    m.vglobal = vut.view();
    m.vprescribed = vdimt.view();
    m.igather = 1;
    AssemblyWork w = element_work(kloce, vcore, vke, vfe, vdle, vint, vcone.view(), vnoli.view());
    int_sol::asscsc(rgdt, asse, m, mode, w, tab_mul::kjcn.view(), tab_mul::kicn.view(), values, f);
    if (mode == 2) return;
    for (int32_t i = 1; i <= reso.neq; ++i) diag(i) = values(kimapd(i, 1));
}

// The solver on the stiffness storage: 0 factorise, 1 solve in place, 2
// refine.
void resou(int32_t operation, FView<double> vector) {
    using namespace rodo_m;
    int_sol::resou(vkgs.view(), vkgi.view(), vkgd.view(), vector, model::kld.view(), reso.neq, keb.view(), kpb.view(),
                   frigi.unit2, matrix.nbloc, matrix.lbloc, matrix.nrec, operation, asse, tab_mul::vaval.view());
}

// The stiffness of option code icod into vkgs/vkgd or vaval (its solver
// copy into pkp), with the prescribed-force switch `mode` (vdimp_like the
// values, forces into `forces`), then the contact terms.
void assemble_stiffness(RodoLoop &s, int32_t icod, int32_t mode, FView<double> pv, FView<double> forces) {
    using namespace rodo_m;
    assemble(icod, mode, pv, forces, vkgd.view(), vkgs.view(), frigi.unit2, tab_mul::vaval.view());
    if (sparse()) int_sol::getmpm(reso.neq, asse, pkp.view());
    if (s.o.isrt != 0) rodo_contact_on_diagonal(vkgd.view(), ksurf.view(), reso.neq, s.o.isrt, s.o.ksph);
}

// A static run factorises the stiffness as it stands (on the sparse path
// its values and contact diagonal handed to the solver first).
void factorise_stiffness() {
    using namespace rodo_m;
    const int32_t neq = reso.neq;
    if (sparse()) {
        int_sol::setmpm(neq, asse, pkp.view());
        for (int32_t i = 1; i <= neq; ++i) tab_mul::vaval(kimapd(i, 1)) = vkgd(i);
        int_sol::setdmp(neq, asse, vkgd.view(), kimapd);
    }
    resou(0, vtrav.view());
}

// K* = K + A0 M + A1 C from the stored matrices, then its factors.
void effective_matrix(RodoLoop &s) {
    using namespace rodo_m;
    const int32_t neq = reso.neq;
    const RodoNewmark &n = s.n;
    if (!sparse()) {
        somme(vkgs.view(), vmgs.view(), matrix.nbloc, matrix.lbloc, matrix.nrec, frigi.unit2, fmasse.unit, n.a0);
        for (int32_t i = 1; i <= neq; ++i) vkgd(i) += n.a0 * vmgd(i);
        if (s.o.damping) {
            somme(vkgs.view(), vcgs.view(), matrix.nbloc, matrix.lbloc, matrix.nrec, frigi.unit2, famort.unit, n.a1);
            for (int32_t i = 1; i <= neq; ++i) vkgd(i) += n.a1 * vcgd(i);
        }
    } else {
        FView<double> vaval = tab_mul::vaval.view();
        for (int32_t i = 1; i <= neq; ++i) vaval(kimapd(i, 1)) = vkgd(i);
        int_sol::somcsc(vaval, vavalm.view(), n.a0, neq);
        int_sol::somcsc(pkp.view(), pmp.view(), n.a0, neq);
        int_sol::somcsc(vaval, vavalc.view(), n.a1, neq);
        int_sol::somcsc(pkp.view(), pcp.view(), n.a1, neq);
        for (int32_t i = 1; i <= neq; ++i) vkgd(i) = vaval(kimapd(i, 1));
        int_sol::setmpm(neq, asse, pkp.view());
        int_sol::setdmp(neq, asse, vkgd.view(), kimapd);
    }
    resou(0, vtrav.view());
}

// r = M v (mass) or C v (damping) on the module's storage.
void product(bool mass, FView<double> v, FView<double> r) {
    using namespace rodo_m;
    const int32_t neq = reso.neq;
    if (sparse()) {
        multicsc(neq, tab_mul::kjcn.view(), tab_mul::kicn.view(), mass ? vavalm.view() : vavalc.view(), v, r);
        return;
    }
    multi(mass ? vmgs.view() : vcgs.view(), mass ? vmgd.view() : vcgd.view(), model::kld.view(), v, r, keb.view(),
          neq, mass ? fmasse.unit : famort.unit, matrix.nbloc, matrix.lbloc, matrix.nrec);
}

// vtrav2 = M (A0 vui - A2 vtv - (A3 + 1) vta), with damping plus
// C (A1 vui - (A4 + 1) vtv - A5 vta).
void inertia_forces(const RodoLoop &s) {
    using namespace rodo_m;
    const int32_t neq = reso.neq;
    const RodoNewmark &n = s.n;
    for (int32_t i = 1; i <= neq; ++i) vai(i) = n.a0 * vui(i) - n.a2 * vtv(i) - (n.a3 + 1.0) * vta(i);
    product(true, vai.view(), vtrav2.view());
    if (!s.o.damping) return;
    for (int32_t i = 1; i <= neq; ++i) vai(i) = n.a1 * vui(i) - (n.a4 + 1.0) * vtv(i) - n.a5 * vta(i);
    product(false, vai.view(), vtrav1.view());
    for (int32_t i = 1; i <= neq; ++i) vtrav2(i) += vtrav1(i);
}

void integration_data(int32_t icod, FView<int32_t> kinte, int32_t unit) {
    using namespace rodo_m;
    rgdt.icod = icod;
    nolint.icod = 11;
    integr(model::knte, model::kpnte, model::ktype, model::kpgre, model::kprop, vint.view(), kinte, unit, pint.lpint,
           fint.nrec_block, icod);
}

// The skyline mass matrix of the set-up again (integration data of code 1,
// then those of the matrix passes again on the first file).
void assemble_mass() {
    using namespace rodo_m;
    FArray<double> none(1);
    integration_data(1, kinte1.view(), fint.unit);
    assemble(3, 0, none.view(), none.view(), vmgd.view(), vmgs.view(), fmasse.unit, vavalm.view());
    integration_data(11, kinte1.view(), fint.unit);
}

// The accelerations of the start, from M a0 = F0 - C v0 - K u0.  The
// element passes work in increments from the start state, whose internal
// forces balance its loads (F0 - K u0 = 0): M a0 = -C v0, the damping forces
// of the initial velocities.  The step equations take the start to be in
// equilibrium; with a0 = 0 they carry -C v0 through the run as a constant
// force.  An equation without mass (a zero diagonal, nothing coupled) gets
// no acceleration.  On the skyline path the factors replace the mass
// matrix, which is then assembled again.
void initial_accelerations() {
    using namespace rodo_m;
    const int32_t neq = reso.neq;
    product(false, vtv.view(), vtrav1.view());
    for (int32_t i = 1; i <= neq; ++i) vta(i) = vmgd(i) == 0.0 ? 0.0 : -vtrav1(i);
    const auto solver = [&](int32_t operation) {
        int_sol::resou(vmgs.view(), vkgi.view(), vmgd.view(), vta.view(), model::kld.view(), neq, keb.view(),
                       kpb.view(), fmasse.unit, matrix.nbloc, matrix.lbloc, matrix.nrec, operation, asse,
                       vavalm.view());
    };
    if (sparse()) int_sol::setmpm(neq, asse, pmp.view());
    solver(0);
    solver(1);
    solver(2);
    if (!sparse()) assemble_mass();
}

void print_structure_mass() {
    using namespace rodo_m;
    double total = 0.0;
    masse(model::vcorg, model::knte, model::kpnte, model::ktype, model::kpgre, model::kprop, model::vprop,
          model::kdlnc, model::kneq, kinte1.view(), fint, kloce.view(), vcore.view(), vke.view(), vint.view(), total);
    afflbl(1);
    afvalr("MASSESTRUC", total, 55, 11);
    afflbl(3);
}

void set_up(RodoLoop &s) {
    using namespace rodo_m;
    const int32_t neq = reso.neq;
    const bool dynamic = s.idyn == 1;
    pilo2.tol = s.tol;
    rodo_output_start(s);
    integration_data(11, kinte2.view(), fint.unit2);
    if (dynamic) integration_data(1, kinte1.view(), fint.unit);
    noli.initial_stress = 0;
    if (cchar.nchar != 0) {
        // The module takes the nodal loads of the cases; initial stresses a
        // case may carry are read past.
        FArray<double> stresses(std::max<int64_t>(int64_t{cont.nsig} * elem.nelt, 1));
        stresses.fill(0.0);
        int32_t flag = 0;
        calvch(model::kneq, neq, vpj.view(), vch.view(), stresses.view(), vtrav.view(), flag);
    }
    rodo_cpu_report(s, 1);
    if (frep.read_unit == 0) {
        rgdt.icod = 740;
        inipl(kinte2.view(), fint.unit2);
    }
    FArray<double> none(1);
    if (dynamic) {
        print_structure_mass();
        assemble(3, 0, none.view(), none.view(), vmgd.view(), vmgs.view(), fmasse.unit, vavalm.view());
        if (sparse()) int_sol::getmpm(neq, asse, pmp.view());
        rodo_cpu_report(s, 12);
    }
    integration_data(11, kinte1.view(), fint.unit);
    const int32_t imet = plas.imet;
    if (imet == 4 || imet == 5 || imet == 6) return;
    asse.nsym = 0;
    assemble_stiffness(s, 2, cond.nclnz != 0 ? 1 : 0, model::vdimp.view(), vflim.view());
    rodo_cpu_report(s, 11);
    if (dynamic && s.o.damping) {
        assemble(4, 0, none.view(), none.view(), vcgd.view(), vcgs.view(), famort.unit, vavalc.view());
        if (!sparse()) {
            somme(vcgs.view(), vkgs.view(), matrix.nbloc, matrix.lbloc, matrix.nrec, famort.unit, frigi.unit2,
                  s.o.amk);
            somme(vcgs.view(), vmgs.view(), matrix.nbloc, matrix.lbloc, matrix.nrec, famort.unit, fmasse.unit,
                  s.o.amm);
            for (int32_t i = 1; i <= neq; ++i) vcgd(i) += s.o.amk * vkgd(i) + s.o.amm * vmgd(i);
        } else {
            int_sol::getmpm(neq, asse, pcp.view());
            int_sol::somcsc(vavalc.view(), tab_mul::vaval.view(), s.o.amk, neq);
            int_sol::somcsc(pcp.view(), pkp.view(), s.o.amk, neq);
            int_sol::somcsc(vavalc.view(), vavalm.view(), s.o.amm, neq);
            int_sol::somcsc(pcp.view(), pmp.view(), s.o.amm, neq);
        }
        rodo_cpu_report(s, 121);
        // Without damping the start is in equilibrium at a0 = 0; velocities
        // a restart file brings come with their accelerations.
        if (s.o.initial_velocities) initial_accelerations();
    }
    if (dynamic) {
        s.new_matrix = true;
        return;
    }
    factorise_stiffness();
    rodo_cpu_report(s, 7);
}

bool impactor_moves(const RodoLoop &s) { return s.o.isrt == 2 || s.o.isrt == 3; }

std::vector<int32_t> impactor_equations() {
    using namespace rodo_m;
    return rodo_impactor_equations(model::kneq.view(), model::kdlnc.view(), ksurf.view(), kmit.view());
}

// The loads, impactor and prescribed values of increment incr, and the
// forces of the prescribed increments.
void increment_start(RodoLoop &s, int32_t incr) {
    using namespace rodo_m;
    const int32_t neq = reso.neq, nclt = cond.nclt;
    const bool dynamic = s.idyn == 1;
    const double dt = vtim(incr + 1);
    s.time += dt;
    rodo_increment_heading(s, incr);
    if (dynamic || s.o.time_table) time_.dt = dt;
    if (dynamic) s.n = rodo_newmark(dt);
    for (int32_t i = 1; i <= neq; ++i) vpj(i) = 0.0;
    for (int32_t j = 1; j <= cchar.nchar; ++j)
        for (int32_t i = 1; i <= neq; ++i) vpj(i) += vft(incr, j) * vch(i, j);
    if (s.load_total.size() < neq) {
        s.load_total = FArray<double>(std::max(neq, 1));
        s.load_total.fill(0.0);
    }
    for (int32_t i = 1; i <= neq; ++i) s.load_total(i) += std::fabs(vpj(i));
    for (int32_t i = 1; i <= neq; ++i) vui(i) = 0.0;
    if (impactor_moves(s)) {
        s.impactor_start = s.o.aspher(5);
        s.impactor_speed = s.o.aspher(8);
        actupv(s.o.aspher.view(), kmit.view(), vpene.view(), time_.dt, s.o.isrt, s.o.impactor_acceleration);
    }
    if (cond.nclnz != 0) rodo_prescribed_increment(incr);
    FArray<double> none(1);
    if (dynamic && (cond.nclnz != 0 || s.o.initial_velocities)) {
        const int32_t nclnz = cond.nclnz;
        if (s.o.initial_velocities) cond.nclnz = nclt;
        const RodoNewmark &n = s.n;
        for (int32_t p = 1; p <= nclt; ++p) vdai(p) = n.a0 * vdimi(p) - n.a2 * vdvt(p) - (n.a3 + 1.0) * vdat(p);
        assemble(3, 2, vdai.view(), vtrav4.view(), none.view(), none.view(), 0, tab_mul::vaval.view());
        cond.nclnz = nclnz;
    }
    if (cond.nclnz != 0) {
        // Damping with prescribed values was refused with the options.
        int32_t icod = 2;
        if (dynamic) {
            comat.a = 1.0;
            comat.b = s.n.a0;
            icod = 24;
        }
        assemble(icod, 2, vdimi.view(), vflim.view(), none.view(), none.view(), 0, tab_mul::vaval.view());
    }
    for (int32_t i = 1; i <= neq; ++i) vflin(i) = vflim(i);
    if (cond.nclnz != 0)
        for (int32_t i = 1; i <= neq; ++i) s.load_total(i) += std::fabs(vflin(i));
    // The out-of-balance force of the increment before, that of the run a
    // restart continues at its first increment.
    if (incr > 1 || s.o.residual_carried)
        for (int32_t i = 1; i <= neq; ++i) vpj(i) += vres(i);
}

// The right-hand side of the first iteration (again at each contact
// repeat, `repeat`).
void first_right_hand_side(RodoLoop &s, bool repeat) {
    using namespace rodo_m;
    const int32_t neq = reso.neq;
    if (s.idyn == 1) inertia_forces(s);
    const bool prescribed = cond.nclnz != 0 || s.o.initial_velocities;
    const bool impactor = s.o.isrt == 2 || s.o.isrt == 3;
    for (int32_t i = 1; i <= neq; ++i) {
        if (s.o.isrt != 0 && repeat && s.ichg == 1) {
            vpj(i) = vres(i);
            if (impactor && ksurf(i) != 0) {
                vpj(i) += s.o.ksph * vpene(i);
                ksurf(i) = 1;
            }
        }
        if (!prescribed)
            vpj(i) -= vtrav2(i);
        else
            vpj(i) = vflin(i) + vpj(i) - vtrav2(i) + vtrav4(i);
        vtrav3(i) = vtrav2(i);
        vdu(i) = vpj(i);
    }
}

// The nodes the impactor drives take its velocity, and the impactor the
// momentum they gain or lose: the common velocity of a perfectly inelastic
// collision, (M V + sum m v) / (M + sum m), m being a node's share of the
// mass matrix (its row sum: the mass couples a component of a node only
// with the same component of the others) and v its velocity before the
// contact search.  A node already in contact moves with the impactor and
// changes nothing; a node struck anew takes momentum from it, with the loss
// of kinetic energy of such a collision (none is made, as the node's speed
// set to the impactor's alone would make).
void impactor_collision(RodoLoop &s) {
    using namespace rodo_m;
    const int32_t neq = reso.neq;
    if (s.mass_rows.size() < neq) {
        FArray<double> ones(std::max(neq, 1));
        ones.fill(1.0);
        s.mass_rows = FArray<double>(std::max(neq, 1));
        product(true, ones.view(), s.mass_rows.view());
    }
    const std::vector<int32_t> driven = impactor_equations();
    double momentum = s.o.aspher(2) * s.impactor_speed, mass = s.o.aspher(2);
    for (int32_t w : driven) {
        momentum += s.mass_rows(w) * s.velocities(w);
        mass += s.mass_rows(w);
    }
    const double v = momentum / mass;
    for (int32_t w : driven) vtv(w) = v;
    s.impactor_speed = v;
    s.o.aspher(8) = v;
}

// The equations the impactor drives keep their contact reaction out of a
// correction: their displacement is the impactor's alone.
void hold_driven_equations(FView<double> rhs) {
    using namespace rodo_m;
    for (int32_t i = 1; i <= reso.neq; ++i)
        if (ksurf(i) != 0 && kmit(i) == 1) rhs(i) = 0.0;
}

// One Newton step of the structure and the impactor together, after the
// correction vdu of the structure with the driven nodes held.  A move d of
// the impactor moves the driven nodes by d q, q = K^-1 (KSPH e) (e 1 on
// their vertical equations), and changes the contact force by
// KSPH sum (vdu + d q - d); the impactor's position must stay
// X(F) = X0 + DT V0 + DT^2 (A0 + F / M) / 4, whence
//   d = (g + c KSPH sum vdu) / (1 + c KSPH sum (1 - q)),  c = DT^2 / 4 M,
// g = X(F) - X the gap the last residual left.  Exact for a linear
// structure, whatever the masses.
void impactor_newton(RodoLoop &s, const std::vector<int32_t> &driven, FView<double> q) {
    using namespace rodo_m;
    const double ksph = s.o.ksph, dt = time_.dt;
    const double c = 0.25 * dt * dt / s.o.aspher(2);
    const double g = rodo_impactor_position(s, s.impactor_force) - s.o.aspher(5);
    double moved = 0.0, held = 0.0;
    for (int32_t w : driven) {
        moved += vdu(w);
        held += 1.0 - q(w);
    }
    const double d = (g + c * ksph * moved) / (1.0 + c * ksph * held);
    for (int32_t i = 1; i <= reso.neq; ++i) vdu(i) += d * q(i);
    s.o.aspher(5) += d;
    for (int32_t w : driven) {
        vpene(w) += d;
        vpj(w) += ksph * d;
    }
}

// After the residual of an iteration: the contact force on the impactor,
// and whether its position agrees with it (within TOL of its way over the
// increment).  An impactor that touches nothing flies on.
bool impactor_follows(RodoLoop &s) {
    using namespace rodo_m;
    const std::vector<int32_t> driven = impactor_equations();
    double force = 0.0;
    for (int32_t w : driven) force += vres(w);
    s.impactor_force = force;
    const double x = rodo_impactor_position(s, force);
    if (driven.empty()) s.o.aspher(5) = x;
    const double gap = std::fabs(x - s.o.aspher(5));
    return !(s.tol > 1e-10 && gap > s.tol * std::fabs(x - s.impactor_start));
}

// One equilibrium iteration; false when the increment's iterations end.
bool iteration(RodoLoop &s, int32_t incr, int32_t it) {
    using namespace rodo_m;
    const int32_t neq = reso.neq, nclt = cond.nclt;
    const bool dynamic = s.idyn == 1;
    bfgs.iter = it;
    const bool impactor = impactor_moves(s);
    bool repeat = false;
    for (;;) {
        const RodoMatrixChoice c = rodo_matrix_choice(plas.imet, it, s.lastit, s.o.isrt, cond.nclnz);
        if (c.assemble) {
            assemble_stiffness(s, c.icod, c.prescribed_forces, vdimi.view(), vflin.view());
            if (dynamic)
                s.new_matrix = true;
            else
                factorise_stiffness();
        }
        if (dynamic && s.new_matrix) {
            effective_matrix(s);
            s.new_matrix = false;
        }
        if (it == 1)
            first_right_hand_side(s, repeat);
        else
            for (int32_t i = 1; i <= neq; ++i) vdu(i) = vres(i);
        // From the second iteration on, the impactor and the nodes it
        // drives move together (impactor_newton): the response to its move
        // first, then the correction (the refinement takes the last solve's
        // right-hand side).
        std::vector<int32_t> driven;
        FArray<double> unit_move;
        if (it > 1 && impactor) driven = impactor_equations();
        if (!driven.empty()) {
            hold_driven_equations(vdu.view());
            unit_move = FArray<double>(std::max(neq, 1));
            unit_move.fill(0.0);
            for (int32_t w : driven) unit_move(w) = s.o.ksph;
            resou(1, unit_move.view());
            resou(2, unit_move.view());
        }
        resou(1, vdu.view());
        resou(2, vdu.view());
        if (!driven.empty()) impactor_newton(s, driven, unit_move.view());
        if (sparse() && esexe.mexe > 2) affsol(2);
        if (s.o.isrt == 0 || it != 1) break;
        s.ichg = 0;
        if (impactor && dynamic && !repeat) s.velocities = vtv;
        ctunil(model::vcorg.view(), model::kneq.view(), model::kdlnc.view(), vut.view(), vdu.view(), vtv.view(),
               vta.view(), ksurf.view(), kmit.view(), vpene.view(), s.o.aspher.view(), s.o.ksph, s.o.zb, s.o.xmin,
               s.o.xmax, s.o.ymin, s.o.ymax, s.lastit, s.ichg, adher.value, incr, s.o.isrt);
        if (impactor && dynamic && s.ichg == 1) impactor_collision(s);
        if (s.lastit != 10) break;
        repeat = true;
    }
    for (int32_t i = 1; i <= neq; ++i) {
        vut(i) += vdu(i);
        vui(i) += vdu(i);
    }
    if (dynamic) inertia_forces(s);
    rgdt.icod = 510;
    const bool explicit_scheme = exp_.explicit_scheme != 0;
    if (explicit_scheme && it >= 2)
        for (int32_t p = 1; p <= nclt; ++p) vdimi(p) = 0.0;
    RodoResidualPass p;
    p.a = vui.view();
    p.pa = vdimi.view();
    p.b = explicit_scheme ? vdu.view() : vut.view();
    p.pb = explicit_scheme ? vdimi.view() : vdimt.view();
    p.kinte = kinte2.view();
    p.unit = fint.unit2;
    p.r = vres.view();
    p.q = vtrav.view();
    p.start = 0;
    p.target = 1;
    rsvrci(p);
    for (int32_t i = 1; i <= neq; ++i) {
        vres(i) = vpj(i) - vres(i) - vflin(i) - vtrav2(i) + vtrav3(i);
        if (impactor) vres(i) -= s.o.ksph * vpene(i);
    }
    // The residual of an equation held in contact is the contact reaction:
    // the test measures the equilibrium of the others (vres itself is
    // carried over as it is).
    for (int32_t i = 1; i <= neq; ++i) vpt(i) = ksurf(i) != 0 ? 0.0 : vres(i);
    // The reference forces are the increment's right-hand side, on each
    // equation at least 1e-8 of the loads and prescribed values' forces
    // applied so far: an increment whose load factors and prescribed values
    // do not change has a right-hand side of round-off alone, against which
    // no residual would converge; it changes nothing and converges at once.
    FArray<double> reference(std::max(neq, 1));
    for (int32_t i = 1; i <= neq; ++i) {
        const double floor = 1e-8 * std::fabs(s.load_total(i));
        reference(i) = std::fabs(vpj(i)) >= floor ? vpj(i) : std::copysign(floor, vpj(i));
    }
    convex(vdu.view(), vui.view(), vpt.view(), reference.view(), s.tol, neq, it, s.converged);
    if (impactor && !impactor_follows(s)) s.converged = 0;
    rodo_iteration_line(s, it);
    const bool prescribed = cond.nclnz != 0 || s.o.initial_velocities;
    if (s.o.single_pass) {
        if (dynamic) {
            s.lastit = it;
            rodo_dynamic_update(s.n, neq, nclt, prescribed);
        }
        return false;
    }
    s.lastit = it;
    if (s.converged == 1) {
        if (dynamic) rodo_dynamic_update(s.n, neq, nclt, prescribed);
        return false;
    }
    return it + 1 <= plas.niter;
}

} // namespace

double rodo_impactor_position(const RodoLoop &s, double force) {
    const double dt = time_.dt;
    return s.impactor_start + dt * s.impactor_speed +
           0.25 * dt * dt * (s.o.impactor_acceleration + force / s.o.aspher(2));
}

void rodo_contact_on_diagonal(FView<double> vkgd, FView<int32_t> ksurf, int32_t neq, int32_t isrt, double ksph) {
    for (int32_t i = 1; i <= neq; ++i) {
        if (ksurf(i) == 0) continue;
        if (isrt == 1)
            vkgd(i) *= 1.0e10;
        else
            vkgd(i) += ksph;
        ksurf(i) = 1;
    }
}

void rodo_increment_loop(RodoLoop &s) {
    set_up(s);
    bfgs.incr = 1;
    s.time = s.o.start_time;
    const int32_t nincr = plas.nincr;
    for (int32_t incr = 1; incr <= nincr; ++incr) {
        bfgs.incr = incr;
        increment_start(s, incr);
        int32_t it = 1;
        while (iteration(s, incr, it)) ++it;
        rodo_iterations_done(s, incr, bfgs.iter);
        rodo_increment_outputs(s, incr);
        if (rodo_increment_stops(s.converged, s.o.single_pass)) {
            rodo_module_end(s, incr, true);
            return;
        }
    }
    rodo_module_end(s, nincr, false);
}

} // namespace voran
