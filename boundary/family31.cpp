// Element family 31: the 2D boundary elements FB of the integral-equation
// method, straight or curved segments of two nodes ("2S": end, end) or three
// ("3S": end, end, middle).  Group reader prel31 with kel31, kdl31 and the
// kernel print impnoy (shared with families 32 and 33); element routine
// elem31 with the shape functions int31, inte31.
//
// Type name: characters 3-4 the shape, 5 "M" for the other sign of the
// second matrix, 8 the degrees of freedom per node written by prel31.
// KPROP(1) the kernel type IMOD, (2) INAT (1 plane, 2 axisymmetric, 3 plane
// stress, 4 anti-plane), for INAT 2 (3) the Fourier mode and (4) +1 cosine,
// -1 sine; VPROP(1..NC) the kernel's constants.
//
// elem31, by option code ICOD:
//   1          integration data VINT (blocks below) and NPG
//   3          the unit normal at node KLOCE(1) into VDLE(1..2)
//   2, 20-29   the first matrix (traction kernel, H) and the second (-G) into
//              VKE; 25 to 29 the imaginary parts
//   6, 60-69   the value G t - H u at the kernel point into VFE; 65 to 69
//              the imaginary parts
// VINT with n = NPG and m = NNEL: w(n), N(n m), dN(n m), the shape functions
// linearised at each node L(n m m), the node derivatives N'(m m).
// The listing of this family is in French.
#include "boundary/boundary_elements.hpp"
#include "boundary/kernel_parts.hpp"

#include "fe/family_routines.hpp"
#include "fe/shapes/rule_suppliers.hpp"
#include "kernel/fortio/format.hpp"
#include "kernel/fortio/units.hpp"
#include "kernel/messages.hpp"
#include "kernel/stop.hpp"
#include "kernel/text.hpp"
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

struct Kernel31 {
    int32_t imod, nc, dof;
};
// The kernel types of the family: real parameters and degrees per node.
constexpr std::array<Kernel31, 8> kKernels{{
    {1, 3, 2}, {11, 3, 2}, {16, 7, 2}, {21, 1, 1}, {31, 2, 1}, {32, 5, 1}, {33, 4, 1}, {34, 6, 1}}};

const Kernel31 *kernel_of(int32_t imod) {
    for (const Kernel31 &k : kKernels)
        if (k.imod == imod) return &k;
    return nullptr;
}

// The problem kinds each kernel provides: the elastostatic kernel all four
// (its anti-plane group reads as one component), the frequency-domain
// elastic kernels 1, 3 and 4, the scalar kernels the plane ones only.
bool kind_provided(int32_t imod, int32_t inat) {
    if (inat < 1 || inat > 4) return false;
    if (imod == 1) return true;
    if (imod == 11 || imod == 16) return inat != 2;
    return inat == 1 || inat == 3;
}

const char *const kJnat[4] = {"PROBLEME PLAN            ", "PROBLEME AXISYMETRIQUE   ",
                              "CONTRAINTE PLANE         ", "PROBLEME ANTIPLAN        "};

// An element whose end nodes coincide has no length: its tangent and the
// closed forms of the singular integration would divide by zero.
[[noreturn]] void zero_length(int32_t ie, std::string_view routine) {
    fwrite(esexe.listing_unit,
           "(//,5X,'ELEMENT DE LONGUEUR NULLE : NOEUDS EXTREMES CONFONDUS , ELEMENT =',I7,/,5X,'SOUS PROGRAMME ',A)",
           ie, std::string(routine));
    stop_at_once({});
}

bool same_point(double x1, double y1, double x2, double y2) { return x1 == x2 && y1 == y2; }

