// Module VISC, time stepping, restart file and results of a step.
//
// Step n (length VTEMPS(n)) solves K U = F1 + R (n = 1) or K U = R, with
// R = P + F(n-1) + int B^T D ev, the viscous strains ev reached at the end
// of step n - 1; the stresses are D (eps(U) - ev) + sigma0.  The viscous
// strains then evolve over VTEMPS(n) under those stresses, and their
// pseudo-forces, with the load of step n and the load P carried from an
// earlier run, form the right-hand side of step n + 1.
#include "modules/nonlinear/visc.hpp"

#include "fe/crout.hpp"
#include "fe/element_helpers.hpp"
#include "fe/family_dispatch.hpp"
#include "fe/local_frames.hpp"
#include "fe/nodal_print.hpp"
#include "fe/recovery.hpp"
#include "fe/residuals.hpp"
#include "fe/result_loops.hpp"
#include "fe/shapes/integration.hpp"
#include "fe/skyline_assembly.hpp"
#include "fe/workfiles.hpp"
#include "kernel/clock.hpp"
#include "kernel/display.hpp"
#include "kernel/fortio/format.hpp"
#include "kernel/fortio/units.hpp"
#include "kernel/lineio.hpp"
#include "kernel/messages.hpp"
#include "kernel/numbered_messages.hpp"
#include "model/data_records.hpp"
#include "output/group_results.hpp"
#include "output/results_file.hpp"
#include "records/fe.hpp"
#include "records/kernel.hpp"
#include "records/model.hpp"
#include "records/model_arrays.hpp"
#include "records/modules.hpp"
#include "records/output.hpp"

#include <algorithm>
#include <climits>
#include <string>
#include <vector>

namespace voran {

namespace {

using namespace visc_m;

const RecordPlace kPlace{"VISC"};

// Seconds since the last reading of the run clock.
float interval_seconds() {
    DateRecord date;
    float t = 0.0f, s = 0.0f;
    sddate("INTR", date, t, s);
    return t;
}

int64_t element_values() { return int64_t{cont.nsig} * elem.nelt; }

// Block 1 (the initial stresses) of every element's state := its slice of
// `from`.
void set_initial_stresses(FView<double> from) {
    const int64_t nsig = cont.nsig, nstate = pinl.value;
    for (int64_t e = 0; e < elem.nelt; ++e)
        for (int64_t i = 1; i <= nsig; ++i) vplas(e * nstate + i) = from(e * nsig + i);
}

// `to` := block 1 of every element's state + its slice of `values`.
void add_initial_stresses(FView<double> values, FView<double> to) {
    const int64_t nsig = cont.nsig, nstate = pinl.value;
    for (int64_t e = 0; e < elem.nelt; ++e)
        for (int64_t i = 1; i <= nsig; ++i) to(e * nsig + i) = vplas(e * nstate + i) + values(e * nsig + i);
}

// The element loop of the results with option icod over u, storing each
// element's results in its slice of `values` (mode 0); with the states of
// the elements when `states`.
void element_results(int32_t icod, FView<double> u, FView<double> prescribed, FView<double> values, bool states) {
    rgdt.icod = icod;
    FArray<double> none(1);
    contr(model::vcorg, model::knte, model::kpnte, model::ktype, model::kpgre, model::kprop, model::vprop,
          model::kdlnc, prescribed, model::krepn, model::vrepv, model::kneq, kinte2.view(), u,
          states ? vplas.view() : none.view(), states ? pinl.value : 0, fint.unit2, kloce.view(), vcore.view(),
          vdle.view(), vint.view(), vcone.view(), vnoli.view(), values, none.view(), 0, icod);
}

// The elastic stiffness, assembled and factorised once.
void assemble_and_factorise() {
    rgdt.icod = 2;
    FArray<double> none(1);
    assem(model::vcorg, model::knte, model::kpnte, model::ktype, model::kpgre, model::kprop, model::vprop,
          model::kdlnc, none.view(), model::krepn, model::vrepv, model::kneq, model::kld.view(), model::knemm,
          kinte1.view(), keb.view(), none.view(), 0, none.view(), 0, none.view(), none.view(), 0, fint, frigi.unit2,
          matrix.nbloc, matrix.lbloc, matrix.nrec, 0, kloce.view(), vcore.view(), vke.view(), vfe.view(),
          vdle.view(), vint.view(), none.view(), vnoli.view(), vkgd.view(), vkgs.view(), none.view(), none.view(), 2);
    if (matrix.nbloc <= 1) ecrit(frigi.unit2, 1, vkgs.view(), matrix.lbloc);
    int32_t ipiv = 1;
    sol0(vkgs.view(), vkgd.view(), vui.view(), model::kld.view(), reso.neq, keb.view(), kpb.view(), frigi.unit2,
         frigi.unit2, matrix.nbloc, matrix.lbloc, matrix.nrec, 0, ipiv);
    fwrite(eclav.screen, "(7X,A,1X,F10.1,' secondes')", std::string("Temps CPU pour assemb. et triangul.   :"),
           interval_seconds());
}

void print_step_table(int32_t npas, double t0) {
    const int lu = esexe.listing_unit;
    fwrite(lu,
           "(////,10X,'Nombre de pas de temps ..................NPAS= ',I4,/,10X,"
           "'Pas de temps initial ....................T0  = ',E12.5,//)",
           npas, t0);
    for (int32_t i = 1; i <= npas; ++i)
        fwrite(lu, "(15X,'Pas de temps numero',I5,'  Valeur du pas de temps :',E12.5)", i, vtemps(i));
}

// Record 3: T0 and the NPASP1 step lengths; a negative length would let
// the viscous strains grow without bound.
double read_time_steps(int32_t npasp1) {
    FArray<double> record;
    read_new_array(kPlace, "TEMPS0,VTEMPS(I)  I=1,NPASP1", record, int64_t{npasp1} + 1);
    for (int32_t j = 1; j <= npasp1; ++j) {
        vtemps(j) = record(j + 1);
        if (!(vtemps(j) >= 0.0)) refuse_real_value("EXVISC", "VTEMPS", vtemps(j));
    }
    return record(1);
}

// The restart file: every count is compared with the model before a value
// is stored; another model's file stops with 312, a short one with 400.
struct RestartFile {
    int32_t unit;

