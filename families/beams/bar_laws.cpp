// Laws of the bars (families 7 and 8) in the non-linear modules: the
// correction of a point's normal force, the residual vector, the tangent
// rule and the nodal forces of a bar's normal forces.
//
// Forces are normal forces N, positive in tension, in the units of E S.
// Laws (VPE slots): 1, 2, 3 and 59 elastic; 4 elastoplastic and 7 the same
// with the previous stage's modulus Eref (5) - limits Fmax (3) in tension
// and -Fmin (4) in compression; 5 elastic-brittle; 6 elastic-plastic-
// brittle with the plastic strains at rupture Epmax (5) and -Epmin (6); 14
// bilinear: E up to the threshold strains Ets (4) and -Ecs (6), E2 (3) up
// to the limit strains Etl (5) and -Ecl (7), a plateau beyond.
#include "families/beams/bars.hpp"

#include "kernel/fortio/listio.hpp"
#include "kernel/fortio/units.hpp"
#include "kernel/messages.hpp"
#include "kernel/stop.hpp"
#include "records/kernel.hpp"
#include "records/modules.hpp"

#include <string>
#include <vector>

namespace voran {

namespace {

// The reductions of the tangent rule, constants of 4 bytes.
constexpr double kYieldedFactor = static_cast<double>(0.01f);
constexpr double kPlateauFactor = static_cast<double>(0.1f);

// The bilinear law 14: forces of the threshold and limit strains and the
// strain-force relation both ways.
struct Bilinear {
    double h, h2, ets, etl, ecs, ecl, fts, ftl, fcs, fcl;

    Bilinear(FView<double> vpe, FView<double> vpg)
        : h(vpe(2) * vpg(1)), h2(vpe(3) * vpg(1)), ets(vpe(4)), etl(vpe(5)), ecs(vpe(6)), ecl(vpe(7)), fts(h * ets),
          ftl(fts + h2 * (etl - ets)), fcs(h * ecs), fcl(fcs + h2 * (ecl - ecs)) {}