// A "3S" element (end, end, middle) whose tangent dx/dxi = (xi - 1/2) x1 +
// (xi + 1/2) x2 - 2 xi x3 vanishes on it: the middle node a quarter of the
// chord from an end (a zero end tangent), or further out, folding the
// element back.  The tangent is linear in xi, so it vanishes between the
// ends only when its end values are opposite.  The Jacobian, the normal
// and the free term's edge vectors would divide by zero there.
bool tangent_vanishes(const double (&x)[3][2]) {
    double a[2], b[2];
    for (int32_t c = 0; c < 2; ++c) {
        a[c] = -1.5 * x[0][c] - 0.5 * x[1][c] + 2.0 * x[2][c];
        b[c] = 0.5 * x[0][c] + 1.5 * x[1][c] - 2.0 * x[2][c];
    }
    const double chord = std::hypot(x[1][0] - x[0][0], x[1][1] - x[0][1]);
    const double la = std::hypot(a[0], a[1]), lb = std::hypot(b[0], b[1]);
    if (la <= 1e-10 * chord || lb <= 1e-10 * chord) return true;
    return std::abs(a[0] * b[1] - a[1] * b[0]) <= 1e-10 * la * lb && a[0] * b[0] + a[1] * b[1] < 0.0;
}

[[noreturn]] void vanishing_tangent(int32_t ie, std::string_view routine) {
    fwrite(esexe.listing_unit,
           "(//,5X,'ELEMENT 3S DONT LA TANGENTE S ANNULE : NOEUD MILIEU AU QUART DE LA CORDE OU AU-DELA ,',"
           "' ELEMENT =',I7,/,5X,'SOUS PROGRAMME ',A)",
           ie, std::string(routine));
    stop_at_once({});
}

// The element's node count against its shape: 2 for "2S", 3 for "3S".
void check_node_count(const GroupReaderCall &c, int32_t e, const std::string &type, int32_t nodes) {
    const std::string shape = type.substr(2, 2);
    const int32_t want = shape == "2S" ? 2 : shape == "3S" ? 3 : nodes;
    if (nodes == want) return;
    fwrite(esexe.listing_unit, "(//,5X,'ELEMENT',I7,' DE TYPE ',A8,' :',I3,' NOEUDS AU LIEU DE',I3)", e, type,
           nodes, want);
    refuse_group_value("PREL31", c.g, "NNEL", nodes);
}

// The three nodes of element e in the model's coordinates, when COOR has
// given them.
bool model_nodes(const FArray<int32_t> &knte, const FArray<int32_t> &kpnte, int32_t e, double (&x)[3][2]) {
    const int32_t nd = codl.ndim > 0 ? codl.ndim : 2;
    const FArray<double> &v = model::vcorg;
    if (kpnte(e + 1) - kpnte(e) != 3) return false;
    for (int32_t k = 0; k < 3; ++k) {
        const int64_t n = knte(kpnte(e) + k);
        if (n < 1 || n * nd > v.size()) return false;
        x[k][0] = v((n - 1) * nd + 1);
        x[k][1] = v((n - 1) * nd + 2);
    }
    return true;
}

// The end nodes of element e in the model's coordinates, when COOR has given them.
bool model_ends_coincide(const FArray<int32_t> &knte, const FArray<int32_t> &kpnte, int32_t e) {
    const int32_t nd = codl.ndim > 0 ? codl.ndim : 2;
    const FArray<double> &x = model::vcorg;
    if (kpnte(e + 1) - kpnte(e) < 2) return false;
    const int64_t n1 = knte(kpnte(e)), n2 = knte(kpnte(e) + 1);
    if (n1 < 1 || n2 < 1 || n1 * nd > x.size() || n2 * nd > x.size()) return false;
    return same_point(x((n1 - 1) * nd + 1), x((n1 - 1) * nd + 2), x((n2 - 1) * nd + 1), x((n2 - 1) * nd + 2));
}

void print_group(const GroupReaderCall &c, int32_t nel) {
    const int32_t unit = esexe.listing_unit;
    const int32_t imod = c.kprop(1);
    fwrite(unit,
           "(///,30X,'GROUPE D ELEMENTS N0 :',I3,'  ( ELEMENTS BIDIMENSIONNELS D''EQUATIONS INTEGRALES )',/,"
           "28X,82('-'),//)",
           c.g);
    fwrite(unit,
           "(/,10X,'Nombre d elements du groupe.......................=',I7,/,"
           "10X,'Type de modele de noyau lie aux elements .........=',I7)",
           nel, imod);
    print_problem_kind(c.kprop);
    impnoy(c.kprop, c.vprop);
}

} // namespace