    std::vector<unsigned char> record() const {
        std::vector<unsigned char> bytes;
        if (io_read_record(unit, bytes) != IO_OK) msg400("RPVISC", unit, 4);
        return bytes;
    }
    int32_t count(BigEndianReader &r) const {
        int32_t n = 0;
        if (!r.get_i4(n)) msg400("RPVISC", unit, 4);
        return n;
    }
    void check(std::string_view name, int64_t value, std::string_view model_name, int64_t model_value) const {
        if (value == model_value) return;
        const auto i4 = [](int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); };
        print_file_not_valid(unit, 4);
        affipi(name, i4(value), 3);
        affipi(model_name, i4(model_value), 3);
        msgerr("RPVISC", 312, 1, 9999);
    }
    // A record of `expected` reals headed by their count into values.
    void read_values_of(std::string_view name, int64_t expected, FView<double> values) const {
        const std::vector<unsigned char> bytes = record();
        BigEndianReader r(bytes, unit);
        check(name, count(r), std::string(name) + "1", expected);
        if (r.remaining() < std::size_t(8) * static_cast<std::size_t>(expected)) msg400("RPVISC", unit, 4);
        for (int64_t i = 1; i <= expected; ++i) r.get_r8(values(i));
    }
    void write(const BigEndianWriter &w) const {
        if (io_write_record(unit, w.bytes()) != IO_OK) gsterr("RPVISC", 9999, 1);
    }
    void write_values_of(int64_t n, FView<double> values) const {
        BigEndianWriter w;
        w.put_i4(static_cast<int32_t>(n));
        for (int64_t i = 1; i <= n; ++i) w.put_r8(values(i));
        write(w);
    }
};

} // namespace

void rpvisc(FView<double> stresses, FView<double> states, FView<double> u, FView<double> p, FView<double> r,
            FView<double> dofs, double &t, int32_t mode) {
    const int32_t ndlt = codl.ndlt, neq = reso.neq;
    const int64_t nvalues = element_values(), nstates = int64_t{pinl.value} * elem.nelt;
    const int lu = esexe.listing_unit;
    if (mode == 1 || mode == 4) {
        const RestartFile f{frep.read_unit};
        fwrite(lu,
               "(/////,20X,'LECTURE POUR REPRISE SUR LE FICHIER NUMERO :',I5,/,20X,"
               "'--------------------------------------------',//)",
               f.unit);
        if (mode == 4) f.read_values_of("NELT*NSIG", nvalues, stresses);
        f.read_values_of("NDLT", ndlt, dofs);
        focond(u, dofs, model::kneq.view(), ndlt);
        // The initial stresses of record 0 go on to the time loop.
        if (mode == 4)
            for (int64_t i = 1; i <= nvalues; ++i) dofs(i) = stresses(i);
        f.read_values_of("NEQ", neq, p);
        f.read_values_of("NEQ", neq, r);
        f.read_values_of("NELT*NSIG", nvalues, stresses);
        // VISC keeps every state in memory: its files hold one page.
        const std::vector<unsigned char> paging = f.record();
        BigEndianReader pr(paging);
        const int32_t lvec1 = f.count(pr), lvec2 = f.count(pr);
        f.check("LVEC2", lvec2, "LVEC21", 1);
        if (lvec1 < nstates) f.check("LVEC1", lvec1, "LVEC11", nstates);
        f.read_values_of("NELT*PINL", nstates, states);
        const std::vector<unsigned char> last = f.record();
        BigEndianReader tr(last, f.unit);
        if (!tr.get_r8(t)) msg400("RPVISC", f.unit, 4);
        return;
    }
    const RestartFile f{frep.write_unit};
    if (mode == 3) {
        f.write_values_of(nvalues, stresses);
        return;
    }
    fwrite(lu,
           "(/////,20X,'ECRITURE POUR REPRISE SUR LE FICHIER NUMERO :',I5,/,20X,"
           "'---------------------------------------------',//)",
           f.unit);
    for (int32_t i = 1; i <= ndlt; ++i) {
        const int32_t k = model::kneq(i);
        dofs(i) = k > 0 ? u(k) : k < 0 ? model::vdimp(-k) : 0.0;
    }
    f.write_values_of(ndlt, dofs);
    f.write_values_of(neq, p);
    f.write_values_of(neq, r);
    f.write_values_of(nvalues, stresses);
    BigEndianWriter w;
    w.put_i4(lvec.lbuf);
    w.put_i4(lvec.npage);
    f.write(w);
    f.write_values_of(nstates, states);
    w.clear();
    w.put_r8(t);
    f.write(w);
}

