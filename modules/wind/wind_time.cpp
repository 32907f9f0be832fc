// The time-domain options of module ZEZE: the selected beams and the input
// file of the wind generator (GEN), and the response in time to the wind
// histories the generator wrote (TMP).
//
// TMP works in the coordinates of the NVALP modes (M = I, K = diag(lambda),
// C = diag(2 xi sqrt(lambda))):
//   M q'' + C q' + K q = Phi^T (D w(t) + Fae(q, q'))
// with D the buffeting load matrix of the selected beams, w the turbulence
// at their nodes and Fae the self-excited forces of indicial functions.
// Newmark's average acceleration with three corrections per step:
//   a = 4/dt^2 (q - qn) - 4/dt vn - an,  v = 2/dt (q - qn) - vn,
//   dq = Keff^-1 (Qae + Qb - K q - M a - C v),  Keff = 4/dt^2 M + K + 2/dt C.
// The displacements of every step go to a scratch file, whose means and
// variances give the standard deviations printed at the end.
#include "modules/wind/zeze.hpp"

#include "fe/nodal_print.hpp"
#include "kernel/display.hpp"
#include "kernel/fortio/format.hpp"
#include "kernel/fortio/units.hpp"
#include "kernel/lineio.hpp"
#include "kernel/messages.hpp"
#include "kernel/numbered_messages.hpp"
#include "kernel/run_files.hpp"
#include "kernel/unit_table.hpp"
#include "model/data_records.hpp"
#include "modules/linear/line.hpp"
#include "output/group_results.hpp"
#include "output/results_file.hpp"
#include "records/kernel.hpp"
#include "records/model.hpp"
#include "records/model_arrays.hpp"
#include "records/modules.hpp"
#include "records/output.hpp"

#include <array>
#include <cmath>
#include <string>
#include <vector>

