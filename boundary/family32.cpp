// Element family 32: the 3D boundary elements FT of the integral-equation
// method, plane or warped faces of three nodes ("T3", reference points
// (1, 0), (0, 1), (0, 0)) or four ("Q4", (-1, -1), (1, -1), (1, 1),
// (-1, 1)).  Group reader prel32 with kel32 and kdl32 (the kernel print is
// impnoy of family 31); element routine elem32 with the face rule pint32
// and the shape functions int32, inte32.  The integration itself is that of
// the lines (boundary_integration.cpp) with NDIM = 3.
//
// Type name: characters 3-4 the shape, 5 "M" for the other sign of the
// second matrix, 8 the degrees of freedom per node written by prel32.
// KPROP(1) the kernel type IMOD, VPROP(1..NC) its constants; no problem
// kind.  The group takes the 3D kernels only (types 2, 12, 17): the scalar
// kernels 21 and 31 to 34 are the plane fundamental solutions (ln r, H0)
// and would give plausible but wrong matrices on faces.
//
// elem32, by option code ICOD:
//   1          integration data VINT (blocks below) and NPG
//   3          the unit normal at node KLOCE(1) into VDLE(1..3)
//   2, 20-29   the first matrix (traction kernel, H) and the second (-G) into
//              VKE; 25 to 29 the imaginary parts
//   6, 60-69   the value G t - H u at the kernel point into VFE; 65 to 69
//              the imaginary parts
// VINT with n = NPG and m = NNEL: w(n), N(n m), dN(2 n m: dN_k/dxi then
// dN_k/deta for each node k), the shape functions linearised at each node
// L(n m m), the node derivatives E(2 m m); 75 reals for a "T3", 148 for a
// "Q4".
// A "Q4" face has no closed form for the singular integration: none of its
// nodes may be a kernel point.
// The listing of this family is in French.
#include "boundary/boundary_elements.hpp"

#include "fe/family_routines.hpp"
#include "fe/shapes/rule_suppliers.hpp"
#include "kernel/fortio/format.hpp"
#include "kernel/fortio/units.hpp"
#include "kernel/messages.hpp"
#include "kernel/stop.hpp"
#include "model/data_records.hpp"
#include "records/boundary.hpp"
#include "records/kernel.hpp"
#include "records/model.hpp"
#include "records/model_arrays.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