void sovisc(FView<int32_t> ksre_flags, FView<double> u, FView<double> values, FView<double> work, int32_t n,
            double t, int32_t isrc) {
    const int32_t ndlt = codl.ndlt;
    const bool sequential = fadres.ipresu == 1;
    if (n == 1) sores2(plas.niter, ksre_flags);
    if (ksre_flags(n) < 1) return;
    for (int32_t i = 1; i <= ndlt; ++i) {
        const int32_t k = model::kneq(i);
        work(i) = k > 0 ? u(k) : k < 0 ? model::vdimp(-k) : 0.0;
    }
    if (cond.nrep != 0) trafor(work, model::krepn, model::vrepv, model::kdlnc, codl, 2);
    if (sequential) {
        resu_time_record(t);
        resu_real_table("DEPLA", work, ndlt);
    }
    pargrp(work, tabsp.view(), ktrav.view(), 0, 1);
    if (isrc <= 0) return;
    const int64_t nvalues = element_values();
    if (nvalues > INT32_MAX) gsterr("SOVISC", 9999, 1);
    if (sequential) resu_real_table("CONTR", values, static_cast<int32_t>(nvalues));
    siggrp(values, tabsp.view(), 1);
}

void exvisc(int32_t neq, int32_t npasp1) {
    const int32_t npas = npasp1 - 1, nchr = cchar.nchar, nelt = elem.nelt;
    const int64_t nsig = cont.nsig, nvalues = element_values();
    const double t0_data = read_time_steps(npasp1);
    int32_t isrc = 0;
    levisc(isrc, ksre.view(), vft.view(), npasp1);
    print_step_table(npas, t0_data);
    if (typex.value != 1) return;

    wlig("e", " ");
    headfi(1, "VISC", model::kprop.view(), model::vprop.view(), tabsp.view(), 0);
    ResultsHeader h;
    inihead(h);
    sores1("DYNI", model::kprop.view(), model::vprop.view(), model::kdlnc.view());

    integr(model::knte, model::kpnte, model::ktype, model::kpgre, model::kprop, vint.view(), kinte1.view(),
           fint.unit, pint.lpint, fint.nrec_block, 11);
    nolint.icod = 11;
    integr(model::knte, model::kpnte, model::ktype, model::kpgre, model::kprop, vint.view(), kinte2.view(),
           fint.unit2, pint.lpint, fint.nrec_block, 11);

    int32_t iflag = 0;
    calvch(model::kneq, neq, vpj.view(), vch.view(), vtrav.view(), vcoel.view(), iflag);

    const bool restart = frep.read_unit != 0, storage = frep.write_unit != 0;
    double t0 = t0_data;
    if (!restart && iflag == 1) {
        element_results(73, vui.view(), model::vdimp.view(), vtrav.view(), false);
        set_initial_stresses(vtrav.view());
        if (storage) rpvisc(vtrav.view(), vplas.view(), vuj.view(), vpt.view(), vres.view(), vtrav.view(), t0, 3);
    } else if (restart) {
        // vut, the load of the last stored step, starts as the load P
        // carried from the earlier run: the load vector of a stored step is
        // the total of P and the step's own load, so that a chain of
        // restarts keeps every load.
        rpvisc(vcoel.view(), vplas.view(), vut.view(), vpt.view(), vres.view(), vtrav0.view(), t0, iflag == 1 ? 4 : 1);
        for (int32_t i = 1; i <= neq; ++i) vut(i) = vpt(i);
        if (iflag == 1) {
            for (int64_t i = 1; i <= nvalues; ++i) vtrav(i) = vtrav0(i);
            set_initial_stresses(vtrav.view());
            if (storage) rpvisc(vtrav.view(), vplas.view(), vuj.view(), vpt.view(), vres.view(), vtrav.view(), t0, 3);
        }
    }
    for (int32_t i = 1; i <= cond.nclt; ++i) vdim1(i) = model::vdimp(i);
    double t = t0;
    // A restarted run solves its right-hand side even without load cases.
    const bool solving = nchr > 0 || restart;

    for (int32_t n = 1; n <= npasp1; ++n) {
        nulsig(model::ktype, model::kpgre, model::kprop, model::vprop, vplas.view(), pinl.value, vcoel.view());
        for (int32_t i = 1; i <= neq; ++i) {
            double f = 0.0;
            for (int32_t c = 1; c <= nchr; ++c)
                f += vft(n + int64_t(c - 1) * npasp1) * vch(i + int64_t(c - 1) * neq);
            vpj(i) = f;
        }
        if (n == 1 && solving) assemble_and_factorise();
        for (int32_t i = 1; i <= neq; ++i) vui(i) = n == 1 ? vpj(i) + vres(i) : vres(i);
        if (solving)
            resol0(vkgs.view(), vkgd.view(), vui.view(), model::kld.view(), neq, keb.view(), frigi.unit2,
                   matrix.nbloc, matrix.lbloc, matrix.nrec);
        for (int32_t i = 1; i <= neq; ++i) vuj(i) = vui(i);

        element_results(710, vuj.view(), model::vdimp.view(), vcoel.view(), false);
        for (int32_t i = 1; i <= cond.nclt; ++i) vdim1(i) = 0.0;
        for (int32_t e = 0; e < nelt; ++e)
            for (int64_t i = 1; i <= nsig; ++i) vcoel(e * nsig + i) += vplas(e * int64_t{pinl.value} + i);
        visco.word(1) = vtemps(n);
        visco.word(5) = t;
        rgdt.icod = 55;
        residu(model::vcorg, model::knte, model::kpnte, model::ktype, model::kpgre, model::kprop, model::vprop,
               model::kdlnc, FView<double>(), model::krepn, model::vrepv, model::kneq, kinte2.view(), fint.unit2,
               vplas.view(), pinl.value, vcoel.view(), cont.nsig, vuj.view(), vdim1.view(), 1, kloce.view(),
               vcore.view(), vfe.view(), vint.view(), vcone.view(), vdle.view(), vnoli.view(), vres.view(), 0, 55);
        for (int32_t i = 1; i <= neq; ++i) vres(i) += vpt(i) + vpj(i);

        if (ksre(n) == 1) {
            fwrite(esexe.listing_unit,
                   "(1H1,//,2X,120('-'),//,44X,'I M P R E S S I O N   A U   T E M P S   T =  ',E12.5,//,2X,"
                   "120('-'),/////)",
                   t);
            prsol(model::kdlnc.view(), model::vdimp.view(), model::kneq.view(), vuj.view(), model::kimso.view(),
                  knbre.view());
            add_initial_stresses(vcoel.view(), vtrav.view());
            // The nodal pass writes into the states: they are kept aside.
            const std::vector<double> kept(vplas.data(), vplas.data() + vplas.size());
            element_results(72, vuj.view(), vdim1.view(), vtrav.view(), true);
            print_element_groups(vtrav.view(), vcont.view(), knbre.view(), vplas.view(), pinl.value);
            std::copy(kept.begin(), kept.end(), vplas.data());
            for (int32_t i = 1; i <= neq; ++i) vut(i) = vpt(i) + vpj(i);
            h.vtab(1) = static_cast<float>(t);
            headen(h, 1, "TimeStep", n);
            sovisc(ksre.view(), vuj.view(), vtrav.view(), vpj.view(), n, t, isrc);
        }
        if (!restart) t += vtemps(n);
        fwrite(eclav.screen, "(7X,A,I4,A4,1X,F10.1,' secondes')", std::string("Temps CPU pour le pas de temps "), n,
               std::string(" :"), interval_seconds());
        if (n < npasp1 && restart) t += vtemps(n);
    }

    fwrite(esexe.listing_unit,
           "(1H1,/////,25X,'Nombre de pas de temps effectues................:',I4,/,25X,"
           "'Valeur du temps cumule .........................:',E10.3,//)",
           npasp1, t);
    for (int32_t i = 1; i <= neq; ++i) vpt(i) = vut(i);
    if (storage) {
        if (restart) t += vtemps(npasp1);
        rpvisc(vcoel.view(), vplas.view(), vuj.view(), vpt.view(), vres.view(), vtrav.view(), t, 2);
    }
    verlec();
}

} // namespace voran
