// The restart file (options INI and STK, rpmcnl) and the rebuild file
// ("rebt", option REB, rbmcnl) of module DUVU: sequential unformatted files
// that carry the state reached by one module to the next, of the same run
// or of another run on the same model.
//
// Records (big-endian, framed by their length):
//   degree-of-freedom record: NDLT, then NDLT reals by degree of freedom;
//   element values: JCOEL (= `cont` word 1 x NELT), then JCOEL reals, then
//   the rule code of their points (1 or 11, `nolint` word 1; absent from
//   the files of earlier versions), which must be the reading module's;
//   paging: LVEC1, LVEC2 (`lvec`);
//   element states: LVEC2 > 1, one record of LVEC1 reals per page of the
//   element-state work file; else JPLAS (= `pinl` x NELT), then JPLAS reals.
// Restart: displacements, loads, residual, element values, paging, states.
// Rebuild: displacements, displacement increment, loads, load increment,
// residual, element values, paging, states.
//
// The files carry no model identification: every count is compared with
// the model before a value is stored, so that a file of another model
// stops the run (message 312) instead of filling arrays past their end.
#include "modules/nonlinear/duvu.hpp"

#include "fe/element_helpers.hpp"
#include "fe/workfiles.hpp"
#include "kernel/display.hpp"
#include "kernel/fortio/units.hpp"
#include "kernel/messages.hpp"
#include "kernel/numbered_messages.hpp"
#include "records/fe.hpp"
#include "records/model.hpp"
#include "records/modules.hpp"

#include <algorithm>
#include <climits>
#include <string>
#include <vector>

namespace voran {

namespace {

// One restart or rebuild file being read or written.
struct StateFile {
    std::string_view routine;
    int32_t unit;
    FView<int32_t> kneq;
    FView<double> vtrav; // work vector: one degree-of-freedom record, or the element values

    int32_t ndlt() const { return codl.ndlt; }

    std::vector<unsigned char> read_record() const {
        std::vector<unsigned char> bytes;
        if (io_read_record(unit, bytes) != IO_OK) msg400(routine, unit, 4);
        return bytes;
    }
    void write_record(const BigEndianWriter &w) const {
        if (io_write_record(unit, w.bytes()) != IO_OK) gsterr(routine, 9999, 1);
    }
    // The values of a record whose count has been checked; 400 when the
    // record is shorter than its count says.
    void get_values(BigEndianReader &r, FView<double> values, int64_t n) const {
        if (r.remaining() < std::size_t(8) * static_cast<std::size_t>(n)) msg400(routine, unit, 4);
        for (int64_t i = 1; i <= n; ++i) r.get_r8(values(i));
    }
    int32_t get_count(BigEndianReader &r) const {
        int32_t n = 0;
        if (!r.get_i4(n)) msg400(routine, unit, 4);
        return n;
    }

    // A count of the file that the model cannot take: both counts, then 312.
    [[noreturn]] void inconsistent(std::string_view name, int64_t value, std::string_view model_name,
                                   int64_t model_value) const {
        affipi(name, clamp_to_int32(value), 3);
        affipi(model_name, clamp_to_int32(model_value), 3);
        msgerr(routine, 312, 1, 9999);
    }
    static int32_t clamp_to_int32(int64_t v) {
        return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
    }

    // A degree-of-freedom record into vtrav(1..NDLT).
    void read_dofs() const { read_dof_record(routine, unit, vtrav); }
    // ... packed into an equation-ordered vector (the free degrees of freedom).
    void read_dofs_into(FView<double> target) const {
        read_dofs();
        focond(target, vtrav, kneq, ndlt());
    }
    // The record whose value i is value_of(i, kneq(i)), formed in vtrav.
    template <class F> void write_dofs(F value_of) const {
        const int32_t n = ndlt();
        BigEndianWriter w;
        w.put_i4(n);
        for (int32_t i = 1; i <= n; ++i) {
            vtrav(i) = value_of(i, kneq(i));
            w.put_r8(vtrav(i));
        }
        write_record(w);
    }
    // The values of the free degrees of freedom, 0 elsewhere.
    void write_free(FView<double> by_equation) const {
        write_dofs([&](int32_t, int32_t k) { return k > 0 ? by_equation(k) : 0.0; });
    }
    // Free: their value; prescribed: the prescribed value; no equation: 0.
    void write_displacements(FView<double> vut, FView<double> prescribed) const {
        write_dofs([&](int32_t, int32_t k) { return k > 0 ? vut(k) : k < 0 ? prescribed(-k) : 0.0; });
    }
    void read_displacements(FView<double> vut, int32_t drop_displacements) const {
        read_dofs();
        if (drop_displacements != 0) {
            for (int32_t i = 1; i <= reso.neq; ++i) vut(i) = 0.0;
            return;
        }
        focond(vut, vtrav, kneq, ndlt());
    }