IntegrationBlocks integration_blocks(FView<double> vint, int32_t npg, int32_t m, int32_t ndim) {
    const int32_t nm = npg * m;
    return {vint, vint.at(npg + 1), vint.at(npg + nm + 1), vint.at(npg + ndim * nm + 1),
            vint.at(npg + ndim * nm + nm * m + 1)};
}

[[noreturn]] void decomposition_error() {
    fwrite(esexe.listing_unit,
           "(///,15X,'ERREUR DE DONNEES',//,15X,'Le mode de decomposition doit etre egal a +1 ou -1',/,"
           "20X,'+1 : decomposition en cosinus',/,20X,'-1 : decomposition en sinus',///)");
    stop_at_once({});
}

void print_problem_kind(FView<int32_t> kprop) {
    const int32_t unit = esexe.listing_unit, inat = kprop(2);
    if (inat < 1 || inat > 4) return;
    fwrite(unit, "(/,10X,'CALCUL EN ',A)", std::string(trim_right(kJnat[inat - 1])));
    if (inat != 2) return;
    if (kprop(4) == 1)
        fwrite(unit, "(//,15X,'Numero du mode de decomposition en cosinus....=',I4)", kprop(3));
    else if (kprop(4) == -1)
        fwrite(unit, "(//,15X,'Numero du mode de decomposition en sinus......=',I4)", kprop(3));
    else
        decomposition_error();
}

[[noreturn]] void kernel_not_available(int32_t imod) {
    fwrite(esexe.listing_unit, "(///,15X,'Le modele numero ',I3,15X,'n est pas disponible dans VORAN-GRMT',///)",
           imod);
    stop_at_once({});
}

// The numbering of the group's elements, three per line, each as its
// number and its nodes on the template
// ( 4X,I7 ,5X ,3I6,18X,I7 ,5X ,3I6,18X,I7 ,5X ,3I6): a 2-node element
// prints 2I6 and 24X so that the columns stay in place.  A 4-node face,
// for which the template has no column, stands alone on its line as
// (4X,I7,5X,4I6).
void print_group_numbering(const GroupReaderCall &c) {
    const int32_t unit = esexe.listing_unit;
    const FArray<int32_t> &knte = *c.knte, &kpnte = *c.kpnte, &kpgre = *c.kpgre;
    fwrite(unit, "(///,5X,'NUMEROTATION DES ELEMENTS DU GROUPE',/,5X,35('-'),//)");
    fwrite(unit, "(3X,3('NUMERO',13X,'NUMEROTATION',15X),/,3X,3('------',40X),/)");
    std::string format = "(4X";
    FItems items;
    int32_t in_line = 0;
    const auto flush = [&]() {
        if (in_line == 0) return;
        fwrite_items(unit, format + ")", items);
        format = "(4X";
        items.clear();
        in_line = 0;
    };
    int32_t previous_nodes = 3;
    for (int32_t e = 1; e <= elem.nelt; ++e) {
        if (kpgre(e) != c.g) continue;
        const int32_t nodes = kpnte(e + 1) - kpnte(e);
        if (in_line == 3 || (nodes > 3 && in_line > 0)) flush();
        if (in_line > 0) format += "," + std::to_string(18 + 6 * (3 - std::min(previous_nodes, 3))) + "X";
        format += ",I7,5X";
        if (nodes > 0) format += "," + std::to_string(nodes) + "I6";
        items.emplace_back(e);
        for (int32_t k = kpnte(e); k < kpnte(e + 1); ++k) items.emplace_back(knte(k));
        previous_nodes = nodes;
        ++in_line;
        if (nodes > 3) flush();
    }
    flush();
}

int32_t kel31(int32_t imod) {
    const Kernel31 *k = kernel_of(imod);
    return k != nullptr ? k->nc : 0;
}

