// Random distribution of the material properties of module PROB (distal):
// own groups for the solid elements and the interface elements of the
// probabilistic groups, the size-effect statistics of the new groups, the
// seeded draws, the bond groups of option ACB, the fibre efficiencies, the
// prints and the characteristics records of option STK.
//
// Size effect (Rc the compressive strength, V the volume of the element or
// of the two solids of an interface, Vg that of the coarsest grain):
//   solids      s_E = 0.15 E (V / Vg)^-aE,  aE = 0.0027 Rc + 0.16 - 3.4e-6 Rc^2
//   interfaces  m = 6.5 (V / Vg)^-a,  s = 0.35 m (V / Vg)^-b,
//               a = 0.25 - 0.0036 Rc + 1.3e-5 Rc^2,  b = 0.0045 Rc + 0.045 - 1.8e-5 Rc^2
// Normal deviates by the Box-Muller formula from two uniform numbers u1, u2:
// sqrt(-2 ln u2) cos(2 pi u1).  The order of the draws decides which number
// each element receives.
#include "modules/concrete/probabilistic/prob.hpp"

#include "fe/sorting_random.hpp"
#include "kernel/display.hpp"
#include "kernel/fortio/format.hpp"
#include "kernel/fortio/listio.hpp"
#include "kernel/fortio/units.hpp"
#include "kernel/messages.hpp"
#include "kernel/stop.hpp"
#include "records/kernel.hpp"
#include "records/model.hpp"
#include "records/modules.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace voran {

namespace prob_m {

void release_all() {
    for (auto *a : {&kpgret, &kpgre0, &kacb, &kfrt, &kfd, &kactif, &kvois, &kmail, &kinte, &kprob, &kgprob, &kpilot,
                    &kprop, &ktrac, &kgr, &kpnig, &knig, &ktac, &khyd, &keb, &kpb, &ktrav, &ktrav1, &ktrav2, &kloce,
                    &kcl1, &kcl2, &kpas})
        a->deallocate();
    for (auto *a : {&dfibr, &emoy, &ecart, &vnlg, &pfibr, &vtot, &gmaag, &gmabg, &rtmoy, &vpr00, &vpr01, &vprop,
                    &coc, &rc, &vgrain, &vcrit, &vsni, &vdvn, &vdut, &vsig, &vpte, &valph, &vdalph, &vteta,
                    &vdteta, &valpg, &vdcth, &vhyd, &vut, &vutc, &vui, &vincr, &vres, &vkgd, &vkgd1, &vkgs, &vdim1,
                    &vdim2, &vpj, &vft, &vct, &vflim, &vch, &vtrav, &vcoel, &vcont, &vcore, &vke, &vfe, &vdle,
                    &vcone, &vint, &vnoli})
        a->deallocate();
    tabsp.deallocate();
    if (io_is_open(lprob)) io_close(lprob);
}

} // namespace prob_m

namespace {

constexpr const char *kRoutine = "DISTAL";
constexpr double kTwoPi = 6.283185307179586;
// Draws of one group before its law is taken for one that cannot give a
// non-negative value.
constexpr int32_t kMaxDraws = 1000;

bool starts(const std::string &type, const char *prefix) {
    return type.compare(0, std::char_traits<char>::length(prefix), prefix) == 0;
}

// The generator state of the draws: three base-4096 digits.
struct Generator {
    FArray<int32_t> state = FArray<int32_t>(3);
    void seed(int32_t s, int32_t second) {
        state(1) = s;
        state(2) = second;
        state(3) = 1;
    }
    double uniform() {
        float u = 0.0f;
        random(state.view(), u);
        return static_cast<double>(u);
    }
    void print(const char *label) {
        afflbl(2);
        lwrite(esexe.listing_unit, std::string(label), state(1), state(2), state(3));
    }
};

[[noreturn]] void too_many_draws(int32_t g) {
    stop_with_text("DISTAL : " + std::to_string(kMaxDraws) + " TIRAGES NEGATIFS POUR LE GROUPE " +
                   std::to_string(g));
}

class Distribution {
  public:
    Distribution(FView<int32_t> kpnte, FView<int32_t> knte, FView<int32_t> kpnig, FView<int32_t> knig,
                 FView<int32_t> kprop, FView<std::string> ktype, FView<int32_t> kpgre, FView<int32_t> kpgret,
                 FView<int32_t> kprob, FView<int32_t> ktrac, FView<int32_t> kgprob, FView<int32_t> kgr,
                 FView<int32_t> kpilot, FView<int32_t> kmail, FView<double> vcorg, FView<double> vprop,
                 FView<double> vprop_model, FView<double> coc, FView<double> rc, FView<double> vgrain,
                 FView<double> vtot, FView<double> gmaag, FView<double> gmabg, FView<double> rtmoy,
                 FView<double> vpr00, FView<int32_t> kacb, FView<double> dfibr, FView<double> pfibr,
                 FView<double> emoy, FView<double> ecart, FView<double> vpte, int32_t nprm1, int32_t nprm2)
        : kpnte(kpnte), knte(knte), kpnig(kpnig), knig(knig), kprop(kprop), ktype(ktype), kpgre(kpgre),
          kpgret(kpgret), kprob(kprob), ktrac(ktrac), kgprob(kgprob), kgr(kgr), kpilot(kpilot), kmail(kmail),
          vcorg(vcorg), vprop(vprop), vprop_model(vprop_model), coc(coc), rc(rc), vgrain(vgrain), vtot(vtot),
          gmaag(gmaag), gmabg(gmabg), rtmoy(rtmoy), vpr00(vpr00), kacb(kacb), dfibr(dfibr), pfibr(pfibr),
          emoy(emoy), ecart(ecart), vpte(vpte), nprm1(nprm1), nprm2(nprm2) {}