namespace voran {

namespace {

struct Kernel32 {
    int32_t imod, nc, dof;
};
// The kernel types of the family: real parameters and degrees per node.
constexpr std::array<Kernel32, 3> kKernels{{{2, 3, 3}, {12, 3, 3}, {17, 7, 3}}};

const Kernel32 *kernel_of(int32_t imod) {
    for (const Kernel32 &k : kKernels)
        if (k.imod == imod) return &k;
    return nullptr;
}

// The integration data of a "Q4" face in 3D: 4 + 16 + 32 + 64 + 32 reals.
constexpr int32_t kFaceData = 32 * 3 + 52;

std::string shape_of(std::string_view type) { return type.size() >= 4 ? std::string(type.substr(2, 2)) : ""; }

using Point = std::array<double, 3>;

// A face whose area vanishes at a node (coincident or aligned nodes): its
// tangents at that node are parallel or zero, and the normal, the Jacobian
// and the closed forms of the singular integration divide by zero.  For a
// "T3" the three corners give one area; a "Q4" is refused as soon as one
// corner collapses.  Measured against the face's longest edge.
bool degenerate_face(const std::array<Point, 4> &x, int32_t m) {
    const auto diff = [](const Point &a, const Point &b) { return Point{a[0] - b[0], a[1] - b[1], a[2] - b[2]}; };
    const auto dot = [](const Point &a, const Point &b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; };
    double longest = 0.0;
    for (int32_t j = 0; j < m; ++j) {
        const Point d = diff(x[(j + 1) % m], x[j]);
        longest = std::max(longest, dot(d, d));
    }
    if (longest == 0.0) return true;
    for (int32_t j = 0; j < m; ++j) {
        const Point a = diff(x[(j + 1) % m], x[j]), b = diff(x[(j + m - 1) % m], x[j]);
        const Point c = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
        if (std::sqrt(dot(c, c)) <= 1e-10 * longest) return true;
    }
    return false;
}

// The face's node coordinates from the model's (codl word 1 = 3); false
// when COOR has not given them.
template <class Nodes> bool model_face(const Nodes &node, int32_t m, std::array<Point, 4> &x) {
    const FArray<double> &v = model::vcorg;
    if (codl.ndim != 3 || m < 3 || m > 4) return false;
    for (int32_t k = 1; k <= m; ++k) {
        const int64_t n = node(k);
        if (n < 1 || 3 * n > v.size()) return false;
        for (int32_t c = 1; c <= 3; ++c) x[k - 1][c - 1] = v(3 * (n - 1) + c);
    }
    return true;
}

[[noreturn]] void degenerate_stop(int32_t ie, std::string_view routine) {
    fwrite(esexe.listing_unit,
           "(//,5X,'FACE D''AIRE NULLE : NOEUDS CONFONDUS OU ALIGNES , ELEMENT =',I7,/,5X,'SOUS PROGRAMME ',A)", ie,
           std::string(routine));
    stop_at_once({});
}

[[noreturn]] void wrong_shape(const char *format) {
    fwrite(esexe.listing_unit, format);
    stop_at_once({});
}

void print_group(const GroupReaderCall &c, int32_t nel, bool has_q4) {
    const int32_t unit = esexe.listing_unit;
    fwrite(unit,
           "(///,30X,'GROUPE D ELEMENTS N0 :',I3,'  ( ELEMENTS TRIDIMENSIONNELS D''EQUATIONS INTEGRALES )',/,"
           "28X,82('-'),//)",
           c.g);
    fwrite(unit,
           "(/,10X,'Nombre d elements du groupe.......................=',I7,/,"
           "10X,'Type de modele de noyau lie aux elements .........=',I7)",
           nel, c.kprop(1));
    // The singular integration has no closed form on a quadrilateral: say
    // so before a kernel point is placed on one.
    if (has_q4)
        fwrite(unit, "(/,10X,'Faces Q4 : leurs noeuds ne peuvent pas etre des points singuliers de noyau')");
    impnoy(c.kprop, c.vprop);
}

} // namespace

int32_t kel32(int32_t imod) {
    const Kernel32 *k = kernel_of(imod);
    return k != nullptr ? k->nc : 0;
}

int32_t kdl32(int32_t imod) {
    const Kernel32 *k = kernel_of(imod);
    return k != nullptr ? k->dof : 0;
}

void prel32(GroupReaderCall &c) {
    pint.lpint = std::max(pint.lpint, kFaceData);
    pint.npg_max = std::max(pint.npg_max, 4);
    int32_t &imod = c.kprop(1);
    if (esexe.more(5) == 0) {
        const RecordPlace place{"ELEM", "PROP", c.g};
        read_values(place, "IMOD", imod);
        const int32_t nc = kel32(imod);
        if (nc == 0) kernel_not_available(imod);
        io_backspace(esexe.data_unit);
        FView<int32_t> kprop = c.kprop;
        FView<double> vprop = c.vprop;
        read_each(place, "IMOD,(VPROP(1..NC)", 1 + nc,
                  [&](int64_t i) { return i == 1 ? FRef(kprop(1)) : FRef(vprop(i - 1)); });
        // The elastic kernels: the static Kelvin solution stays defined at
        // nu = 0.5, the elastodynamic ones divide by 1 - 2 nu.
        if (imod == 2 || imod == 12 || imod == 17) {
            check_group_modulus("PREL32", c.g, "YOUNG", vprop(2));
            check_group_poisson("PREL32", c.g, "NU", vprop(3), imod == 2);
        }
    }
    const int32_t g = kdl32(imod);
    if (g == 0) kernel_not_available(imod);
    FArray<std::string> &ktype = *c.ktype;
    const FArray<int32_t> &kpgre = *c.kpgre, &knte = *c.knte, &kpnte = *c.kpnte;
    int32_t nel = 0;
    bool has_q4 = false;
    for (int32_t e = 1; e <= elem.nelt; ++e) {
        if (kpgre(e) != c.g) continue;
        ++nel;
        std::string &t = ktype(e);
        t.resize(8, ' ');
        t[7] = static_cast<char>('0' + g);
        if (shape_of(t) == "Q4") has_q4 = true;
        const int32_t m = kpnte(e + 1) - kpnte(e);
        // The node count against the shape: the blocks of a face are laid
        // out for 3 nodes ("T3") or 4 ("Q4").
        const int32_t want = shape_of(t) == "T3" ? 3 : shape_of(t) == "Q4" ? 4 : m;
        if (m != want) {
            fwrite(esexe.listing_unit, "(//,5X,'ELEMENT',I7,' DE TYPE ',A8,' :',I3,' NOEUDS AU LIEU DE',I3)", e, t, m,
                   want);
            refuse_group_value("PREL32", c.g, "NNEL", m);
        }
        std::array<Point, 4> x{};
        const auto node = [&](int32_t k) { return knte(kpnte(e) + k - 1); };
        if (model_face(node, m, x) && degenerate_face(x, m))
            degenerate_stop(e, "PREL32");
    }
    const int32_t k = (3 * g + 3) / 2;
    cont.nsig = std::max(cont.nsig, 4 * k);
    cont.ncomp = std::max(cont.ncomp, k);
    if (esexe.mexe == 0) return;
    print_group(c, nel, has_q4);
    if (esexe.mexe >= 2) print_group_numbering(c);
}

void pint32(int32_t &npg, FView<double> w, FView<double> xi, FView<double> eta) {
    const std::string sh = shape_of(eletyp.name);
    if (sh == "T3") {
        npg = 3;
        hammer(3, xi, eta, w);
        return;
    }
    if (sh != "Q4") wrong_shape("(///,15X,'* * * PINT32 : MAUVAIS TYPE D''ELEMENT * * *')");
    npg = 4;
    double xg[2], wg[2];
    gausst(2, FView<double>(xg, 2), FView<double>(wg, 2));
    int32_t i = 0;
    for (int32_t a = 0; a < 2; ++a)
        for (int32_t b = 0; b < 2; ++b) {
            ++i;
            xi(i) = xg[a];
            eta(i) = xg[b];
            w(i) = wg[a] * wg[b];
        }
}

void inte32(double xi, double eta, FView<double> n, FView<double> dn, FView<double> l, FView<double> e) {
    const std::string sh = shape_of(eletyp.name);
    static const double t3[3][2] = {{1.0, 0.0}, {0.0, 1.0}, {0.0, 0.0}};
    static const double q4[4][2] = {{-1.0, -1.0}, {1.0, -1.0}, {1.0, 1.0}, {-1.0, 1.0}};
    int32_t m = 0;
    if (sh == "T3") m = 3;
    else if (sh == "Q4") m = 4;
    else wrong_shape("(///,15X,'* * * MAUVAIS TYPE D ELEMENT (INTE32) * * *')");
    // The shape functions and their two derivatives at (a, b).
    const auto shape = [&](double a, double b, double *nv, double *da, double *db) {
        if (m == 3) {
            nv[0] = a;
            nv[1] = b;
            nv[2] = 1.0 - a - b;
            da[0] = 1.0, da[1] = 0.0, da[2] = -1.0;
            db[0] = 0.0, db[1] = 1.0, db[2] = -1.0;
            return;
        }
        for (int32_t k = 0; k < 4; ++k) {
            const double p = q4[k][0], q = q4[k][1];
            nv[k] = (1.0 + p * a) * (1.0 + q * b) / 4.0;
            da[k] = p * (1.0 + q * b) / 4.0;
            db[k] = q * (1.0 + p * a) / 4.0;
        }
    };
    double nv[4], da[4], db[4];
    shape(xi, eta, nv, da, db);
    for (int32_t k = 1; k <= m; ++k) {
        n(k) = nv[k - 1];
        dn(2 * k - 1) = da[k - 1];
        dn(2 * k) = db[k - 1];
    }
    for (int32_t j = 1; j <= m; ++j) {
        const double xj = m == 3 ? t3[j - 1][0] : q4[j - 1][0], yj = m == 3 ? t3[j - 1][1] : q4[j - 1][1];
        double nj[4], aj[4], bj[4];
        shape(xj, yj, nj, aj, bj);
        for (int32_t k = 1; k <= m; ++k) {
            // The linear functions of a triangle are their own linearisation.
            l((j - 1) * m + k) =
                m == 3 ? nv[k - 1] : nj[k - 1] + (xi - xj) * aj[k - 1] + (eta - yj) * bj[k - 1];
            e((j - 1) * 2 * m + 2 * k - 1) = aj[k - 1];
            e((j - 1) * 2 * m + 2 * k) = bj[k - 1];
        }
    }
}

void int32(FView<double> n, FView<double> dn, FView<double> l, FView<double> e, FView<double> xi, FView<double> eta,
           int32_t ndim) {
    const int32_t m = rgdt.nnel, npg = pint.npg;
    for (int32_t i = 1; i <= npg; ++i)
        inte32(xi(i), eta(i), n.at((i - 1) * m + 1), dn.at((i - 1) * (ndim - 1) * m + 1), l.at((i - 1) * m * m + 1),
               e);
}

void elem32(ElementCall &c) {
    const int32_t icod = c.icod, m = c.inel, ndle = c.idle;
    // The routines below read the option code, the element's counts, type
    // and point count from records rgdt, eletyp and pint.
    rgdt.icod = icod;
    rgdt.nnel = m;
    rgdt.ndle = ndle;
    eletyp.name = c.type;
    eletyp.name.resize(8, ' ');
    const auto blocks = [&](int32_t npg) { return integration_blocks(c.vint, npg, m, 3); };
    if (icod == 1) {
        int32_t npg = 0;
        double xi[4], eta[4];
        pint32(npg, c.vint, FView<double>(xi, 4), FView<double>(eta, 4));
        c.npi = npg;
        pint.npg = npg;
        const auto b = blocks(npg);
        int32(b.sf, b.df, b.lf, b.ef, FView<double>(xi, 4), FView<double>(eta, 4), 3);
        // The face's nodes, from its coordinates or the model's.
        std::array<Point, 4> x{};
        bool known = false;
        if (m >= 3 && m <= 4 && c.vcore.size() >= 3 * m) {
            for (int32_t k = 1; k <= m; ++k)
                for (int32_t d = 1; d <= 3; ++d) x[k - 1][d - 1] = c.vcore(3 * (k - 1) + d);
            known = true;
        } else {
            const auto node = [&](int32_t k) { return k <= c.nodes.size() ? c.nodes(k) : 0; };
            known = model_face(node, m, x);
        }
        if (known && degenerate_face(x, m)) degenerate_stop(c.ie, "ELEM32");
        return;
    }
    const int32_t npg = c.npi;
    pint.npg = npg;
    const auto b = blocks(npg);
    if (icod == 3) {
        const int32_t j = c.kloce(1);
        double t[6];
        triedr(c.vcore, FView<double>(t, 6), c.vdle, b.ef.at((j - 1) * 2 * m + 1), m, 3);
        return;
    }
    if (boundary_element_option(c, 3, b.w, b.sf, b.df, b.lf, b.ef)) return;
    fwrite(esexe.listing_unit, "(//,5X,'VALEUR DE ICOD NON ENCORE PREVUE , ICOD =',I3,/,5X,'SOUS PROGRAMME ELEM32')",
           icod);
    stop_at_once({});
}

} // namespace voran