    double strain_of(double v) const {
        if (v <= -fcl) return -ecl;
        if (v < -fcs) return (fcl + v) / h2 - ecl;
        if (v < fts) return v / h;
        if (v < ftl) return (v - fts) / h2 + ets;
        return etl;
    }
    double force_of(double e) const {
        if (e >= etl) return ftl;
        if (e >= ets) return fts + h2 * (e - ets);
        if (e >= -ecs) return h * e;
        if (e >= -ecl) return -fcl + h2 * (e + ecl);
        return -fcl;
    }
};

// The plain stops of the residual: the lines on the screen, then on the
// listing (written in free format), then the end of the run.
[[noreturn]] void residual_stop(const std::vector<FItems> &records) {
    std::vector<std::string> lines;
    for (const FItems &items : records)
        for (const std::string &line : list_records(items)) lines.push_back(line);
    for (const std::string &line : lines) io_write_line_or_stop(eclav.screen, line);
    for (const std::string &line : lines) io_write_line_or_stop(esexe.listing_unit, line);
    stop_at_once({});
}

// F of a bar of nnel nodes from the forces n1, n2 of its ends (a 2-node bar
// uses n2 only).
void end_forces(FView<double> f, const BarVector &t, int32_t dim, int32_t nnel, double n1, double n2) {
    double node[3];
    if (nnel == 2) {
        node[0] = -n2;
        node[1] = n2;
    } else {
        node[0] = (-5.0 * n1 - n2) / 6.0;
        node[1] = (n1 + 5.0 * n2) / 6.0;
        node[2] = 2.0 / 3.0 * (n1 - n2);
    }
    for (int32_t a = 1; a <= nnel; ++a)
        for (int32_t i = 1; i <= dim; ++i) f(int64_t{a - 1} * dim + i) = node[a - 1] * t[std::size_t(i - 1)];
}

// The dimension and node count of a bar type ("BB2", "BB3", "BT2", "BT3");
// false for any other type.
bool bar_type(std::string_view type, int32_t &dim, int32_t &nnel) {
    const std::string_view kind = type.substr(0, 3);
    if (kind != "BB2" && kind != "BB3" && kind != "BT2" && kind != "BT3") return false;
    dim = kind[1] == 'B' ? 2 : 3;
    nnel = kind[2] - '0';
    return true;
}

} // namespace

void calfint0708(FView<double> vcore, FView<double> f, FView<double> vpts, int32_t ndim, std::string_view type) {
    int32_t dim = 0, nnel = 0;
    if (!bar_type(type, dim, nnel)) return;
    end_forces(f, bar_chord(vcore, ndim).t, ndim, nnel, vpts(1), vpts(2));
}

void rsbxx(FView<double> vcore, FView<double> vpg, FView<double> vpe, FView<double> f, const BarVector &prestress,
           FView<double> vpts, FView<double> vlong, FView<int32_t> kprop, int32_t nnel, std::string_view type) {
    const int32_t imet = plas.imet;
    if (imet != 1 && imet != 2 && imet != 3 && imet != 12 && imet != 13)
        residual_stop({FItems{std::string("ARRET RSBXX IMET="), imet},
                       FItems{std::string("METH DE RESOLUTION NON DISPONIBLE - FAMILLES 07/08")}});
    BarVector excess{};
    for (int32_t i = 1; i <= nnel; ++i) cplabx(vpg, vpe, vpts, vlong, excess, prestress, kprop, i);
    if (nnel == 2) vpts(3) = (vpts(1) + vpts(2)) / 2.0;

    int32_t dim = 0, type_nodes = 0;
    if (!bar_type(type, dim, type_nodes))
        stop_at_once(list_records(FItems{std::string("TYPE :"), std::string(type.substr(0, 3)),
                                         std::string("INCONNU DANS RSBXX")}));
    const BarVector t = bar_chord(vcore, dim).t;
    if (imet == 2)
        end_forces(f, t, dim, type_nodes, vpts(1), vpts(2));
    else // the forces left unbalanced by the correction
        end_forces(f, t, dim, type_nodes, excess[0], type_nodes == 2 ? excess[0] : excess[1]);
}

void cplabx(FView<double> vpg, FView<double> vpe, FView<double> vpts, FView<double> vlong, BarVector &excess,
            const BarVector &prestress, FView<int32_t> kprop, int32_t i) {
    const int32_t imod = kprop(1);
    if (plas.imet == 13 && (imod == 5 || imod == 6 || imod == 14)) msgerr("CPLABX", 436, 1, imod);
    const double e = vpe(2), h = e * vpg(1);
    double &v = vlong(i), &ep = vlong(3 + i), &flag = vlong(6 + i);
    const double f = vpts(i);
    double t = bfgs.incr == 1 ? f + prestress[std::size_t(i - 1)] : f;
    // Law 7 starts from the previous stage's force, rescaled to the new
    // modulus.
    if (imod == 7 && bfgs.iter == 1 && bfgs.incr == 1) t = e / vpe(5) * v + (f - v);

    double corrected = t;
    switch (imod) {
    case 4:
    case 7:
        if (t >= vpe(3)) {
            corrected = vpe(3);
            flag = 1.0;
        } else if (t <= -vpe(4)) {
            corrected = -vpe(4);
            flag = 1.0;
        }
        break;
    case 5: {
        // Once broken (flag 1) the bar carries nothing.
        const double high = flag == 1.0 ? 0.0 : vpe(3), low = flag == 1.0 ? 0.0 : -vpe(4);
        if (t >= high || t <= low) {
            corrected = t >= high ? high : low;
            flag = 1.0;
        }
        break;
    }
    case 6: {
        // Yielded (flag 1), broken (flag 2) once the plastic strain reached
        // its rupture value.
        const bool broken = flag == 2.0;
        const double high = broken ? 0.0 : vpe(3), low = broken ? 0.0 : -vpe(4);
        if (t >= high || t <= low) {
            corrected = t >= high ? high : low;
            if (!broken) flag = ep >= vpe(5) || ep <= -vpe(6) ? 2.0 : 1.0;
        }
        break;
    }
    case 14: {
        const Bilinear law(vpe, vpg);
        corrected = law.force_of(law.strain_of(v) + (t - v) / h);
        break;
    }
    default: break;
    }
    if (imod == 4 || imod == 5 || imod == 6 || imod == 7 || imod == 14) ep += (t - corrected) / h;
    vpts(i) = v = corrected;
    excess[std::size_t(i - 1)] = f - corrected;
}

void dtangt(FView<double> vcore, FView<double> vpe, FView<double> vpg, FView<int32_t> kprop, FView<double> vlong,
            FView<double> vpts, double &k, double &k2, int32_t nnel, int32_t icod, int32_t dim) {
    const int32_t imod = kprop(1);
    if (bfgs.iter == 1 && (imod == 4 || imod == 7 || imod == 14)) {
        for (int32_t p = 7; p <= 9; ++p) vlong(p) = 0.0;
        return;
    }
    const double l = bar_chord(vcore, dim).l, es = vpe(2) * vpg(1);
    k = es / (l * l * l);
    k2 = es / l;
    // The last point: node 2 of a 2-node bar, the middle of a 3-node one.
    const int32_t p = nnel;
    const double flag = vlong(6 + p);
    // A broken bar keeps its stiffness while code 71 recovers a force it
    // still carries.
    const bool carrying = icod == 71 && vpts(p) != 0.0;
    double factor = 1.0;
    switch (imod) {
    case 4:
    case 7:
        if (flag == 1.0) factor = kYieldedFactor;
        break;
    case 5:
        if (flag == 1.0 && !carrying) factor = kYieldedFactor;
        break;
    case 6:
        if (flag == 2.0 && !carrying) factor = kYieldedFactor;
        break;
    case 14: {
        const Bilinear law(vpe, vpg);
        const double force = icod == 71 ? vlong(p) : vpts(p);
        if (force >= law.ftl || force <= -law.fcl) factor = kPlateauFactor;
        break;
    }
    default: break;
    }
    k *= factor;
    k2 *= factor;
}

} // namespace voran