    int32_t run();

  private:
    FView<int32_t> kpnte, knte, kpnig, knig, kprop;
    FView<std::string> ktype;
    FView<int32_t> kpgre, kpgret, kprob, ktrac, kgprob, kgr, kpilot, kmail;
    FView<double> vcorg, vprop, vprop_model, coc, rc, vgrain, vtot, gmaag, gmabg, rtmoy, vpr00;
    FView<int32_t> kacb;
    FView<double> dfibr, pfibr, emoy, ecart, vpte;
    int32_t nprm1, nprm2;

    const int32_t ngrpe = elem.ngrpe, nelt = elem.nelt, ncg = elem.ncg, ncm = elem.ncm;
    const int32_t l = elem.ncm + elem.nprel;
    int32_t ngext = 0, ngprob = 0;
    Generator gen;
    // The two solid neighbours that the node lists give each FDQ6 element.
    std::vector<int32_t> neighbour1, neighbour2;
    // The first element of each group of the extended numbering (0: none).
    std::vector<int32_t> first_element;

    int32_t &kp(int32_t k, int32_t g) { return kprop(int64_t{g - 1} * ncg + k); }
    double &vp(int32_t k, int32_t g) { return vprop(int64_t{g - 1} * l + k); }
    double vpm(int32_t k, int32_t g) { return vprop_model(int64_t{g - 1} * l + k); }
    int32_t &mail(int32_t w, int32_t e) { return kmail(int64_t{e - 1} * 2 + w); }
    int32_t node(int32_t e, int32_t i) { return knte(kpnte(e) + i - 1); }
    int32_t node_count(int32_t e) { return kpnte(e + 1) - kpnte(e); }
    bool fdq6(int32_t e) { return starts(ktype(e), "FDQ6"); }

    void new_group(int32_t e, int32_t pilot) {
        if (ngext >= nelt) ertblo(kRoutine, "NGEXT", ngext + 1, nelt);
        ++ngext;
        kpgret(e) = ngext;
        kpilot(ngext) = pilot;
    }
    void copy_group(int32_t from, int32_t to) {
        for (int32_t k = 1; k <= ncg; ++k) kp(k, to) = kp(k, from);
        for (int32_t k = 1; k <= l; ++k) vp(k, to) = vp(k, from);
    }

