// Module RODO: the restart file (options INI and STK), the conversions
// between vectors by degree of freedom and by equation or prescribed index,
// and the convergence test of the equilibrium iterations.
//
// Restart file: sequential, unformatted, big-endian; seven records, each a
// 4-byte count N then N 8-byte reals: 1 displacements by degree of freedom
// (NDLT), 2 the element result values (NELT x CONT1), 3 the element state
// vectors (NELT x PINL), 4 velocities and 5 accelerations by degree of
// freedom (NDLT), 6 the time reached (1), 7 the out-of-balance force left
// by the last iteration (NEQ), from which a restarted run goes on as the
// increments after the last one would.  A file of the versions that kept
// neither ends after record 5.
#include "modules/concrete/impact/rodo.hpp"

#include "fe/element_helpers.hpp"
#include "kernel/display.hpp"
#include "kernel/fortio/format.hpp"
#include "kernel/fortio/units.hpp"
#include "kernel/messages.hpp"
#include "kernel/numbered_messages.hpp"
#include "kernel/stop.hpp"
#include "kernel/text.hpp"
#include "records/model.hpp"
#include "records/modules.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace voran {

namespace {

constexpr const char *kRoutine = "RPMCCI";

// The records of a restart file being read, counted from 1.
struct RestartReader {
    int32_t unit;
    int32_t record = 0;

    // The next record into v(1..n): its count must be n, the count of this
    // model (`what` names it in the refusal).  Without `required`, false
    // at the end of the file.
    bool read(FView<double> v, int64_t n, const char *what, bool required = true) {
        ++record;
        std::vector<unsigned char> bytes;
        if (io_read_record(unit, bytes) != IO_OK) {
            if (!required) return false;
            refuse_restart_record(kRoutine, unit, record, -1, what, n);
        }
        BigEndianReader in(bytes, unit);
        int32_t count = 0;
        // The count first, then the values it counts.
        if (!in.get_i4(count)) refuse_restart_record(kRoutine, unit, record, int64_t(bytes.size()), what, n);
        if (count != n)
            refuse_restart_record(kRoutine, unit, record, count < 0 ? int64_t(bytes.size()) : 8 * int64_t{count}, what, n);
        if (in.remaining() != 8 * std::size_t(n))
            refuse_restart_record(kRoutine, unit, record, int64_t(in.remaining()), what, n);
        for (int64_t i = 1; i <= n; ++i) in.get_r8(v(i));
        return true;
    }
    // A degree-of-freedom record into the free (equation) and prescribed
    // vectors.
    void read_dofs(FView<double> vtrav, FView<int32_t> kneq, FView<double> free, FView<double> prescribed) {
        const int32_t ndlt = codl.ndlt;
        read(vtrav, ndlt, "NDLT");
        focond(free, vtrav, kneq, ndlt);
        foimp(prescribed, vtrav, kneq, ndlt);
    }
};

void write_counted(int32_t unit, FView<double> v, int64_t n) {
    BigEndianWriter out;
    out.put_i4(static_cast<int32_t>(n));
    for (int64_t i = 1; i <= n; ++i) out.put_r8(v(i));
    if (io_write_record(unit, out.bytes()) != IO_OK)
        stop_at_once({" RPMCCI : erreur d'ecriture du fichier de reprise, unite " + std::to_string(unit),
                      " RPMCCI: write error on the restart file, unit " + std::to_string(unit)});
}

// A file that keeps no time: the run goes on from `time`, which the
// listing and the screen are told.
void warn_no_time(double time) {
    print_empty_line();
    print_message(MessageLine(" **** " + message_text("RSTSANSTPS")) << " " + trim(fformat1("(1P,E12.5)", time)) +
                                                                            " ****");
}

} // namespace

void rass(FView<double> d, FView<double> e, FView<double> p, FView<int32_t> kneq, int32_t n) {
    for (int32_t i = 1; i <= n; ++i) {
        const int32_t k = kneq(i);
        d(i) = k > 0 ? e(k) : p(-k);
    }
}

void foimp(FView<double> p, FView<double> d, FView<int32_t> kneq, int32_t n) {
    int32_t j = 0;
    for (int32_t i = 1; i <= n; ++i)
        if (kneq(i) < 0) p(++j) = d(i);
}