int32_t kdl31(int32_t imod) {
    const Kernel31 *k = kernel_of(imod);
    return k != nullptr ? k->dof : 0;
}

void impnoy(FView<int32_t> kprop, FView<double> vprop) {
    const int32_t unit = esexe.listing_unit, imod = kprop(1);
    fwrite(unit, "(//,5X,'CARACTERISTIQUES MECANIQUES',/,5X,27('-'))");
    const auto kernel_title = [&](const char *text) { fwrite(unit, std::string("(//,10X,'") + text + "',/)"); };
    const auto parameter_line = [&](const char *label, double v, const char *edit = "E12.5") {
        fwrite(unit, std::string("(15X,'") + label + "'," + edit + ")", v);
    };
    switch (imod) {
    case 1:
    case 2:
    case 11:
    case 12:
        kernel_title("* * ELASTICITE LINEAIRE ISOTROPE * *");
        parameter_line("Masse volumique...........................(RO)=", vprop(1));
        parameter_line("Module d YOUNG.........................(YOUNG)=", vprop(2));
        parameter_line("Coefficient de POISSON.................(POISS)=", vprop(3), "F5.2");
        return;
    case 16:
    case 17:
        kernel_title("* * VISCO-ELASTICITE LINEAIRE ISOTROPE (ZENER) * *");
        parameter_line("Masse volumique...........................(RO)=", vprop(1));
        parameter_line("Module d YOUNG relache.................(YOUNG)=", vprop(2));
        fwrite(unit,
               "(15X,'Coefficient de POISSON relache.........(POISS)=',F5.2,15X,"
               "'Module de compression visqueux............(Kv)=',E12.5)",
               vprop(3), vprop(4));
        parameter_line("Module de cisaillement visqueux...........(Mv)=", vprop(5));
        parameter_line("Module de compression instantane..........(Ki)=", vprop(6));
        parameter_line("Module de cisaillement instantane.........(Mi)=", vprop(7));
        return;
    case 21:
        kernel_title("* * DIFFUSION ISOTROPE STATIONNAIRE ( LAPLACIEN ) * *");
        parameter_line("Conductivite..............................(VK)=", vprop(1));
        return;
    case 31:
        kernel_title("* * ACOUSTIQUE * *");
        parameter_line("Masse volumique...........................(RO)=", vprop(1));
        parameter_line("Vitesse des ondes acoustique...............(C)=", vprop(2));
        return;
    case 32:
        kernel_title("* * ACOUSTIQUE * *");
        parameter_line("Masse volumique de l air..................(RO)=", vprop(1));
        parameter_line("Vitesse des ondes acoustique dans l''air...(C)=", vprop(2));
        parameter_line("Resistance au passage de l air............(Rs)=", vprop(3));
        parameter_line("Porosite du materiau...................(Omega)=", vprop(4));
        parameter_line("Facteur de forme du materiau...............(K)=", vprop(5));
        return;
    case 33:
        kernel_title("* * ACOUSTIQUE SURFACE ABSORBANTE LOCALISEE * *");
        parameter_line("Masse volumique de l air..................(RO)=", vprop(1));
        parameter_line("Vitesse des ondes acoustique...............(C)=", vprop(2));
        parameter_line("Resistance au passage de l air............(VK)=", vprop(3));
        parameter_line("Epaisseur du materiau......................(e)=", vprop(4));
        return;
    case 34:
        kernel_title("* * ACOUSTIQUE SURFACE POREUSE ASYMPTOTIQUE * *");
        parameter_line("Masse volumique de l air..................(RO)=", vprop(1));
        parameter_line("Vitesse des ondes acoustique...............(C)=", vprop(2));
        parameter_line("Resistance au passage de l air............(Rs)=", vprop(3));
        parameter_line("Porosite du materiau...................(Omega)=", vprop(4));
        parameter_line("Facteur de forme du materiau...............(K)=", vprop(5));
        parameter_line("Epaisseur du materiau......................(e)=", vprop(6));
        return;
    default:
        fwrite(unit, "(//,15X,'Le modele ',I4,' n''est pas prevu : ERREUR PROBABLE')", imod);
        stop_with_text(" ERREUR DE DONNEES ( IMPNOY )");
    }
}