    void check_data();
    void find_neighbours();
    int32_t solid_in_list(int32_t n);
    void split_groups();
    void volumes();
    void statistics();
    void young_moduli();
    void tensile_strengths();
    void interface_stiffness();
    void interface_prints();
    void bond_groups();
    void cohesions();
    void fibres();
    void write_characteristics();
};

// The data that the logarithms and draws need, refused before anything is
// drawn: a grain diameter, a Young modulus or compressive strength, the fibre
// lists and their means.
void Distribution::check_data() {
    for (int32_t g = 1; g <= ngrpe; ++g) {
        if (kp(1, g) != 108) continue;
        if (!(vp(4, g) > 0.0)) refuse_group_value(kRoutine, g, "DIAM", vp(4, g));
        if (!(vp(5, g) > 0.0) && !(vp(2, g) > 0.0)) refuse_group_value(kRoutine, g, "YOUNG", vp(2, g));
    }
    const int32_t ianisf = anif.ianisf;
    if (ianisf < 0 || ianisf > 3) ervali(kRoutine, "IANISF", ianisf);
    const int32_t lengths[3] = {tacf.nfibr1, tacf.nfibr2, tacf.nfibr3};
    const char *names[3] = {"NFIBR1", "NFIBR2", "NFIBR3"};
    for (int32_t k = 1; k <= ianisf; ++k) {
        const int32_t n = lengths[k - 1];
        // The interface law takes its coefficients, two openings, the mean
        // and the deviation from the list.
        if (n < 5 || n > 100) ervali(kRoutine, names[k - 1], n);
        const double mean = tacf.ai(100 * (k - 1) + n - 1);
        if (mean == 0.0) refuse_real_value(kRoutine, std::string("AI") + std::to_string(k), mean);
    }
}

// The first solid element in the list of node n; stops when the list holds
// fewer than two elements or no solid.
int32_t Distribution::solid_in_list(int32_t n) {
    const int32_t first = kpnig(n), past = kpnig(n + 1);
    if (past - first < 2) stop_with_text("CONTACT");
    for (int32_t k = first; k < past; ++k) {
        const int32_t j = knig(k);
        if (j != 0 && starts(ktype(j), "MB")) return j;
    }
    stop_with_text(" CONTACT");
}

void Distribution::find_neighbours() {
    neighbour1.assign(static_cast<std::size_t>(nelt) + 1, 0);
    neighbour2.assign(static_cast<std::size_t>(nelt) + 1, 0);
    for (int32_t e = 1; e <= nelt; ++e) {
        if (!fdq6(e)) continue;
        const int32_t n5 = node(e, 5), n6 = node(e, 6);
        if (kpnig(n5 + 1) - kpnig(n5) < 2 || kpnig(n6 + 1) - kpnig(n6) < 2) stop_with_text("CONTACT");
        neighbour1[static_cast<std::size_t>(e)] = solid_in_list(n5);
        neighbour2[static_cast<std::size_t>(e)] = solid_in_list(n6);
    }
}

// Stages 5 to 7: the extended numbering, a group for every further solid
// of a probabilistic group whose modulus is drawn, and for every further
// interface between two solids of one probabilistic group.
void Distribution::split_groups() {
    ngext = ngrpe;
    for (int32_t g = 1; g <= ngrpe; ++g) {
        kprob(g) = 0;
        kpilot(g) = g;
    }
    for (int32_t i = 1; i <= ngprob; ++i) kprob(kgprob(i)) = 1;
    for (int32_t e = 1; e <= nelt; ++e) kpgret(e) = kpgre(e);
    // Elements of each base group, in ascending order.
    std::vector<std::vector<int32_t>> of_group(static_cast<std::size_t>(ngrpe) + 1);
    for (int32_t e = 1; e <= nelt; ++e) of_group[static_cast<std::size_t>(kpgre(e))].push_back(e);

    const int32_t before = ngext;
    for (int32_t i = 1; i <= ngprob; ++i) {
        const int32_t d = kgprob(i);
        if (kgr(int64_t{d - 1} * 2 + 1) == 0) continue;
        const auto &list = of_group[static_cast<std::size_t>(d)];
        for (std::size_t k = 1; k < list.size(); ++k) new_group(list[k], d);
    }
    for (int32_t g = before + 1; g <= ngext; ++g) kprob(g) = 1;

    find_neighbours();
    // The interfaces whose two solids lie in one base group, by that group.
    std::vector<std::vector<int32_t>> between(static_cast<std::size_t>(ngrpe) + 1);
    for (int32_t e = 1; e <= nelt; ++e) {
        if (!fdq6(e)) continue;
        const int32_t g1 = kpgre(neighbour1[static_cast<std::size_t>(e)]);
        if (g1 == kpgre(neighbour2[static_cast<std::size_t>(e)])) between[static_cast<std::size_t>(g1)].push_back(e);
    }
    for (int32_t i = 1; i <= ngprob; ++i) {
        const int32_t d = kgprob(i);
        int32_t pilot = 0;
        for (const int32_t e : between[static_cast<std::size_t>(d)]) {
            if (pilot == 0) {
                pilot = kpgre(e);
                kprob(pilot) = 2;
            } else {
                new_group(e, pilot);
                kprob(ngext) = 2;
            }
            mail(1, e) = neighbour1[static_cast<std::size_t>(e)];
            mail(2, e) = neighbour2[static_cast<std::size_t>(e)];
        }
    }
    first_element.assign(static_cast<std::size_t>(ngext) + 1, 0);
    for (int32_t e = nelt; e >= 1; --e) first_element[static_cast<std::size_t>(kpgret(e))] = e;
}

// Stage 8: the volume of the two solids of each interface group.
void Distribution::volumes() {
    for (int32_t g = 1; g <= ngext; ++g) vtot(g) = 0.0;
    for (int32_t e = 1; e <= nelt; ++e) {
        if (!fdq6(e) || mail(1, e) == 0 || mail(2, e) == 0) continue;
        const int32_t m1 = mail(1, e), m2 = mail(2, e);
        double a1 = airele(knte, kpnte, vcorg, m1), a2 = airele(knte, kpnte, vcorg, m2);
        const int32_t base = kpgre(m1);
        const int32_t inat = kp(2, base);
        if (inat == 2) {
            double x1 = 0.0, y1 = 0.0, x2 = 0.0, y2 = 0.0;
            barele(knte, kpnte, vcorg, m1, x1, y1);
            barele(knte, kpnte, vcorg, m2, x2, y2);
            a1 = a1 * 2.0 * 3.141592653589793 * x1;
            a2 = a2 * 2.0 * 3.141592653589793 * x2;
        }
        const double f = inat == 3 ? vp(ncm + 1, base) : 1.0;
        vtot(kpgret(e)) = f * (a1 + a2);
    }
}

// Stage 9: the deviation of the modulus of every solid group and the mean
// and deviation of the strength of every interface group.
void Distribution::statistics() {
    // Volumes of the interface groups around each solid, and their count.
    std::vector<double> around(static_cast<std::size_t>(nelt) + 1, 0.0);
    std::vector<int32_t> count(static_cast<std::size_t>(nelt) + 1, 0);
    // The first FDQ6 element of each base group whose neighbours are known.
    std::vector<int32_t> first_fdq6(static_cast<std::size_t>(ngrpe) + 1, 0);
    for (int32_t j = 1; j <= nelt; ++j) {
        if (!fdq6(j)) continue;
        const int32_t m1 = mail(1, j), m2 = mail(2, j);
        if (m1 != 0 && first_fdq6[static_cast<std::size_t>(kpgre(j))] == 0)
            first_fdq6[static_cast<std::size_t>(kpgre(j))] = j;
        // A solid on both sides counts the interface once.
        for (const int32_t m : {m1, m2 == m1 ? 0 : m2}) {
            if (m == 0) continue;
            around[static_cast<std::size_t>(m)] += vtot(kpgret(j));
            ++count[static_cast<std::size_t>(m)];
        }
    }
    for (int32_t g = 1; g <= ngext; ++g) {
        gmaag(g) = 0.0;
        gmabg(g) = 0.0;
        const int32_t p = kpilot(g);
        if (kprob(g) == 1) {
            const double e_mean = vp(2, p);
            double rcomp = rc(p);
            if (rcomp <= 0.0) rcomp = std::exp(3.0 * std::log(e_mean / 11000.0));
            const int32_t e = first_element[static_cast<std::size_t>(g)];
            if (e == 0 || count[static_cast<std::size_t>(e)] == 0) continue;
            const double vm = around[static_cast<std::size_t>(e)] / count[static_cast<std::size_t>(e)];
            // A solid whose interfaces hold no volume keeps the mean modulus.
            if (!(vm > 0.0)) continue;
            const double ae = (rcomp * 0.0027 + static_cast<double>(0.16f)) - rcomp * rcomp * 3.4e-6;
            gmaag(g) = e_mean * static_cast<double>(0.15f) * std::exp(-ae * std::log(vm / vgrain(p)));
        } else if (kprob(g) == 2) {
            const int32_t j = first_fdq6[static_cast<std::size_t>(p)];
            const int32_t m = kpgre(mail(1, j));
            double rcomp = rc(m);
            if (rcomp <= 0.0) {
                const double v1 = vp(1, p);
                if (!(v1 > 0.0)) refuse_group_value(kRoutine, p, "COEFFRIGID", v1);
                rcomp = std::exp(3.0 * std::log(v1 / 11000.0));
            }
            const double vt = vtot(g), vg = vgrain(m);
            if (vt <= 0.0 || vg <= 0.0) {
                rtmoy(g) = vp(2, p);
                continue;
            }
            const double x = std::log(vt / vg);
            const double b = (rcomp * 0.0045 + 0.045) - rcomp * rcomp * static_cast<double>(1.8e-5f);
            const double a = (0.25 - rcomp * 0.0036) + rcomp * rcomp * 1.3e-5;
            const double mean = std::exp(-a * x) * 6.5;
            rtmoy(g) = mean;
            gmabg(g) = std::exp(-b * x) * static_cast<double>(0.35f) * mean;
        }
    }
}

// Stages 10 to 13: the new solid groups take the data of their pilot, the
// seed, the drawn moduli and their prints.
void Distribution::young_moduli() {
    for (int32_t g = ngrpe + 1; g <= ngext; ++g)
        if (starts(ktype(first_element[static_cast<std::size_t>(g)]), "MB")) copy_group(kpilot(g), g);
    if (nprm1 != 0)
        gen.seed(nprm1, 12);
    else
        randmz(gen.state.view());
    gen.print("     YOUNG      GERME =");
    for (int32_t g = 1; g <= ngext; ++g) {
        const int32_t p = kpilot(g);
        if (kprob(g) != 1 || kgr(int64_t{p - 1} * 2 + 1) == 0) continue;
        const double mean = vpm(2, p);
        if (mean < 0.0) refuse_group_value(kRoutine, p, "YOUNG", mean);
        double e = -1.0;
        for (int32_t n = 0; !(e >= 0.0); ++n) {
            if (n == kMaxDraws) too_many_draws(g);
            const double u1 = gen.uniform(), u2 = gen.uniform();
            e = (std::sqrt(-2.0 * std::log(u2)) * gmaag(g)) * std::cos(kTwoPi * u1) + mean;
        }
        vp(2, g) = e;
    }
    const int lu = esexe.listing_unit;
    afflbl(1);
    lwrite(lu, std::string("           MODULE D YOUNG ELEMENTS DE MASSIF "));
    afflbl(2);
    for (int32_t i = 1; i <= ngprob; ++i) imyr1(vprop, ngext, kpgret, nelt, kgprob(i), kpilot, l, 2);
}

// Stages 14 and 15: the new interface groups take the data of their pilot,
// the seed and the drawn tensile strengths.
void Distribution::tensile_strengths() {
    for (int32_t g = ngrpe + 1; g <= ngext; ++g)
        if (starts(ktype(first_element[static_cast<std::size_t>(g)]), "FD")) copy_group(kpilot(g), g);
    if (nprm2 != 0)
        gen.seed(nprm2, 24);
    else if (nprm1 != 0)
        randmz(gen.state.view());
    gen.print("     RT         GERME =");
    std::vector<int32_t> first_fdq6(static_cast<std::size_t>(ngrpe) + 1, 0);
    for (int32_t j = nelt; j >= 1; --j)
        if (fdq6(j) && mail(1, j) != 0) first_fdq6[static_cast<std::size_t>(kpgre(j))] = j;
    for (int32_t g = 1; g <= ngext; ++g) {
        if (kprob(g) != 2) continue;
        const int32_t p = kpilot(g);
        const int32_t m = kpgre(mail(1, first_fdq6[static_cast<std::size_t>(p)]));
        const int32_t law = kgr(int64_t{m - 1} * 2 + 2);
        const double mean = law == 2 ? vpm(7, m) : rtmoy(g);
        const double deviation = law == 2 ? vpm(8, m) : gmabg(g);
        if (mean < 0.0) refuse_group_value(kRoutine, law == 2 ? m : p, law == 2 ? "RTM" : "CTRESITRAC", mean);
        double r = -1.0;
        for (int32_t n = 0; !(r >= 0.0); ++n) {
            if (n == kMaxDraws) too_many_draws(g);
            const double u1 = gen.uniform(), u2 = gen.uniform();
            r = law == 0 ? mean : (std::sqrt(-2.0 * std::log(u2)) * deviation) * std::cos(kTwoPi * u1) + mean;
        }
        vp(2, g) = r;
        vp(1, g) = vpm(1, p);
        vp(3, g) = vpm(3, p);
    }
}

// Stage 16: the stiffness, thickness and cohesion of every interface from
// the groups of the solids whose middle nodes carry its middle nodes.
void Distribution::interface_stiffness() {
    tact2.word(12) = 0;
    // The earlier solids having node n as their fourth, fifth or sixth node,
    // in ascending order.
    std::vector<std::vector<int32_t>> middles(static_cast<std::size_t>(codl.nnt) + 1);
    for (int32_t j = 1; j <= nelt; ++j) {
        if (starts(ktype(j), "FD")) continue;
        for (int32_t i = 4; i <= std::min(6, node_count(j)); ++i) {
            const int32_t n = node(j, i);
            if (n >= 1 && n <= codl.nnt) middles[static_cast<std::size_t>(n)].push_back(j);
        }
    }
    // The group of the last solid before e on node n, else of neighbour w.
    auto group_at = [&](int32_t e, int32_t i, int32_t w) {
        if (node_count(e) >= i) {
            const int32_t n = node(e, i);
            if (n >= 1 && n <= codl.nnt) {
                const auto &list = middles[static_cast<std::size_t>(n)];
                auto it = std::lower_bound(list.begin(), list.end(), e);
                if (it != list.begin()) return kpgret(*(it - 1));
            }
        }
        const int32_t m = fdq6(e) ? (w == 1 ? neighbour1 : neighbour2)[static_cast<std::size_t>(e)] : 0;
        if (m == 0) stop_with_text("DISTAL : INTERFACE " + std::to_string(e) + " SANS ELEMENT DE MASSIF VOISIN");
        return kpgret(m);
    };
    for (int32_t e = 1; e <= nelt; ++e) {
        if (!starts(ktype(e), "FD")) continue;
        ++tact2.word(12);
        const int32_t g = kpgret(e);
        const int32_t ga = group_at(e, 5, 1), gb = group_at(e, 6, 2);
        vp(ncm + 1, g) = std::min(vp(ncm + 1, ga), vp(ncm + 1, gb));
        const double emin = std::min(vp(2, ga), vp(2, gb));
        vp(1, g) = emin;
        vp(3, g) = emin * vp(3, g) / vpm(1, kpilot(g));
    }
}

// Stage 17: the strengths and stiffnesses of the interfaces of each
// probabilistic group.
void Distribution::interface_prints() {
    const int lu = esexe.listing_unit;
    afflbl(2);
    std::vector<int32_t> first(static_cast<std::size_t>(ngrpe) + 1, 0);
    for (int32_t e = nelt; e >= 1; --e)
        if (starts(ktype(e), "FD") && mail(1, e) != 0) first[static_cast<std::size_t>(kpgre(mail(1, e)))] = e;
    int32_t p = 0;
    for (int32_t i = 1; i <= ngprob; ++i) {
        const int32_t e = first[static_cast<std::size_t>(kgprob(i))];
        if (e != 0) p = kpilot(kpgret(e));
        lwrite(lu, std::string("     Resistance a la Traction"));
        imyr1(vprop, ngext, kpgret, nelt, p, kpilot, l, 2);
        afflbl(2);
        lwrite(lu, std::string("     Module d Young"));
        imyr1(vprop, ngext, kpgret, nelt, p, kpilot, l, 1);
    }
}

// Stage 18: the bond groups of option ACB, one group and one deviate for
// every further element, and their prints.
void Distribution::bond_groups() {
    const int32_t nacb = acb1.word(1);
    if (nacb == 0) return;
    if (nacb > 100) ervali(kRoutine, "NACB", nacb);
    std::vector<std::vector<int32_t>> of_group(static_cast<std::size_t>(ngrpe) + 1);
    for (int32_t e = 1; e <= nelt; ++e) of_group[static_cast<std::size_t>(kpgre(e))].push_back(e);
    for (int32_t h = 1; h <= nacb; ++h) {
        const int32_t g = acb1.word(h + 1);
        if (g < 1 || g > ngrpe) ervali(kRoutine, "KGACB", g);
        const double s2 = acb2.word(h), s3 = acb2.word(h + 100);
        const double m2 = vpm(2, g), m3 = vpm(3, g);
        const auto &list = of_group[static_cast<std::size_t>(g)];
        for (std::size_t k = 0; k < list.size(); ++k) {
            const int32_t e = list[k];
            kacb(e) = 1;
            if (k == 0) continue;
            new_group(e, g);
            copy_group(g, ngext);
            const double u1 = gen.uniform(), u2 = gen.uniform();
            const double r = std::sqrt(-2.0 * std::log(u2)), c = std::cos(kTwoPi * u1);
            vp(2, ngext) = (s2 * r) * c + m2;
            vp(3, ngext) = (r * s3) * c + m3;
        }
    }
    const int lu = esexe.listing_unit;
    afflbl(2);
    lwrite(lu, std::string("     RT      INTERFACE"));
    for (int32_t h = 1; h <= nacb; ++h) imyr1(vprop, ngext, kpgret, nelt, acb1.word(h + 1), kpilot, l, 2);
    afflbl(2);
    lwrite(lu, std::string("     C       INTERFACE"));
    for (int32_t h = 1; h <= nacb; ++h) imyr1(vprop, ngext, kpgret, nelt, acb1.word(h + 1), kpilot, l, 3);
}

// Stages 19 and 20: the initial strengths, and the cohesion of the
// interfaces of each probabilistic group as COMU times their strength.
void Distribution::cohesions() {
    for (int32_t g = 1; g <= ngext; ++g) {
        vpr00(int64_t{g - 1} * 2 + 1) = vp(2, g);
        vpr00(int64_t{g - 1} * 2 + 2) = vp(3, g);
    }
    std::vector<int32_t> first(static_cast<std::size_t>(ngrpe) + 1, 0);
    for (int32_t e = nelt; e >= 1; --e)
        if (starts(ktype(e), "FD") && mail(1, e) != 0) first[static_cast<std::size_t>(kpgre(mail(1, e)))] = e;
    std::vector<std::vector<int32_t>> of_pilot(static_cast<std::size_t>(ngrpe) + 1);
    for (int32_t g = 1; g <= ngext; ++g) of_pilot[static_cast<std::size_t>(kpilot(g))].push_back(g);
    int32_t pilot = 0;
    for (int32_t i = 1; i <= ngprob; ++i) {
        const int32_t d = kgprob(i);
        const int32_t e = first[static_cast<std::size_t>(d)];
        if (e != 0) pilot = kpgre(e);
        if (pilot == 0) continue;
        for (const int32_t g : of_pilot[static_cast<std::size_t>(pilot)])
            vpr00(int64_t{g - 1} * 2 + 2) = coc(d) * vpr00(int64_t{g - 1} * 2 + 1);
    }
}

// Stage 21: the fibre efficiency of every interface element: the weights of
// the fibre directions from its normal, the mean and deviation of its fibre
// contribution, and one normal draw relative to the mean.
void Distribution::fibres() {
    const int32_t ianisf = anif.ianisf;
    const int32_t stride = codl.ndim * tact2.word(1);
    auto mean_of = [](int32_t list, int32_t n) { return tacf.ai(100 * (list - 1) + n - 1); };
    auto deviation_of = [](int32_t list, int32_t n) { return tacf.ai(100 * (list - 1) + n); };
    const int32_t n1 = tacf.nfibr1, n2 = tacf.nfibr2, n3 = tacf.nfibr3;
    for (int32_t e = 1; e <= nelt; ++e) {
        if (!starts(ktype(e), "FD")) continue;
        FView<double> w = pfibr.at(int64_t{e - 1} * 3 + 1);
        if (ianisf == 1) {
            w(1) = 1.0;
            w(2) = w(3) = 0.0;
            emoy(e) = mean_of(1, n1);
            ecart(e) = deviation_of(1, n1);
        } else {
            // The normal at the second contact point of the element.
            const double a = std::fabs(vpte(int64_t{e - 1} * stride + 3));
            const double b = std::fabs(vpte(int64_t{e - 1} * stride + 4));
            if (ianisf == 2) {
                w(1) = a;
                w(2) = b;
                w(3) = 0.0;
                emoy(e) = std::sqrt(std::pow(a * mean_of(1, n1), 2) + std::pow(b * mean_of(2, n2), 2));
                ecart(e) = std::sqrt(std::pow(a * deviation_of(1, n1), 2) + std::pow(b * deviation_of(2, n2), 2));
            } else {
                constexpr double q = 0.7853981633974483;
                const double theta = std::acos(std::min(a, 1.0));
                if (a >= b) {
                    const double w1 = (q - theta) / q, w3 = theta / q;
                    w(1) = w1;
                    w(2) = 0.0;
                    w(3) = w3;
                    emoy(e) = w1 * mean_of(1, n1) + w3 * mean_of(3, n3);
                    ecart(e) = w1 * deviation_of(1, n1) + w3 * deviation_of(3, n3);
                } else {
                    const double w2 = (theta - q) / q, w3 = (1.5707963267948966 - theta) / q;
                    w(1) = 0.0;
                    w(2) = w2;
                    w(3) = w3;
                    emoy(e) = w3 * mean_of(3, n3) + w2 * mean_of(2, n2);
                    ecart(e) = w3 * deviation_of(3, n3) + w2 * deviation_of(2, n2);
                }
            }
        }
        // The draw is taken relative to the mean.
        if (emoy(e) == 0.0) refuse_real_value(kRoutine, "EMOY " + std::to_string(e), 0.0);
    }
    if (anif.igermf != 0)
        gen.seed(anif.igermf, 24);
    else if (nprm2 != 0 || nprm1 != 0)
        randmz(gen.state.view());
    gen.print("     FIBRES     GERME =");
    for (int32_t e = 1; e <= nelt; ++e) {
        if (!starts(ktype(e), "FD")) continue;
        const double u1 = gen.uniform(), u2 = gen.uniform();
        const double x = ((std::sqrt(-2.0 * std::log(u2)) * ecart(e)) * std::cos(kTwoPi * u1) + emoy(e)) / emoy(e);
        dfibr(e) = x < 0.0 ? 0.0 : x;
    }
    impfib(dfibr, pfibr, nelt, ktype, 101);
}

// Stage 23: the characteristics records of the restart file.
void Distribution::write_characteristics() {
    const int32_t unit = frep.write_unit;
    io_rewind(unit);
    BigEndianWriter w;
    auto put = [&] {
        if (io_write_record(unit, w.bytes()) != IO_OK) gsterr(kRoutine, 9999, 1);
        w.clear();
    };
    w.put_i4(ngext);
    put();
    for (int64_t k = 1; k <= int64_t{ncg} * ngext; ++k) w.put_i4(kprop(k));
    put();
    for (int64_t k = 1; k <= int64_t{l} * ngext; ++k) w.put_r8(vprop(k));
    put();
    for (int32_t e = 1; e <= nelt; ++e) w.put_i4(kpgret(e));
    put();
    for (int32_t e = 1; e <= nelt; ++e) w.put_i4(kpilot(e));
    put();
    for (int64_t k = 1; k <= int64_t{2} * nelt; ++k) w.put_i4(kmail(k));
    put();
    for (int32_t e = 1; e <= nelt; ++e) w.put_r8(dfibr(e));
    put();
    for (int64_t k = 1; k <= int64_t{3} * nelt; ++k) w.put_r8(pfibr(k));
    put();
    w.put_i4(ngrpe);
    for (int32_t g = 1; g <= ngrpe; ++g) w.put_i4(ktrac(g));
    put();
    io_flush(unit);
}

int32_t Distribution::run() {
    fwrite(6, "(10X,'Distribution Aleatoire des Caracteristiques ')");
    for (int32_t e = 1; e <= nelt; ++e) {
        kacb(e) = 0;
        dfibr(e) = 0.0;
        for (int32_t w = 1; w <= 3; ++w) pfibr(int64_t{e - 1} * 3 + w) = 0.0;
        emoy(e) = 0.0;
        ecart(e) = 0.0;
    }
    for (int32_t g = 1; g <= ngrpe; ++g) {
        ktrac(g) = 0;
        if (kp(1, g) != 108) continue;
        ktrac(g) = 1;
        kgprob(++ngprob) = g;
        kgr(int64_t{g - 1} * 2 + 1) = kp(3, g);
        kgr(int64_t{g - 1} * 2 + 2) = kp(4, g);
        coc(g) = vp(6, g);
        rc(g) = vp(5, g);
        vgrain(g) = 4.1887902047863905 * std::pow(vp(4, g) * 0.5, 3);
    }
    if (ngprob == 0) stop_with_text(" AUCUN GROUPE PROBABILISTE !");
    check_data();
    for (int32_t e = 1; e <= nelt; ++e)
        if (starts(ktype(e), "FD")) ktrac(kpgre(e)) = 2;

    split_groups();
    volumes();
    statistics();
    young_moduli();
    tensile_strengths();
    interface_stiffness();
    interface_prints();
    bond_groups();
    cohesions();
    if (anif.ianisf != 0) fibres();
    for (int32_t e = 1; e <= nelt; ++e) {
        if (!fdq6(e) || mail(1, e) != 0) continue;
        mail(1, e) = neighbour1[static_cast<std::size_t>(e)];
        mail(2, e) = neighbour2[static_cast<std::size_t>(e)];
    }
    if (frep.write_unit != 0) write_characteristics();
    return ngext;
}

} // namespace