void rpmcci(FView<double> vcoel, FView<double> vplas, FView<double> vut, FView<double> vdimt, FView<double> vtv,
            FView<double> vdvt, FView<double> vta, FView<double> vdat, FView<double> vtrav, FView<int32_t> kneq,
            int32_t &istk, double &time, FView<double> vres, bool &residual) {
    const int32_t ndlt = codl.ndlt;
    const int64_t ncoel = int64_t{elem.nelt} * cont.nsig, nplas = int64_t{elem.nelt} * pinl.value;
    const int32_t mode = istk % 4;
    if (mode == 1 || mode == 3) {
        RestartReader file{frep.read_unit};
        const bool velocities_given = istk == 5 || istk == 7;
        istk -= velocities_given ? 5 : 1;
        file.read_dofs(vtrav, kneq, vut, vdimt);
        file.read(vcoel, ncoel, "NELT*CONT1");
        file.read(vplas, nplas, "NELT*PINL");
        // With the velocities of option VIN the file's velocities and
        // accelerations are passed over; its time is still taken.
        if (velocities_given) {
            std::vector<double> passed(std::size_t(std::max(ndlt, 1)));
            const FView<double> v(passed.data(), int64_t(passed.size()));
            file.read(v, ndlt, "NDLT");
            file.read(v, ndlt, "NDLT");
        } else {
            file.read_dofs(vtrav, kneq, vtv, vdvt);
            file.read_dofs(vtrav, kneq, vta, vdat);
        }
        double stored = 0.0;
        if (!file.read(FView<double>(&stored, 1), 1, "TIME", false)) {
            warn_no_time(time);
            return;
        }
        time = stored;
        residual = file.read(vres, reso.neq, "NEQ", false);
    } else if (mode == 2) {
        const int32_t unit = frep.write_unit;
        afnume("ECRIREPFIC", unit, 21, 5, 0, 1, "-");
        rass(vtrav, vut, vdimt, kneq, ndlt);
        write_counted(unit, vtrav, ndlt);
        write_counted(unit, vcoel, ncoel);
        write_counted(unit, vplas, nplas);
        rass(vtrav, vtv, vdvt, kneq, ndlt);
        write_counted(unit, vtrav, ndlt);
        rass(vtrav, vta, vdat, kneq, ndlt);
        write_counted(unit, vtrav, ndlt);
        write_counted(unit, FView<double>(&time, 1), 1);
        write_counted(unit, vres, reso.neq);
    } else {
        stop_at_once({" ERREUR PARAMETRE ISTK RPMCCI"});
    }
}

void convex(FView<double> du, FView<double> ui, FView<double> r, FView<double> f, double tol, int32_t neq,
            int32_t iter, int32_t &converged) {
    converged = 1;
    double dur = 0.0, uif = 0.0, dudu = 0.0, uiui = 0.0, rr = 0.0, ff = 0.0;
    for (int32_t i = 1; i <= neq; ++i) {
        dur += du(i) * r(i);
        uif += ui(i) * f(i);
        dudu += du(i) * du(i);
        uiui += ui(i) * ui(i);
        rr += r(i) * r(i);
        ff += f(i) * f(i);
    }
    double rf = 0.0;
    if (rr >= 1e-30) rf = ff <= 0.0 ? 1.0 : std::sqrt(rr / ff);
    double ru = 0.0, re = 0.0;
    if (iter != 1) {
        if (uiui <= 0.0) {
            ru = re = 1.0;
        } else {
            ru = std::sqrt(dudu / uiui);
            // A zero reference work (the increment orthogonal to the
            // reference forces) gives a ratio of 1, as the other zero
            // references do, unless the iteration's work is zero too.
            re = uif != 0.0 ? std::abs(dur / uif) : dur == 0.0 ? 0.0 : 1.0;
        }
    }
    if (tol > 1e-10 && (ru > tol || re > tol || rf > tol)) converged = 0;
    ratios.word(1) = 5.0 * rf;
    ratios.word(2) = ru;
    ratios.word(3) = re;
    ratios.word(4) = dudu;
    ratios.word(5) = rf;
}

} // namespace voran