namespace voran {

namespace {

constexpr int32_t kGeneratorUnit = 101;
const std::string kGeneratorFile = "genvnt";
constexpr std::array<int32_t, 3> kWindUnits{1789, 1790, 1791};
const std::array<std::string, 3> kWindFiles{"traju1", "trajv1", "trajw1"};

// Degree of freedom d (1 to 6) of node n.
int32_t node_dof(int32_t n, int32_t d) { return model::kdlnc(n) + d; }

int32_t end_node(int32_t e, int32_t k) { return model::knte(model::kpnte(e) + k); }

// Block PTR: the sub-keyword line, then INELP element numbers, each a beam
// 1 to NELP.
void read_selected_beams() {
    const int32_t inelp = tempo.inelp;
    const std::string word = read_sub_keyword();
    if (word != "PTR") {
        // Without the block the beams of a time-domain run are unknown.
        if (inelp > 0) unknown_sub_keyword(word);
        return;
    }
    const RecordPlace place{"ZEZE", "PTR "};
    for (int32_t i = 1; i <= inelp; ++i) {
        read_values(place, "NUMEROS POUTRES CONCERNEES", zeze_m::kpoutt(i));
        if (zeze_m::kpoutt(i) < 1 || zeze_m::kpoutt(i) > profi.nelp) ervali("GENDON", "KPOUTT", zeze_m::kpoutt(i));
    }
}

// A real in the F edit descriptor of `width` and `digits`, or in a field
// 10 wider when the value does not fit (a TEMPS of 1000 s or more would
// else reach the generator as stars).
std::string real_field(double v, int width, int digits) {
    const std::string format = "(F" + std::to_string(width) + "." + std::to_string(digits) + ")";
    const std::string text = fformat1(format, v);
    if (text.find('*') == std::string::npos) return text;
    return fformat1("(F" + std::to_string(width + 10) + "." + std::to_string(digits) + ")", v);
}

void write_generator_file(const WindAxes &dvent, int32_t npgen) {
    using zeze_m::vturb;
    const int32_t u = kGeneratorUnit;
    auto line = [u](const std::string &text) { fwrite(u, "(A)", text); };
    open_side_file("GENDON", u, kGeneratorFile, false);
    fwrite(u, "(I4)", npgen);
    line(real_field(vturb(3), 10, 6));
    line(real_field(vturb(2), 10, 6));
    // Intensities, length scales Lx and the coherence coefficients Cx, Cy,
    // Cz: Ly and Lz (words 10 to 15) are not written.  Each value is
    // followed by two blanks, which the end of the line drops.
    for (const int32_t w : {4, 7, 16, 19, 22})
        line(real_field(vturb(w), 10, 6) + "  " + real_field(vturb(w + 1), 10, 6) + "  " +
             real_field(vturb(w + 2), 10, 6));
    line(real_field(tempo.dt, 10, 6));
    line(real_field(tempo.temps, 10, 6));
    fwrite(u, "(I1)", static_cast<int32_t>(vturb(kZoneWords)));
    fwrite(u, "('1')");
    fwrite(u, "('1')");
    for (int32_t k = 1; k <= npgen; ++k) {
        const int32_t n = zeze_m::knodo(k);
        const std::array<double, 3> p{node_coordinate(n, 1), node_coordinate(n, 2), zeze_m::velev(n)};
        std::array<double, 3> w{};
        for (int32_t i = 1; i <= 3; ++i)
            for (int32_t j = 1; j <= 3; ++j) w[size_t(i - 1)] += dvent(i, j) * p[size_t(j - 1)];
        line("  " + real_field(w[0], 10, 5) + "  " + real_field(w[1], 10, 5) + "  " + real_field(w[2], 10, 5));
    }
    io_close(u);
    fwrite(eclav.screen, "(//,2X,'Fin de la generation des donnees pour le',' generateur de vent aleatoire',/,2X,"
                         "'avec ecriture sur le fichier',1X,'\"',A,'\"',/)",
           kGeneratorFile);
}

} // namespace

int32_t gendon(const WindAxes &dvent, const std::string &option) {
    using namespace zeze_m;
    const int32_t inelp = tempo.inelp, nnt = codl.nnt;
    read_selected_beams();

    knoeud.fill(0);
    for (int32_t i = 1; i <= inelp; ++i)
        for (int32_t k = 0; k < 2; ++k) {
            const int32_t n = end_node(kpoutt(i), k);
            knoeud(n) = n;
        }
    int32_t npgen = 0;
    for (int32_t n = 1; n <= nnt; ++n)
        if (knoeud(n) != 0) knodo(++npgen) = n;

    const int32_t lu = esexe.listing_unit;
    fwrite(lu, "(//,5X,'POUTRES SELECTIONEES (TEMPOREL)',/,5X,30('-'),/)");
    fwrite(lu, "(15X,' Nombre de points de generation du vent : ',I4,/,15X,"
               "' Nombre de poutres selectionnees        : ',I4,/)",
           npgen, inelp);
    fwrite(lu, "(//,5X,'NUMERO',5X,'POUTRE',/,5X,6('-'),5X,6('-'),/)");
    for (int32_t i = 1; i <= inelp; ++i) fwrite(lu, "(5X,I4,6X,I4)", i, kpoutt(i));

    if (option == "GEN") write_generator_file(dvent, npgen);
    return npgen;
}

// ---------------------------------------------------------------------------
// Self-excited forces by indicial functions.

IndicialBlock recind(FView<double> vflut, int32_t g, int32_t k) {
    const FView<double> c = vflut.at(54 * int64_t{g - 1} + 6 * int64_t{k - 1} + 1);
    return {c(1), c(2), c(3), c(4), c(5), c(6)};
}

double aprcon(double a, double b, double dt, double previous, double xdot) {
    if (a == 0.0 || b == 0.0) return 0.0;
    const double growth = std::exp(b * dt);
    return growth * previous + a * xdot * (growth - 1.0) / b;
}

void indicial_forces() {
    using namespace zeze_m;
    const double dt = tempo.dt, rho = vent.rho;
    for (int32_t i = 1; i <= tempo.inelp; ++i) {
        const int32_t e = kpoutt(i), g = model::kpgre(e);
        const double length = vlong(e), b = vlarg(g);
        const double p12 = vaerop(16 * int64_t{e - 1} + 9), p13 = vaerop(16 * int64_t{e - 1} + 10);
        const double vn = std::sqrt((p12 * p12 + p13 * p13) * vvtsp(e) * vvtsp(e));
        const FView<double> before = vit1.at(18 * int64_t{i - 1} + 1), after = vitdt1.at(18 * int64_t{i - 1} + 1);
        // No wind across the beam: no force, and no memory (qB grows as Vn^2).
        if (vn == 0.0) {
            for (int32_t s = 1; s <= 18; ++s) after(s) = 0.0;
            continue;
        }
        const FView<double> c = vcosdi.at(9 * int64_t{e - 1} + 1); // c(k, j) at 3 (j - 1) + k

        // Mean local motion of the beam: p, h (translations along local
        // axes 2 and 3) and a (rotation about axis 1), and their rates.
        std::array<double, 3> x{}, xdot{};
        for (int32_t k = 0; k < 2; ++k) {
            const int32_t n = end_node(e, k);
            for (int32_t m = 0; m < 3; ++m) {
                // Local component j of the triple that starts at DOF `first`.
                const int32_t j = m == 2 ? 1 : m + 2;
                const int32_t first = m == 2 ? 4 : 1;
                for (int32_t d = 1; d <= 3; ++d) {
                    const double cdj = c(3 * (j - 1) + d);
                    x[size_t(m)] += 0.5 * cdj * vqdtja(node_dof(n, first + d - 1));
                    xdot[size_t(m)] += 0.5 * cdj * vqpdtja(node_dof(n, first + d - 1));
                }
            }
        }

        // Blocks 1-3 give N, 4-6 T, 7-9 M, for the motions p, h, a in turn.
        std::array<double, 3> sum{};
        for (int32_t k = 1; k <= 9; ++k) {
            const IndicialBlock ind = recind(vflut.view(), g, k);
            const size_t m = size_t((k - 1) % 3);
            after(2 * k - 1) = aprcon(ind.c1, vn * ind.c2 / b, dt, before(2 * k - 1), xdot[m]);
            after(2 * k) = aprcon(ind.c3, vn * ind.c4 / b, dt, before(2 * k), xdot[m]);
            sum[size_t((k - 1) / 3)] +=
                b * xdot[m] / vn * ind.x0 + x[m] * ind.c0 + after(2 * k - 1) + after(2 * k);
        }
        const double qb = b * 0.5 * rho * vn * vn;
        const double fn = qb * sum[0], ft = qb * sum[1], fm = qb * b * sum[2];
        const double l2 = length * length / 12.0;
        const std::array<double, 12> local{0.0, length * ft / 2, length * fn / 2, length * fm / 2, fn * l2, ft * l2,
                                           0.0, length * ft / 2, length * fn / 2, length * fm / 2, -fn * l2, -ft * l2};
        for (int32_t k = 0; k < 2; ++k) {
            const int32_t n = end_node(e, k);
            for (int32_t t = 0; t < 2; ++t)
                for (int32_t d = 1; d <= 3; ++d) {
                    double f = 0.0;
                    for (int32_t j = 1; j <= 3; ++j) f += c(3 * (j - 1) + d) * local[size_t(6 * k + 3 * t + j - 1)];
                    vfaero(node_dof(n, 3 * t + d)) += f;
                }
        }
    }
}

// ---------------------------------------------------------------------------
// The response in time.

namespace {

using Vector = std::vector<double>;

// LU factors of the n x n matrix a (column by column) in place, Crout's
// method with implicit partial pivoting; pivots(j) the row exchanged with
// row j.  0 when every pivot is usable, else the row of zeros or the
// column of the zero pivot (a matrix with an undefined entry has none);
// `pivot` then holds the value found.
int32_t callur(FView<double> a, int32_t n, std::vector<int32_t> &pivots, double &pivot) {
    Vector scale(size_t(n) + 1);
    for (int32_t i = 1; i <= n; ++i) {
        double big = 0.0;
        for (int32_t j = 1; j <= n; ++j) {
            if (!std::isfinite(a(i, j, n))) {
                pivot = a(i, j, n);
                return i;
            }
            big = std::max(big, std::fabs(a(i, j, n)));
        }
        pivot = 0.0;
        if (big == 0.0) return i;
        scale[size_t(i)] = 1.0 / big;
    }
    for (int32_t j = 1; j <= n; ++j) {
        for (int32_t i = 1; i < j; ++i) {
            double s = a(i, j, n);
            for (int32_t k = 1; k < i; ++k) s -= a(i, k, n) * a(k, j, n);
            a(i, j, n) = s;
        }
        double big = 0.0;
        int32_t imax = j;
        for (int32_t i = j; i <= n; ++i) {
            double s = a(i, j, n);
            for (int32_t k = 1; k < j; ++k) s -= a(i, k, n) * a(k, j, n);
            a(i, j, n) = s;
            const double merit = scale[size_t(i)] * std::fabs(s);
            if (merit >= big) {
                big = merit;
                imax = i;
            }
        }
        if (j != imax) {
            for (int32_t k = 1; k <= n; ++k) std::swap(a(imax, k, n), a(j, k, n));
            scale[size_t(imax)] = scale[size_t(j)];
        }
        pivots[size_t(j)] = imax;
        if (a(j, j, n) == 0.0 || !std::isfinite(a(j, j, n))) {
            pivot = a(j, j, n);
            return j;
        }
        if (j != n)
            for (int32_t i = j + 1; i <= n; ++i) a(i, j, n) /= a(j, j, n);
    }
    return 0;
}

// Solves LU x = b in place from the factors of callur.
void sustinvr(FView<double> lu, int32_t n, const std::vector<int32_t> &pivots, FView<double> b) {
    int32_t first = 0;
    for (int32_t i = 1; i <= n; ++i) {
        const int32_t p = pivots[size_t(i)];
        double s = b(p);
        b(p) = b(i);
        if (first != 0)
            for (int32_t j = first; j < i; ++j) s -= lu(i, j, n) * b(j);
        else if (s != 0.0)
            first = i;
        b(i) = s;
    }
    for (int32_t i = n; i >= 1; --i) {
        double s = b(i);
        for (int32_t j = i + 1; j <= n; ++j) s -= lu(i, j, n) * b(j);
        b(i) = s / lu(i, i, n);
    }
}

// ainv = a^-1 (a overwritten by its factors).
void invmatr(FView<double> a, FView<double> ainv, int32_t n) {
    effacer(ainv, n);
    for (int32_t j = 1; j <= n; ++j) ainv(j, j, n) = 1.0;
    std::vector<int32_t> pivots(size_t(n) + 1, 0);
    // A singular effective stiffness (a mode whose eigenvalue is -4 / DT^2
    // or below zero with damping) has no inverse: stop before the steps.
    double pivot = 0.0;
    if (const int32_t j = callur(a, n, pivots, pivot); j != 0) {
        msg100(pivot, j);
        gsterr("CALTMP", 100, 1);
    }
    for (int32_t j = 1; j <= n; ++j) sustinvr(a, n, pivots, ainv.at(int64_t{n} * (j - 1) + 1));
}

// y(kneq(d)) = x(d) for the DOFs with an equation.
void enlevap(FView<double> x, FView<double> y) {
    for (int32_t d = 1; d <= codl.ndlt; ++d)
        if (model::kneq(d) > 0) y(model::kneq(d)) = x(d);
}

// x(d) = y(kneq(d)), 0 for a DOF without equation.
void ajoutap(FView<double> y, FView<double> x) {
    for (int32_t d = 1; d <= codl.ndlt; ++d) x(d) = model::kneq(d) > 0 ? y(model::kneq(d)) : 0.0;
}

// out = Q p, Q n x n (modal).
Vector product(FView<double> q, const Vector &p) {
    const int32_t n = static_cast<int32_t>(p.size());
    Vector out(p.size(), 0.0);
    for (int32_t k = 1; k <= n; ++k)
        for (int32_t i = 1; i <= n; ++i) out[size_t(i - 1)] += q(i, k, n) * p[size_t(k - 1)];
    return out;
}

// out (NEQ) = Phi p.
void from_modes(const Vector &p, FView<double> out) {
    const int32_t neq = reso.neq;
    for (int32_t r = 1; r <= neq; ++r) out(r) = 0.0;
    for (size_t m = 0; m < p.size(); ++m)
        for (int32_t r = 1; r <= neq; ++r) out(r) += zeze_m::vecpr.view()(r, int32_t(m + 1), neq) * p[m];
}

// Phi^T v.
Vector to_modes(FView<double> v, int32_t nvalp) {
    const int32_t neq = reso.neq;
    Vector out(size_t(nvalp), 0.0);
    for (int32_t m = 1; m <= nvalp; ++m)
        for (int32_t r = 1; r <= neq; ++r) out[size_t(m - 1)] += zeze_m::vecpr.view()(r, m, neq) * v(r);
    return out;
}

void write_reals(int32_t unit, FView<double> v, int64_t n) {
    BigEndianWriter out;
    for (int64_t i = 1; i <= n; ++i) out.put_r8(v(i));
    if (io_write_record(unit, out.bytes()) != IO_OK) gsterr("CALTMP", 9999, 1);
}

// Means and variances (divisor N - 1) of N records of n reals on the unit.
void calst(FView<double> mean, FView<double> var, int64_t n, int32_t records, int32_t unit) {
    std::vector<unsigned char> bytes;
    for (int pass = 0; pass < 2; ++pass) {
        io_rewind(unit);
        for (int32_t k = 1; k <= records; ++k) {
            if (io_read_record(unit, bytes) != IO_OK || bytes.size() < 8 * size_t(n)) msg400("CALTMP", unit, 4);
            BigEndianReader in(bytes, unit);
            for (int64_t i = 1; i <= n; ++i) {
                double x = 0.0;
                in.get_r8(x);
                if (pass == 0)
                    mean(i) += x / records;
                else
                    var(i) += (x - mean(i)) * (x - mean(i)) / (records - 1);
            }
        }
    }
}

void open_wind_files() {
    for (size_t k = 0; k < 3; ++k) {
        const std::string &name = kWindFiles[k];
        if (!io_file_exists(name)) msg404("CALTMP", name);
        IoOpenSpec spec;
        spec.name = name;
        spec.form = IoForm::Unformatted;
        spec.status = IoStatus::Old;
        if (io_open(kWindUnits[k], spec) != IO_OK) msg404("CALTMP", name);
        note_run_input(name);
        io_refuse_non_finite_reals(kWindUnits[k]);
    }
}

// Record `step` of the three wind files into the translations of the
// wind points in vfstat.  A missing or short record stops the run with the
// file's name.
void read_wind(int32_t npgen) {
    std::vector<unsigned char> bytes;
    for (int32_t k = 1; k <= 3; ++k) {
        const int32_t unit = kWindUnits[size_t(k - 1)];
        if (io_read_record(unit, bytes) != IO_OK || bytes.size() < 8 * size_t(npgen)) msg400("CALTMP", unit, 2);
        BigEndianReader in(bytes, unit);
        for (int32_t p = 1; p <= npgen; ++p) in.get_r8(zeze_m::vfstat(node_dof(zeze_m::knodo(p), k)));
    }
}

// A step of the results files: its displacements (vfstat) when it is selected.
void soeolt(ResultsHeader &h, int32_t step, double time) {
    using namespace zeze_m;
    const bool sequential = fadres.ipresu == 1;
    if (step == 0) sores2(dynii.nsteps, ksre.view());
    if (ksre(step + 1) <= 0) return;
    h.vtab(1) = static_cast<float>(time);
    headen(h, 1, "TimeStep", step);
    if (sequential) {
        resu_time_record(time);
        resu_real_table("DEPLA", vfstat.view(), codl.ndlt);
    }
    pargrp(vfstat.view(), tabsp.view(), ktrav.view(), 0, 1);
    if (sequential) resu_real_table("CONTR", vfstat.view(), 0);
}

// The stored response by degree of freedom: vfstat = Phi q.
void displacements_of(const Vector &q) {
    from_modes(q, zeze_m::vtrav.view());
    ajoutap(zeze_m::vtrav.view(), zeze_m::vfstat.view());
}

} // namespace

void caltmp(int32_t npgen, int32_t &iunit, int32_t nvalp) {
    using namespace zeze_m;
    const int32_t neq = reso.neq, ndlt = codl.ndlt;
    const double dt = tempo.dt;

    headfi(1, "ZEZE", model::kprop.view(), model::vprop.view(), tabsp.view(), 0);
    ResultsHeader h;
    inihead(h);
    sores1("DYNI", model::kprop.view(), model::vprop.view(), model::kdlnc.view());
    open_wind_files();
    int32_t displacement_unit = 0, modal_unit = 0;
    fictrv(2, displacement_unit);
    fictrv(2, modal_unit);

    prepare_modal_response("CALTMP", iunit, nvalp);
    wlig("e", " ");
    wlig("e", "  Calcul temporel lineraire de la reponse");
    wlig("e", " ");

    const SkylineMatrix dm{vkgdd.view(), vkgsd.view(), vkgid.view()};
    assemdt(kpoutt.view(), tempo.inelp, dm);
    vfstat.fill(0.0);
    vtrav.fill(0.0);
    const int32_t npas1 = static_cast<int32_t>(tempo.temps / dt);
    dynii.nsteps = npas1;

    const FView<double> k = vkgen.view(), m = vmgen.view(), c = vcgen.view();
    for (int32_t l = 1; l <= nvalp; ++l)
        for (int32_t j = 1; j <= nvalp; ++j)
            vkchp.view()(j, l, nvalp) = 4.0 / (dt * dt) * m(j, l, nvalp) + k(j, l, nvalp) + 2.0 / dt * c(j, l, nvalp);
    invmatr(vkchp.view(), vkchpi.view(), nvalp);

    const size_t nv = size_t(nvalp);
    Vector qn(nv), vn(nv), an(nv), qe(nv), ve(nv), ae(nv), fk(nv), qae(nv);
    vit1.fill(0.0);
    vitdt1.fill(0.0);

    tempo.temps = 0.0;
    soeolt(h, 0, 0.0);
    wlig("e", "        CALCUL EN COURS ...");
    wlig("e", "  ");

    for (int32_t i = 1; i <= npas1; ++i) {
        qn = qe;
        vn = ve;
        an = ae;
        for (int64_t s = 1; s <= vit1.size(); ++s) vit1(s) = vitdt1(s);

        read_wind(npgen);
        enlevap(vfstat.view(), vtrav.view());
        prodvct(vtrav.view(), dm, model::kld.view(), khj.view(), klj.view(), vforc.view(), neq);
        const Vector qb = to_modes(vforc.view(), nvalp);

        Vector q = qn;
        for (int32_t iteration = 1; iteration <= 3; ++iteration) {
            Vector a(nv), v(nv);
            for (size_t j = 0; j < nv; ++j) {
                a[j] = 4.0 / (dt * dt) * (q[j] - qn[j]) - 4.0 / dt * vn[j] - an[j];
                v[j] = 2.0 / dt * (q[j] - qn[j]) - vn[j];
            }
            const Vector ma = product(m, a), cv = product(c, v);
            Vector r(nv);
            for (size_t j = 0; j < nv; ++j) r[j] = qae[j] + qb[j] - fk[j] - ma[j] - cv[j];
            const Vector dq = product(vkchpi.view(), r);
            Vector vae(nv);
            for (size_t j = 0; j < nv; ++j) {
                q[j] += dq[j];
                // The velocity of the new iterate: q already holds dq.
                vae[j] = 2.0 / dt * (q[j] - qn[j]) - vn[j];
            }
            const Vector kdq = product(k, dq);
            for (size_t j = 0; j < nv; ++j) fk[j] += kdq[j];

            from_modes(q, vqdtjs.view());
            from_modes(vae, vqpdtjs.view());
            ajoutap(vqdtjs.view(), vqdtja.view());
            ajoutap(vqpdtjs.view(), vqpdtja.view());
            vfaero.fill(0.0);
            vfaero1.fill(0.0);
            indicial_forces();
            enlevap(vfaero.view(), vfaero1.view());
            qae = to_modes(vfaero1.view(), nvalp);
        }

        qe = q;
        for (size_t j = 0; j < nv; ++j) {
            ae[j] = 4.0 / (dt * dt) * (qe[j] - qn[j]) - 4.0 / dt * vn[j] - an[j];
            ve[j] = ae[j] * dt / 2.0 + (an[j] * dt / 2.0 + vn[j]);
        }

        // The scratch files hold the state at the start of the step, the
        // results the state reached at its end.
        displacements_of(qn);
        write_reals(displacement_unit, vfstat.view(), ndlt);
        write_reals(modal_unit, FView<double>(qn.data(), int64_t(nv)), int64_t(nv));
        displacements_of(qe);

        const double time = i * dt;
        tempo.temps = time;
        affpdt(i, time, 11, 0);
        soeolt(h, i, time);
    }

    for (const int32_t unit : kWindUnits) io_close(unit);
    vqdtja.fill(0.0);
    vfstat.fill(0.0);
    vfaero.fill(0.0);
    calst(vqdtja.view(), vfaero.view(), ndlt, npas1, displacement_unit);
    Vector mean(nv);
    vecart.fill(0.0);
    calst(FView<double>(mean.data(), int64_t(nv)), vecart.view(), nvalp, npas1, modal_unit);
    ficclo(displacement_unit);
    ficclo(modal_unit);

    fwrite(esexe.listing_unit, "(//,5X,'RESPONSE A LA TURBULENCE',/,5X,24('-'),/)");
    // The variances in the six columns of each node.
    for (int32_t n = 1; n <= codl.nnt; ++n) {
        const int32_t dofs = model::kdlnc(n + 1) - model::kdlnc(n);
        for (int32_t d = 1; d <= 6; ++d) vfstat(6 * int64_t{n - 1} + d) = d <= dofs ? vfaero(node_dof(n, d)) : 0.0;
    }
    print_displacement_deviations(vfstat.view());
}

} // namespace voran