void barele(FView<int32_t> knte, FView<int32_t> kpnte, FView<double> vcorg, int32_t ie, double &x, double &y) {
    x = y = 0.0;
    for (int32_t i = 1; i <= 3; ++i) {
        const int32_t n = knte(kpnte(ie) + i - 1);
        x += vcorg(int64_t{n - 1} * 2 + 1);
        y += vcorg(int64_t{n - 1} * 2 + 2);
    }
    x /= 3.0;
    y /= 3.0;
}

double airele(FView<int32_t> knte, FView<int32_t> kpnte, FView<double> vcorg, int32_t ie) {
    auto x = [&](int32_t i) { return vcorg(int64_t{knte(kpnte(ie) + i - 1) - 1} * 2 + 1); };
    auto y = [&](int32_t i) { return vcorg(int64_t{knte(kpnte(ie) + i - 1) - 1} * 2 + 2); };
    // Twice the signed area of the triangle a, b, c.
    auto t = [&](int32_t a, int32_t b, int32_t c) {
        return (x(a) - x(b)) * (y(a) + y(b)) + (x(b) - x(c)) * (y(b) + y(c)) + (x(c) - x(a)) * (y(c) + y(a));
    };
    return 0.5 * (t(1, 4, 6) + t(2, 5, 4) + t(3, 6, 5) + t(4, 5, 6));
}