void prel31(GroupReaderCall &c) {
    pint.lpint = std::max(pint.lpint, 73);
    pint.npg_max = std::max(pint.npg_max, 4);
    int32_t &imod = c.kprop(1), &inat = c.kprop(2);
    if (esexe.more(5) == 0) {
        const RecordPlace place{"ELEM", "PROP", c.g};
        read_values(place, "IMOD,INAT", imod, inat);
        const int32_t nc = kel31(imod);
        if (nc == 0) kernel_not_available(imod);
        const int32_t ik = inat == 2 ? 4 : 2;
        io_backspace(esexe.data_unit);
        FView<int32_t> kprop = c.kprop;
        FView<double> vprop = c.vprop;
        read_each(place, "KPROP(1..IK),(VPROP(1..NC)", ik + nc,
                  [&](int64_t i) { return i <= ik ? FRef(kprop(i)) : FRef(vprop(i - ik)); });
        // The elastic kernels: the static Kelvin solutions stay defined at
        // nu = 0.5, the elastodynamic ones divide by 1 - 2 nu.
        if (imod == 1 || imod == 2 || imod == 11 || imod == 12 || imod == 16 || imod == 17) {
            check_group_modulus("PREL31", c.g, "YOUNG", vprop(2));
            check_group_poisson("PREL31", c.g, "NU", vprop(3), imod == 1 || imod == 2);
        }
    }
    const int32_t dof = kdl31(imod);
    if (dof == 0) kernel_not_available(imod);
    // A problem kind beyond the titles, or one the kernel does not provide,
    // is refused here rather than at the first assembly.
    if (!kind_provided(imod, inat)) {
        fwrite(esexe.listing_unit,
               "(///,15X,'Le modele numero ',I3,15X,'n est pas disponible dans VORAN-GRMT',/,"
               "15X,'pour le type de probleme INAT =',I3,///)",
               imod, inat);
        stop_with_text(" VALEUR DE INAT NON PREVUE (PREL31)");
    }
    // The decomposition of an axisymmetric group is checked whatever the
    // print indicator; the Fourier mode is a harmonic number 0, 1, 2 ...
    if (inat == 2) {
        if (c.kprop(4) != 1 && c.kprop(4) != -1) decomposition_error();
        if (c.kprop(3) < 0) kernel_parts::harmonic_stop(c.kprop(3), "PREL31");
    }
    const int32_t g = dof == 2 && inat == 2 ? 3 : (inat == 4 ? 1 : dof);
    FArray<std::string> &ktype = *c.ktype;
    const FArray<int32_t> &kpgre = *c.kpgre;
    int32_t nel = 0;
    for (int32_t e = 1; e <= elem.nelt; ++e) {
        if (kpgre(e) != c.g) continue;
        ++nel;
        std::string &t = ktype(e);
        t.resize(8, ' ');
        t[7] = static_cast<char>('0' + g);
        const int32_t nodes = (*c.kpnte)(e + 1) - (*c.kpnte)(e);
        check_node_count(c, e, t, nodes);
        if (model_ends_coincide(*c.knte, *c.kpnte, e)) zero_length(e, "PREL31");
        double x[3][2];
        if (t.substr(2, 2) == "3S" && model_nodes(*c.knte, *c.kpnte, e, x) && tangent_vanishes(x))
            vanishing_tangent(e, "PREL31");
    }
    cont.nsig = std::max(cont.nsig, 6 * g);
    cont.ncomp = std::max(cont.ncomp, 2 * g);
    if (esexe.mexe == 0) return;
    print_group(c, nel);
    if (esexe.mexe >= 2) print_group_numbering(c);
}

