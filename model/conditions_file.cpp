// The prescribed-conditions file: per COND module one set, big-endian
// sequential records: header NCLT, NCLNZ, NREP; when NCLT > 0 the NCLT
// degree-of-freedom numbers and their values; when NREP > 0 the frame nodes
// and their (NDIM - 1) x NREP angles.  A module that runs on the sets as a
// whole leaves them to the modules after it; the next COND then starts the
// file anew (and the next CHAR the load cases).
#include "kernel/fortio/units.hpp"
#include "kernel/stop.hpp"
#include "model/cond.hpp"
#include "records/kernel.hpp"
#include "records/model.hpp"

namespace voran {

void conditions_file_unreadable() {
    stop_at_once({" STOP : fichier des conditions imposees illisible", " STOP : prescribed-conditions file unreadable"});
}

void write_conditions_record(const BigEndianWriter &w) {
    if (io_write_record(fcond.unit, w.bytes()) != IO_OK)
        stop_at_once({" STOP : ecriture impossible du fichier des conditions imposees",
                      " STOP : cannot write the prescribed-conditions file"});
}

namespace {

bool get(std::vector<unsigned char> &bytes) { return io_read_record(fcond.unit, bytes) == IO_OK; }

} // namespace

void leave_sets_until_redefined() {
    sets_taken.conditions = true;
    sets_taken.loads = true;
}

void write_condition_set(const ConditionSet &set) {
    if (sets_taken.conditions) {
        sets_taken.conditions = false;
        condt.nset = 0;
        if (fcond.unit != 0) io_rewind(fcond.unit);
    }
    BigEndianWriter w;
    w.put_i4(set.nclt);
    w.put_i4(set.nclnz);
    w.put_i4(set.nrep);
    write_conditions_record(w);
    if (set.nclt > 0) {
        w.clear();
        for (int32_t k = 0; k < set.nclt; ++k) w.put_i4(set.dofs[static_cast<std::size_t>(k)]);
        write_conditions_record(w);
        w.clear();
        for (int32_t k = 0; k < set.nclt; ++k) w.put_r8(set.values[static_cast<std::size_t>(k)]);
        write_conditions_record(w);
    }
    if (set.nrep > 0) {
        w.clear();
        for (int32_t k = 0; k < set.nrep; ++k) w.put_i4(set.nodes[static_cast<std::size_t>(k)]);
        write_conditions_record(w);
        w.clear();
        for (double a : set.angles) w.put_r8(a);
        write_conditions_record(w);
    }
    if (set.nclt > 0) {
        ++condt.nset;
        if (set.nclt > condt.nclt_max) condt.nclt_max = set.nclt;
    }
}

bool read_condition_set(ConditionSet &set) {
    std::vector<unsigned char> bytes;
    for (;;) {
        if (!get(bytes)) return false;
        BigEndianReader h(bytes);
        if (!h.get_i4(set.nclt) || !h.get_i4(set.nclnz) || !h.get_i4(set.nrep) || set.nclt < 0 || set.nrep < 0)
            conditions_file_unreadable();
        set.dofs.assign(static_cast<std::size_t>(set.nclt), 0);
        set.values.assign(static_cast<std::size_t>(set.nclt), 0.0);
        if (set.nclt > 0) {
            if (!get(bytes)) conditions_file_unreadable();
            BigEndianReader r(bytes);
            for (auto &d : set.dofs)
                if (!r.get_i4(d)) conditions_file_unreadable();
            if (!get(bytes)) conditions_file_unreadable();
            BigEndianReader v(bytes);
            for (auto &x : set.values)
                if (!v.get_r8(x)) conditions_file_unreadable();
        }
        set.nodes.clear();
        set.angles.clear();
        if (set.nrep > 0) {
            if (!get(bytes)) conditions_file_unreadable();
            BigEndianReader r(bytes);
            int32_t n = 0;
            while (r.get_i4(n)) set.nodes.push_back(n);
            if (!get(bytes)) conditions_file_unreadable();
            BigEndianReader a(bytes);
            double x = 0.0;
            while (a.get_r8(x)) set.angles.push_back(x);
        }
        // A set that prescribes nothing is not counted: pass over it.
        if (set.nclt > 0) return true;
    }
}

void confku(FArray<int32_t> &ku, FArray<double> &vu, FArray<int32_t> &, FArray<double> &) {
    const int32_t ndlt = codl.ndlt;
    for (int32_t d = 1; d <= ndlt; ++d) {
        ku(d) = 0;
        vu(d) = 0.0;
    }
    if (condt.nset < 1) return;
    io_rewind(fcond.unit);
    ConditionSet set;
    for (int32_t s = 1; s <= condt.nset; ++s) {
        if (!read_condition_set(set)) conditions_file_unreadable();
        for (int32_t k = 0; k < set.nclt; ++k) {
            const int32_t d = set.dofs[static_cast<std::size_t>(k)];
            if (d < 1 || d > ndlt) conditions_file_unreadable();
            ku(d) = 1;
            vu(d) += set.values[static_cast<std::size_t>(k)];
        }
    }
}

} // namespace voran