void distal(FView<int32_t> kpnte, FView<int32_t> knte, FView<int32_t> kpnig, FView<int32_t> knig,
            FView<int32_t> kprop, FView<std::string> ktype, FView<int32_t> kpgre, FView<int32_t> kpgret,
            FView<int32_t> kprob, FView<int32_t> ktrac, FView<int32_t> kgprob, FView<int32_t> kgr,
            FView<int32_t> kpilot, FView<int32_t> kmail, FView<double> vcorg, FView<double> vprop,
            FView<double> vprop_model, FView<double> coc, FView<double> rc, FView<double> vgrain, FView<double> vtot,
            FView<double> gmaag, FView<double> gmabg, FView<double> rtmoy, FView<double> vpr00, FView<int32_t> kacb,
            FView<double> dfibr, FView<double> pfibr, FView<double> emoy, FView<double> ecart, FView<double> vpte,
            int32_t &ngext, int32_t nprm1, int32_t nprm2) {
    Distribution d(kpnte, knte, kpnig, knig, kprop, ktype, kpgre, kpgret, kprob, ktrac, kgprob, kgr, kpilot, kmail,
                   vcorg, vprop, vprop_model, coc, rc, vgrain, vtot, gmaag, gmabg, rtmoy, vpr00, kacb, dfibr, pfibr,
                   emoy, ecart, vpte, nprm1, nprm2);
    ngext = d.run();
}

} // namespace voran
