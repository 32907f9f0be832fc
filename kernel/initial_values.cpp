/*
 * Gives the shared records the start values a run relies on, by plain assignments to globals.
 * iosvor sets the word-pool counters after calling ininom, and bdatac sets the values for the
 * model, solvers and modules. Both write alloc.locva_slots, so the one called last decides between
 * 100 and 500. fresh_shared_records overwrites the same records and must run before both.
 */
#include "kernel/initial_values.hpp"

#include "kernel/run_files.hpp"
#include "records/families.hpp"
#include "records/fe.hpp"
#include "records/kernel.hpp"
#include "records/laws.hpp"
#include "records/model.hpp"
#include "records/modules.hpp"
#include "records/output.hpp"
#include "records/solvers.hpp"

#include <string>

namespace voran {

void iosvor() {
    ininom();
    alloc.top = 1;
    alloc.in_use = 1;
    alloc.peak = 1;
    alloc.per_word = 2;
    alloc.locva_slots = 100;
    esexe.mexe = 0;
}

void bdatac() {
    alloc.locva_slots = 500;
    asse.nsym = 0;
    cchar.nchar = 0;
    condt.nset = 0;
    condt.nclt_max = 0;
    cont.nsig = 0;
    cont.ncomp = 0;
    elem.nnel = 27;
    fadres.values_per_rec = 250;
    impr.impsol = 0;
    impr.impcon = 0;
    pint.npg_max = 0;
    pint.lpint = 0;
    plas.npg = 0;
    types::isolv = 0;

    datexe.text = std::string(30, ' ');
    locva.slot.fill(1); // every slot free
    angle.pi = 3.141592653589793;
    corgt.coupled = 0;
    corgt.phase = 0;
    dtnsym.value = 0;
    dynii.damping = 0;
    ecoul.value = 0;
    flam07.value = 0;
    forma.value = 0;
    gescoq = Gescoq{};
    multilayer_sizing = MultilayerSizing{};
    gespou.value = 0;
    imodac.flag.fill(1); // every material model available
    iterlo.tol = 0.01;
    iterlo.pil = 0;
    linh.value = 0;
    lvec.lbuf = 100000000;
    lvec.npage = 1;
    sigz.initial_stress = 0;
    sigz.ltable = 0;
    // Thickness coefficients of the interface elements for a model of
    // dimension 1, 2 and 3.
    tact1.word(4) = 0.0;
    // Word 3 + d serves dimension d: words 4, 5 and 6 hold 0, 1.0e-6 and 1.0e-4.
    tact1.word(5) = 1.0e-6;
    tact1.word(6) = 1.0e-4;
    tact2.word(12) = 0;
    tolmul.factor = 20.0;
}

} // namespace voran