void inte31(double xi, FView<double> n, FView<double> dn, FView<double> l, FView<double> e, std::string_view type) {
    const std::string sh = type.size() >= 4 ? std::string(type.substr(2, 2)) : std::string();
    int32_t m = 0;
    double nodes[3] = {-1.0, 1.0, 0.0};
    // The shape functions and their derivatives at a reference coordinate.
    const auto shape = [&](double t, double *nv, double *dv) {
        if (m == 2) {
            nv[0] = (1.0 - t) / 2.0;
            nv[1] = (1.0 + t) / 2.0;
            dv[0] = -0.5;
            dv[1] = 0.5;
        } else {
            nv[0] = t * (t - 1.0) / 2.0;
            nv[1] = t * (t + 1.0) / 2.0;
            nv[2] = 1.0 - t * t;
            dv[0] = t - 0.5;
            dv[1] = t + 0.5;
            dv[2] = -2.0 * t;
        }
    };
    if (sh == "2S") m = 2;
    else if (sh == "3S") m = 3;
    else {
        fwrite(esexe.listing_unit, "(///,15X,'* * * MAUVAIS TYPE D ELEMENT (INTE31) * * *')");
        stop_at_once({});
    }
    double nv[3], dv[3];
    shape(xi, nv, dv);
    for (int32_t k = 1; k <= m; ++k) {
        n(k) = nv[k - 1];
        dn(k) = dv[k - 1];
    }
    for (int32_t j = 1; j <= m; ++j) {
        double nj[3], dj[3];
        shape(nodes[j - 1], nj, dj);
        for (int32_t k = 1; k <= m; ++k) {
            l((j - 1) * m + k) = nj[k - 1] + (xi - nodes[j - 1]) * dj[k - 1];
            e((j - 1) * m + k) = dj[k - 1];
        }
    }
}

void int31(FView<double> n, FView<double> dn, FView<double> l, FView<double> e, FView<double> xg, int32_t nnel,
           int32_t npg, std::string_view type) {
    const int32_t m = nnel;
    for (int32_t i = 1; i <= npg; ++i)
        inte31(xg(i), n.at((i - 1) * m + 1), dn.at((i - 1) * m + 1), l.at((i - 1) * m * m + 1), e, type);
}

bool boundary_element_option(ElementCall &c, int32_t ndim, FView<double> w, FView<double> sf, FView<double> df,
                             FView<double> lf, FView<double> ef) {
    const int32_t icod = c.icod, ndle = c.idle;
    const int32_t imod = c.kprop(1), ndly = rgny.ndly;
    const int64_t size = static_cast<int64_t>(ndly) * ndle;
    const FView<double> xs = c.vcore.at(ndim * elem.nnel + 1);
    const FView<double> xs2 = c.vcore.at(ndim * (elem.nnel + noya.nnny) + 1);
    const FView<int32_t> rank = c.kloce.at(2 * ndle + 1);
    const bool minus = eletyp.name[4] == 'M';
    const bool absorbing = imod == 33 || imod == 34;
    if (icod == 2 || (icod >= 20 && icod <= 29)) {
        const bool real = icod <= 24;
        FView<double> first = c.vke, second = c.vke.at(size + 1);
        rgny.ical = real ? 1 : 11;
        rig31(xs, xs2, c.vcore, first, c.kprop, c.vprel, w, sf, df, lf, ef, rank, ndim);
        rgny.ical = real ? 2 : 21;
        rig31(xs, xs2, c.vcore, second, c.kprop, c.vprel, w, sf, df, lf, ef, rank, ndim);
        if (crep.nrepe != 0) charef(first, ndle, ndly, ndim, 1);
        if (cred.count != 0) charef(second, ndle, ndly, ndim, 2);
        if (absorbing)
            for (int64_t k = 1; k <= size; ++k) first(k) -= second(k);
        if (!minus)
            for (int64_t k = 1; k <= size; ++k) second(k) = -second(k);
        return true;
    }
    if (icod == 6 || (icod >= 60 && icod <= 69)) {
        const bool real = icod <= 64;
        FArray<double> wv(std::max(ndly, 1));
        // The values on the local frames of their nodes and slots, turned
        // to the global axes in which the kernels are written.
        FArray<double> values(std::max(2 * ndle, 1));
        for (int32_t k = 1; k <= 2 * ndle; ++k) values(k) = c.vdle(k);
        const FView<double> primal = values.view(), secondary = values.at(ndle + 1);
        if (crep.nrepe != 0) frame_values(primal, ndly, ndim, 1);
        if (cred.count != 0) frame_values(secondary, ndly, ndim, 2);
        rgny.ical = real ? 1 : 11;
        dep31(xs, xs2, c.vcore, primal, wv.view(), c.kprop, c.vprel, w, sf, df, ndim);
        rgny.ical = real ? 2 : 21;
        dep31(xs, xs2, c.vcore, secondary, c.vfe, c.kprop, c.vprel, w, sf, df, ndim);
        for (int32_t k = 1; k <= ndly; ++k) {
            if (minus) c.vfe(k) = -c.vfe(k);
            c.vfe(k) -= wv(k);
        }
        if (absorbing) {
            rgny.ical = real ? 2 : 21;
            dep31(xs, xs2, c.vcore, primal, wv.view(), c.kprop, c.vprel, w, sf, df, ndim);
            for (int32_t k = 1; k <= ndly; ++k) c.vfe(k) += wv(k);
        }
        return true;
    }
    return false;
}