    // Element values into vtrav(1..JCOEL1): those of the file, the rest 0.
    void read_element_values() const {
        const int64_t jcoel1 = int64_t{cont.nsig} * elem.nelt;
        for (int64_t i = 1; i <= jcoel1; ++i) vtrav(i) = 0.0;
        const std::vector<unsigned char> bytes = read_record();
        BigEndianReader r(bytes, unit);
        const int32_t jcoel = get_count(r);
        if (jcoel < 0 || jcoel > jcoel1) inconsistent("JCOEL", jcoel, "JCOEL1", jcoel1);
        get_values(r, vtrav, jcoel);
        check_rule(r);
    }
    // The rule of the points of the element values, after them: the
    // module's own (`nolint` word 1), since the stresses and the states of
    // the file are by point of that rule and go to the same points here.  A
    // file of an earlier version, whose record ends at the values, is taken
    // on the module's rule, as it always was, with a warning (once in a
    // safety-factor search, which reads the file at every step).  Without
    // integration data no element holds point values.
    void check_rule(BigEndianReader &r) const {
        const int32_t own = nolint.icod;
        if (r.remaining() == 0) {
            if (bfgs.incr <= 1) {
                const std::string code = std::to_string(own);
                print_empty_line();
                print_message(" **** ATTENTION : le fichier de reprise ne donne pas la regle de ses contraintes :"
                              " celle de ce module (ITC " + code + ") ****");
                print_message(" **** WARNING: the restart file does not record the rule of its stresses: this"
                              " module's (ITC " + code + ") is taken ****");
            }
            return;
        }
        int32_t rule = 0;
        if (r.remaining() != 4 || !r.get_i4(rule) || (rule != 1 && rule != 11)) msg400(routine, unit, 4);
        if (rule == own || fint.nrect == 0) return;
        const std::string file = std::to_string(rule), here = std::to_string(own);
        print_empty_line();
        print_message(" **** le fichier de reprise donne ses contraintes et ses etats aux points de la regle " + file +
                      " (ITC " + file + "), ce module a ceux de la regle " + here + " (ITC " + here +
                      ") : les deux modules doivent integrer sur la meme regle ****");
        print_message(" **** the restart file holds its stresses and states at the points of rule " + file + " (ITC " +
                      file + "), this module at those of rule " + here + " (ITC " + here +
                      "): both modules must integrate on the same rule ****");
        msgerr(routine, 312, 1, 9999);
    }
    // After the values, the rule of the points they belong to (the
    // stress rule, `nolint` word 1), which a module of another run needs to
    // place them; readers of older files find the record ending at the
    // values.
    void write_element_values(FView<double> vcoel) const {
        const int64_t jcoel1 = int64_t{cont.nsig} * elem.nelt;
        BigEndianWriter w;
        w.put_i4(static_cast<int32_t>(jcoel1));
        w.put_r8s(vcoel, jcoel1);
        w.put_i4(nolint.icod);
        write_record(w);
    }

    // The paging of the file replaces `lvec` when its pages fit vplas and
    // hold the states of every element (elements are not split between
    // pages); several pages also need the element-state work file.  A
    // single page longer than vplas keeps the module's own page length.
    void read_paging(FView<double> vplas) const {
        const std::vector<unsigned char> bytes = read_record();
        BigEndianReader r(bytes, unit);
        const int32_t lvec1 = get_count(r), lvec2 = get_count(r);
        const int64_t nelt = elem.nelt, nstate = pinl.value;
        bool fits = lvec1 >= 0 && lvec2 >= 1;
        if (fits && lvec2 == 1) fits = lvec1 >= nstate * nelt;
        if (fits && lvec2 > 1) {
            const bool state_file = fvec.unit > 0 && io_is_open(fvec.unit);
            fits = state_file && lvec1 <= vplas.size() && nstate > 0 && (lvec1 / nstate) * lvec2 >= nelt;
        }
        if (!fits) inconsistent("LVEC1", lvec1, "LVEC2", lvec2);
        if (lvec2 > 1 || lvec1 <= vplas.size()) lvec.lbuf = lvec1;
        lvec.npage = lvec2;
    }
    void write_paging() const {
        BigEndianWriter w;
        w.put_i4(lvec.lbuf);
        w.put_i4(lvec.npage);
        write_record(w);
    }

    // The element states after the paging record.  restart: the one-record
    // count must be the model's; rebuild: it may be smaller.
    void read_states(FView<double> vplas, bool restart) const {
        if (lvec.npage > 1) {
            for (int32_t j = 1; j <= lvec.npage; ++j) {
                const std::vector<unsigned char> bytes = read_record();
                BigEndianReader r(bytes, unit);
                get_values(r, vplas, lvec.lbuf);
                ecrit(fvec.unit, j, vplas, lvec.lbuf);
            }
            return;
        }
        const int64_t jplas1 = int64_t{pinl.value} * elem.nelt;
        const std::vector<unsigned char> bytes = read_record();
        BigEndianReader r(bytes, unit);
        const int32_t jplas = get_count(r);
        if (restart && jplas != jplas1) {
            print_message(message_text("MSGERR313"));
            affipi("JPLAS", jplas, 3);
            affipi("JPLAS1", clamp_to_int32(jplas1), 3);
            print_empty_line();
            print_message(message_text("MSGRPMCNLA"));
            msgerr(routine, 312, 1, 9999);
        }
        if (jplas < 0 || jplas > jplas1) inconsistent("JPLAS", jplas, "JPLAS1", jplas1);
        get_values(r, vplas, jplas);
    }
    void write_states(FView<double> vplas) const {
        BigEndianWriter w;
        if (lvec.npage > 1) {
            for (int32_t j = 1; j <= lvec.npage; ++j) {
                lectur(fvec.unit, j, vplas, lvec.lbuf);
                w.clear();
                w.put_r8s(vplas, lvec.lbuf);
                write_record(w);
            }
            return;
        }
        const int64_t jplas1 = int64_t{pinl.value} * elem.nelt;
        w.put_i4(static_cast<int32_t>(jplas1));
        w.put_r8s(vplas, jplas1);
        write_record(w);
    }
};

void refuse_mode(std::string_view routine, int32_t unit, int32_t mode) {
    if (mode != 1 && mode != 2) msg400(routine, unit, 4);
}

// A safety-factor search reads the file again at every step.
void rewind_for_safety_factor(int32_t unit) {
    if (fsec.mode > 0) io_rewind(unit);
}

} // namespace

void read_dof_record(std::string_view routine, int32_t unit, FView<double> values) {
    const StateFile f{routine, unit, FView<int32_t>(), values};
    const std::vector<unsigned char> bytes = f.read_record();
    BigEndianReader r(bytes, unit);
    const int32_t n = f.get_count(r);
    if (n != f.ndlt()) f.inconsistent("NDLT", n, "NDLT1", f.ndlt());
    f.get_values(r, values, n);
}

void rpmcnl(FView<double> vcoel, FView<double> vplas, FView<double> vut, FView<double> vpt, FView<double> prescribed,
            FView<double> vres, FView<double> vtrav, FView<double> dof_loads, FView<int32_t> kneq, int32_t mode,
            int32_t drop_displacements) {
    const int32_t unit = mode == 1 ? frep.read_unit : frep.write_unit;
    refuse_mode("RPMCNL", unit, mode);
    const StateFile f{"RPMCNL", unit, kneq, vtrav};
    const int32_t ndlt = codl.ndlt;
    if (mode == 1) {
        rewind_for_safety_factor(unit);
        f.read_displacements(vut, drop_displacements);
        f.read_dofs();
        for (int32_t i = 1; i <= ndlt; ++i) dof_loads(i) = vtrav(i);
        focond(vpt, vtrav, kneq, ndlt);
        f.read_dofs_into(vres);
        f.read_element_values();
        f.read_paging(vplas);
        f.read_states(vplas, true);
        return;
    }
    afnume("ECRIREPFIC", unit, 21, 5, 0, 1, "-");
    f.write_displacements(vut, prescribed);
    f.write_dofs([&](int32_t i, int32_t k) { return k > 0 ? vpt(k) : dof_loads(i); });
    f.write_free(vres);
    f.write_element_values(vcoel);
    f.write_paging();
    f.write_states(vplas);
}

void rbmcnl(FView<double> vcoel, FView<double> vplas, FView<double> vut, FView<double> vuj, FView<double> vpt,
            FView<double> vpj, FView<double> prescribed, FView<double> vres, FView<double> vtrav, FView<int32_t> kneq,
            int32_t mode, int32_t drop_displacements, int32_t unit) {
    refuse_mode("RBMCNL", unit, mode);
    const StateFile f{"RBMCNL", unit, kneq, vtrav};
    if (mode == 1) {
        rewind_for_safety_factor(unit);
        f.read_displacements(vut, drop_displacements);
        for (FView<double> target : {vuj, vpt, vpj, vres}) f.read_dofs_into(target);
        f.read_element_values();
        f.read_paging(vplas);
        f.read_states(vplas, false);
        return;
    }
    f.write_displacements(vut, prescribed);
    for (FView<double> source : {vuj, vpt, vpj, vres}) f.write_free(source);
    f.write_element_values(vcoel);
    f.write_paging();
    f.write_states(vplas);
}

} // namespace voran