void elem31(ElementCall &c) {
    const int32_t icod = c.icod, m = c.inel, ndle = c.idle;
    // The routines below read the element's counts, type and point count
    // from the records that the family interface passes them as.
    rgdt.nnel = m;
    rgdt.ndle = ndle;
    eletyp.name = c.type;
    eletyp.name.resize(8, ' ');
    const auto blocks = [&](int32_t npg) { return integration_blocks(c.vint, npg, m, 2); };
    if (icod == 1) {
        const int32_t npg = eletyp.name.substr(2, 2) == "3S" ? 4 : 2;
        double xg[5];
        gausst(npg, FView<double>(xg, 5), c.vint);
        const auto b = blocks(npg);
        int31(b.sf, b.df, b.lf, b.ef, FView<double>(xg, 5), m, npg, c.type);
        c.npi = npg;
        pint.npg = npg;
        // The element's end nodes, from its coordinates or the model's.
        bool coincide = false;
        if (c.vcore.size() >= 4) coincide = same_point(c.vcore(1), c.vcore(2), c.vcore(3), c.vcore(4));
        else if (c.nodes.size() >= 2 && codl.ndim > 0) {
            const int32_t nd = codl.ndim;
            const FArray<double> &x = model::vcorg;
            const int64_t n1 = c.nodes(1), n2 = c.nodes(2);
            if (n1 >= 1 && n2 >= 1 && n1 * nd <= x.size() && n2 * nd <= x.size())
                coincide = same_point(x((n1 - 1) * nd + 1), x((n1 - 1) * nd + 2), x((n2 - 1) * nd + 1),
                                      x((n2 - 1) * nd + 2));
        }
        if (coincide) zero_length(c.ie, "ELEM31");
        if (m == 3 && eletyp.name.substr(2, 2) == "3S" && c.vcore.size() >= 6) {
            const double x[3][2] = {{c.vcore(1), c.vcore(2)}, {c.vcore(3), c.vcore(4)}, {c.vcore(5), c.vcore(6)}};
            if (tangent_vanishes(x)) vanishing_tangent(c.ie, "ELEM31");
        }
        return;
    }
    const int32_t npg = c.npi;
    pint.npg = npg;
    const auto b = blocks(npg);
    if (icod == 3) {
        const int32_t j = c.kloce(1);
        double t[2];
        triedr(c.vcore, FView<double>(t, 2), c.vdle, b.ef.at((j - 1) * m + 1), m, 2);
        return;
    }
    if (boundary_element_option(c, 2, b.w, b.sf, b.df, b.lf, b.ef)) return;
    fwrite(esexe.listing_unit, "(//,5X,'VALEUR DE ICOD NON ENCORE PREVUE , ICOD =',I3,/,5X,'SOUS PROGRAMME ELEM31')",
           icod);
    stop_at_once({});
}

} // namespace voran
