// Sub-module CHAF, the options read face by face: the distributed values
// (prchaf, assprf with intn, pref2d, pref3d) and the changes of frame
// (chred).  A face lists node numbers; it designates the boundary element
// (type name beginning with "F") whose nodes it lists.
//
// Derivative table of intn, column i for face node i: in 2D the NNF values
// dN_k/dxi at node i; in 3D the NNF pairs (dN_k/dxi, dN_k/deta); column i
// starts at (i - 1) NNF (NDIM - 1) + 1.
#include "boundary/chaf.hpp"

#include "fe/family_dispatch.hpp"
#include "kernel/fortio/format.hpp"
#include "kernel/stop.hpp"
#include "model/data_records.hpp"
#include "records/boundary.hpp"
#include "records/kernel.hpp"
#include "records/model.hpp"
#include "records/model_arrays.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace voran {

namespace {

const RecordPlace kFaces{"CHAF"};
const RecordPlace kRep{"CHAF", "REP "};

constexpr double kPi = 3.141592653589793;

bool boundary_element(FArray<std::string> &ktype, int32_t e) { return !ktype(e).empty() && ktype(e)[0] == 'F'; }

const char *kind_title(int32_t kind) {
    switch (kind) {
    case 1: return "*** PRESSION UNIFORMEMENT REPARTIE ***";
    case 2: return "*** PRESSION NON UNIFORME ***";
    case 3: return "*** CISAILLEMENT UNIFORMEMENT REPARTI ***";
    case 4: return "*** CISAILLEMENT NON UNIFORMEMENT REPARTI ***";
    case 7: return "*** FORCES DE SURFACE ***";
    case 8: return "*** FLUX UNIFORMEMENT REPARTI ***";
    default: return "*** FLUX NON UNIFORME ***";
    }
}

void print_value_heading(int32_t kind, int32_t nnelp) {
    const int32_t lu = esexe.listing_unit;
    switch (kind) {
    case 1:
        fwrite(lu, "(/14X,A,A/)", std::string("+ VALEUR DE LA PRESSION UNIFORMEMENT"), std::string(" REPARTIE :"));
        break;
    case 2:
        fwrite(lu, "(/14X,A,I2,A/)", std::string("+ VALEURS DE LA PRESSION NON UNIFORME ("), nnelp,
               std::string(" VALEURS PAR FACE) :"));
        break;
    case 3:
        fwrite(lu, "(/14X,A,A/)", std::string("+ VALEUR DU CISAILLEMENT UNIFORMEMENT"), std::string(" REPARTI :"));
        break;
    case 4:
        fwrite(lu, "(/14X,A,I2,A/)", std::string("+ VALEURS DU CISAILLEMENT NON UNIFORME ("), nnelp,
               std::string(" VALEURS PAR FACE) :"));
        break;
    case 7:
        fwrite(lu, "(/14X,A,I1,A,I1,A/)", std::string("+ VALEURS DES FORCES DE SURFACE ("), codl.ndim, std::string("*"),
               nnelp, std::string(" VALEURS PAR FACE) :"));
        break;
    case 8: fwrite(lu, "(/14X,A/)", std::string("+ VALEUR DU FLUX UNIFORMEMENT REPARTI :")); break;
    default:
        fwrite(lu, "(/14X,A,I2,A/)", std::string("+ VALEURS DU FLUX NON UNIFORME ("), nnelp,
               std::string(" VALEURS PAR FACE) :"));
        break;
    }
}

void print_values(FView<double> v, int64_t n) {
    FItems items;
    for (int64_t k = 1; k <= n; ++k) items.emplace_back(v(k));
    if (!items.empty()) fwrite_items(esexe.listing_unit, "(21X,10E11.3)", items);
}

// The first boundary elements that a face can match without sharing one of
// its nodes: one with an empty connectivity, one whose entries are all 0.
struct NodelessElements {
    int32_t empty = 0, zeros = 0;
};
NodelessElements nodeless_elements(FArray<int32_t> &knte, FArray<int32_t> &kpnte, FArray<std::string> &ktype) {
    NodelessElements m;
    for (int32_t e = 1; e <= elem.nelt && (m.empty == 0 || m.zeros == 0); ++e) {
        if (!boundary_element(ktype, e)) continue;
        if (kpnte(e + 1) == kpnte(e)) {
            if (m.empty == 0) m.empty = e;
            continue;
        }
        bool zeros = true;
        for (int32_t j = kpnte(e); j < kpnte(e + 1) && zeros; ++j) zeros = knte(j) == 0;
        if (zeros && m.zeros == 0) m.zeros = e;
    }
    return m;
}

// Whether every connectivity entry of element e is one of the face's numbers.
bool entries_in_face(FArray<int32_t> &knte, FArray<int32_t> &kpnte, int32_t e, FView<int32_t> face, int32_t nnelp) {
    for (int32_t j = kpnte(e); j < kpnte(e + 1); ++j) {
        bool found = false;
        for (int32_t q = 1; q <= nnelp && !found; ++q) found = face(q) == knte(j);
        if (!found) return false;
    }
    return true;
}

// The first boundary element each of whose entries is one of the face's
// numbers (0 when none); the candidates are the elements of the face's
// nodes and the two nodeless ones.
int32_t match_face(FArray<int32_t> &knte, FArray<int32_t> &kpnte, FArray<std::string> &ktype,
                   const chaf_m::NodeSlots &by_node, const NodelessElements &nodeless, FView<int32_t> face,
                   int32_t nnelp) {
    int32_t best = nodeless.empty;
    const auto consider = [&](int32_t e) {
        if ((best == 0 || e < best) && boundary_element(ktype, e) && entries_in_face(knte, kpnte, e, face, nnelp))
            best = e;
    };
    for (int32_t q = 1; q <= nnelp; ++q) {
        const int32_t n = face(q);
        if (n == 0 && nodeless.zeros != 0) consider(nodeless.zeros);
        if (n < 1 || n > codl.nnt) continue;
        for (int32_t s = by_node.start(n); s < by_node.start(n + 1); ++s) consider(by_node.element(by_node.slots(s)));
    }
    return best;
}

// A face whose element has been matched but that cannot be placed on it.
[[noreturn]] void refuse_face(int32_t kind, int32_t face, int32_t element, const std::string &reason) {
    chaf_m::refuse(chaf_m::kind_keyword(kind), "FACE", face, "element " + std::to_string(element) + " : " + reason);
}

// The first face node (1 to nnf) at which the face's tangent (2D) or
// normal (3D) from the derivative table c and the coordinates x is zero
// against the face's size; 0 when there is none.
int32_t vanishing_direction(FView<double> c, FView<double> x, int32_t nnf, int32_t ndim) {
    double size = 0.0;
    for (int32_t a = 1; a <= nnf; ++a)
        for (int32_t b = a + 1; b <= nnf; ++b) {
            double d2 = 0.0;
            for (int32_t m = 1; m <= ndim; ++m) d2 += std::pow(x(int64_t{a - 1} * ndim + m) - x(int64_t{b - 1} * ndim + m), 2);
            size = std::max(size, std::sqrt(d2));
        }
    for (int32_t i = 1; i <= nnf; ++i) {
        double length = 0.0;
        if (ndim == 2) {
            double t[2] = {0.0, 0.0};
            for (int32_t k = 1; k <= nnf; ++k)
                for (int32_t m = 0; m < 2; ++m) t[m] += c(int64_t{i - 1} * nnf + k) * x(2 * (k - 1) + m + 1);
            length = std::hypot(t[0], t[1]);
            if (length <= 1e-10 * size) return i;
        } else {
            double a[3] = {0.0, 0.0, 0.0}, e[3] = {0.0, 0.0, 0.0};
            for (int32_t k = 1; k <= nnf; ++k)
                for (int32_t m = 0; m < 3; ++m) {
                    a[m] += c(int64_t{i - 1} * 2 * nnf + 2 * (k - 1) + 1) * x(3 * (k - 1) + m + 1);
                    e[m] += c(int64_t{i - 1} * 2 * nnf + 2 * (k - 1) + 2) * x(3 * (k - 1) + m + 1);
                }
            length = std::hypot(a[1] * e[2] - a[2] * e[1], a[2] * e[0] - a[0] * e[2], a[0] * e[1] - a[1] * e[0]);
            if (length <= 1e-10 * size * size) return i;
        }
    }
    return 0;
}

// The node number of the q-th non-zero node of a face.
int32_t face_node(FView<int32_t> face, int32_t nnelp, int32_t q) {
    for (int32_t p = 1; p <= nnelp; ++p)
        if (face(p) != 0 && --q == 0) return face(p);
    return 0;
}

} // namespace

namespace chaf_m {

void print_face_table(FView<int32_t> table, int32_t nelp, int32_t nnelp, int32_t stride) {
    const int32_t lu = esexe.listing_unit;
    fwrite(lu, "(3X,3('NUMERO',13X,'NUMEROTATION',15X),/,3X,3('------',40X),/)");
    // ( 4X,I7 ,5X ,3I6,18X,I7 ,5X ,3I6,18X,I7 ,5X ,3I6): a face of two
    // numbers takes 2I6,24X, so that the columns stay in place.
    const std::string gap = std::to_string(18 + 6 * (3 - std::min(std::max(nnelp, 0), 3))) + "X";
    for (int32_t f = 1; f <= nelp; f += 3) {
        std::string format = "(4X";
        FItems items;
        for (int32_t g = f; g <= std::min(f + 2, nelp); ++g) {
            if (g > f) format += "," + gap;
            format += ",I7,5X";
            if (nnelp > 0) format += "," + std::to_string(nnelp) + "I6";
            items.emplace_back(g);
            for (int32_t q = 1; q <= nnelp; ++q) items.emplace_back(table(int64_t{g - 1} * stride + q));
        }
        fwrite_items(lu, format + ")", items);
    }
}

} // namespace chaf_m

void prchaf(FArray<double> &vcorg, FArray<int32_t> &knte, FArray<int32_t> &kpnte, FView<int32_t> kdldc,
            FArray<int32_t> &itrav, FArray<double> &vtrav, FView<double> vcoef, FView<double> vfef,
            FView<double> vdnf, FView<double> vdfe, FArray<std::string> &ktype, FView<int32_t> kcls,
            FView<double> vcls, int32_t kind) {
    const int32_t lu = esexe.listing_unit, ndim = codl.ndim;
    const std::string_view option = chaf_m::kind_keyword(kind);
    forep.inat = kind;
    if (esexe.mexe >= 1) {
        fwrite(lu, "(//1X,I2,') FORCES REPARTIES',/5X,16('-'))", chaft.option);
        fwrite(lu, "(//31X,A//)", std::string(kind_title(kind)));
    }
    int32_t nelp = 0, nnelp = 0;
    read_values(kFaces, "NELP,NNELP", nelp, nnelp);
    if (nelp < 0) chaf_m::refuse(option, "NELP", nelp, "nombre de faces negatif");
    // The coordinates of one face take NDIM x NNEL reals.
    if (nnelp < 0 || nnelp > elem.nnel)
        chaf_m::refuse(option, "NNELP", nnelp, "nombre de noeuds par face hors de 0 a " + std::to_string(elem.nnel));
    const int64_t row = int64_t{nnelp} + 1, nc = int64_t{nelp} * nnelp;
    forep.nfac = nelp;
    forep.nnfac = nnelp;
    if (esexe.mexe >= 1)
        fwrite(lu, "(/10X,A,I7/10X,A,I7//)", std::string("NOMBRE DE FACES D ELEMENTS CHARGEES................="), nelp,
               std::string("NOMBRE MAX DE NOEUDS PAR FACE......................="), nnelp);
    if (esexe.mexe >= 2) fwrite(lu, "(/9X,'* LECTURE DE LA NUMEROTATION DES FACES')");
    // The face numbering is read as it comes, so that a NELP that the data
    // cannot fill stops at the end of its list before the face table, NNELP
    // + 1 entries a face, is sized from it.
    FArray<int32_t> faces;
    read_new_array(kFaces, "KNFP(I),I=1,NC", faces, nc);
    chaf_m::make_room(itrav, int64_t{nelp} * row);
    for (int32_t f = 1; f <= nelp; ++f) {
        for (int32_t q = 1; q <= nnelp; ++q) itrav(int64_t{f - 1} * row + q) = faces(int64_t{f - 1} * nnelp + q);
        itrav(int64_t{f} * row) = 0;
    }
    const chaf_m::NodeSlots by_node = chaf_m::node_slots(knte, kpnte);
    const NodelessElements nodeless = nodeless_elements(knte, kpnte, ktype);
    for (int32_t f = 1; f <= nelp; ++f)
        itrav(int64_t{f} * row) =
            match_face(knte, kpnte, ktype, by_node, nodeless, itrav.at(int64_t{f - 1} * row + 1), nnelp);
    int64_t nr1 = 1;
    if (kind == 2 || kind == 4 || kind == 9) nr1 = nc;
    if (kind == 7) nr1 = nc * ndim;
    if (esexe.mexe >= 2) fwrite(lu, "(/9X,'* LECTURE DES FORCES REPARTIES'/)");
    FArray<double> values;
    read_new_array(kFaces, "VQFP(I),I=1,NR1", values, nr1);
    forep.nvf = static_cast<int32_t>(nr1);
    chaf_m::make_room(vtrav, nr1);
    for (int64_t k = 1; k <= nr1; ++k) vtrav(k) = values(k);
    if (esexe.mexe >= 3) {
        fwrite(lu, "(/14X,'+ NUMEROTATION DES FACES :'//)");
        chaf_m::print_face_table(itrav.view(), nelp, nnelp, static_cast<int32_t>(row));
        print_value_heading(kind, nnelp);
        print_values(vtrav.view(), nr1);
    }
    assprf(vcorg, knte, kpnte, kdldc, itrav.view(), vcoef, vfef, vdnf, vdfe, vtrav.view(), ktype, kcls, vcls);
}

void assprf(FArray<double> &vcorg, FArray<int32_t> &knte, FArray<int32_t> &kpnte, FView<int32_t> kdldc,
            FView<int32_t> ktab, FView<double> vcoef, FView<double> vfef, FView<double> vdnf, FView<double> vdfe,
            FView<double> vq, FArray<std::string> &ktype, FView<int32_t> kcls, FView<double> vcls) {
    const int32_t ndim = codl.ndim, nelp = forep.nfac, nnelp = forep.nnfac, kind = forep.inat;
    const int64_t row = int64_t{nnelp} + 1;
    for (int32_t i = 1; i <= nelp; ++i) {
        FView<int32_t> face = ktab.at(int64_t{i - 1} * row + 1);
        const int32_t h = face(nnelp + 1);
        if (h == 0) {
            fwrite(esexe.listing_unit,
                   "(5X,'* ATTENTION : ',A,' : LA FACE',I7,' NE REPETE AUCUN ELEMENT FRONTIERE : IGNOREE')",
                   std::string(chaf_m::kind_keyword(kind)), i);
            chaf_m::ignored += 1;
            continue;
        }
        const int32_t ndl = jddl(ktype(h));
        // The pressure and the shear have NDIM components and the surface
        // forces NDIM a position: the element's slots must hold as many.
        if (kind <= 4 && ndl < ndim)
            refuse_face(kind, i, h, "moins d inconnues par noeud (" + std::to_string(ndl) + ") que de composantes");
        if (kind == 7 && ndl != ndim)
            refuse_face(kind, i, h, "inconnues par noeud (" + std::to_string(ndl) + ") autres que NDIM");
        // The first slot of h of each face node; a node that is not one of
        // h's would shift the placement of the nodes after it.
        std::vector<int32_t> slot_of;
        int32_t nnf = 0;
        for (int32_t q = 1; q <= nnelp; ++q) {
            const int32_t s = face(q);
            if (s == 0) continue;
            // A node listed twice: two face nodes at one point, whose
            // tangent or normal vanishes, and the nodes after it placed on
            // the wrong slots.
            for (int32_t p = 1; p < q; ++p)
                if (face(p) == s)
                    refuse_face(kind, i, h, "le noeud " + std::to_string(s) + " figure deux fois dans la face");
            int32_t found = 0;
            for (int32_t j = kpnte(h); j < kpnte(h + 1) && found == 0; ++j)
                if (knte(j) == s) found = j;
            if (found == 0)
                refuse_face(kind, i, h, "le noeud " + std::to_string(s) + " n est pas un noeud de l element");
            slot_of.push_back(found);
            ++nnf;
            for (int32_t c = 1; c <= ndim; ++c) vcoef(int64_t{nnf - 1} * ndim + c) = vcorg(int64_t{s - 1} * ndim + c);
        }
        if (int64_t{ndl} * nnf > std::min(vdfe.size(), vfef.size()))
            refuse_face(kind, i, h, "trop de valeurs pour les tableaux de travail");
        for (int64_t k = 1; k <= int64_t{ndl} * nnf; ++k) vdfe(k) = 0.0;
        int32_t n = 0;
        for (int32_t q = 1; q <= nnelp; ++q) {
            if (face(q) == 0) continue;
            ++n;
            const int64_t at = int64_t{n - 1} * ndl;
            if (kind == 1 || kind == 3 || kind == 8) {
                vdfe(at + 1) = vq(1);
            } else if (kind == 2 || kind == 4 || kind == 9) {
                vdfe(at + 1) = vq(int64_t{i - 1} * nnelp + q);
            } else {
                for (int32_t c = 1; c <= ndl; ++c)
                    vdfe(at + c) = vq(int64_t{i - 1} * nnelp * ndl + int64_t{q - 1} * ndl + c);
            }
        }
        intn(vdnf, ndim, nnf);
        // The pressure and the shear need the face's tangent or normal at
        // each node; it vanishes on a face whose middle node lies a quarter
        // of its chord from an end.
        if (kind <= 4) {
            const int32_t q = vanishing_direction(vdnf, vcoef, nnf, ndim);
            if (q != 0)
                refuse_face(kind, i, h,
                            std::string(ndim == 2 ? "tangente" : "normale") + " nulle au noeud " +
                                std::to_string(face_node(face, nnelp, q)));
        }
        if (ndim == 2)
            pref2d(vfef, vcoef, vdnf, vdfe, nnf, kind, ndl);
        else
            pref3d(vfef, vcoef, vdnf, vdfe, nnf, kind, ndl);
        if (esexe.mexe >= 4) {
            fwrite(esexe.listing_unit, "(//,10X,'VECTEURS CONTRAINTES NODAUX, ELEMENT:',I7,/)", i);
            FItems items;
            for (int64_t k = 1; k <= int64_t{ndl} * nnf; ++k) items.emplace_back(vfef(k));
            if (!items.empty()) fwrite_items(esexe.listing_unit, "(5X,10E12.5)", items);
        }
        int64_t r = 0;
        for (const int32_t s : slot_of) {
            const int32_t y = kdldc(s), z = std::min(kdldc(s + 1), y + ndl);
            for (int32_t d = y + 1; d <= z; ++d) {
                kcls(d) = 1;
                vcls(d) = vfef(r + d - y);
            }
            r += z - y;
        }
    }
}

void intn(FView<double> c, int32_t ndim, int32_t nnf) {
    if (ndim == 2 && nnf == 2) {
        for (int32_t i = 1; i <= 2; ++i) {
            c(2 * (i - 1) + 1) = -0.5;
            c(2 * (i - 1) + 2) = 0.5;
        }
    } else if (ndim == 2 && nnf == 3) {
        // End nodes at -1 and +1, the middle node (0) third.
        const double d[3][3] = {{-1.5, -0.5, 2.0}, {0.5, 1.5, -2.0}, {-0.5, 0.5, 0.0}};
        for (int32_t i = 1; i <= 3; ++i)
            for (int32_t k = 1; k <= 3; ++k) c(3 * (i - 1) + k) = d[i - 1][k - 1];
    } else if (ndim == 3 && nnf == 3) {
        // N1 = 1 - xi - eta, N2 = xi, N3 = eta.
        const double d[3][2] = {{-1.0, -1.0}, {1.0, 0.0}, {0.0, 1.0}};
        for (int32_t i = 1; i <= 3; ++i)
            for (int32_t k = 1; k <= 3; ++k) {
                c(6 * (i - 1) + 2 * (k - 1) + 1) = d[k - 1][0];
                c(6 * (i - 1) + 2 * (k - 1) + 2) = d[k - 1][1];
            }
    } else {
        fwrite(esexe.listing_unit, "(///,15X,'* * * MAUVAIS TYPE D ELEMENT (INTN) * * *')");
        stop_at_once({});
    }
}

void pref2d(FView<double> b, FView<double> x, FView<double> c, FView<double> d, int32_t nnf, int32_t kind,
            int32_t ndl) {
    for (int64_t k = 1; k <= int64_t{ndl} * nnf; ++k) b(k) = 0.0;
    for (int32_t i = 1; i <= nnf; ++i) {
        const int64_t at = int64_t{i - 1} * ndl;
        const double p = d(at + 1);
        if (kind >= 7) {
            for (int32_t k = 1; k <= ndl; ++k) b(at + k) = d(at + k);
            continue;
        }
        double tx = 0.0, ty = 0.0;
        for (int32_t k = 1; k <= nnf; ++k) {
            tx += c(int64_t{i - 1} * nnf + k) * x(2 * (k - 1) + 1);
            ty += c(int64_t{i - 1} * nnf + k) * x(2 * (k - 1) + 2);
        }
        const double l = std::sqrt(tx * tx + ty * ty);
        if (kind <= 2) {
            b(at + 1) = p * ty / l;
            b(at + 2) = -p * tx / l;
        } else {
            b(at + 1) = p * tx / l;
            b(at + 2) = p * ty / l;
        }
    }
}

void pref3d(FView<double> b, FView<double> x, FView<double> c, FView<double> d, int32_t nnf, int32_t kind,
            int32_t ndl) {
    for (int64_t k = 1; k <= int64_t{ndl} * nnf; ++k) b(k) = 0.0;
    for (int32_t i = 1; i <= nnf; ++i) {
        const int64_t at = int64_t{i - 1} * ndl;
        const double p = d(at + 1);
        if (kind >= 7) {
            for (int32_t k = 1; k <= ndl; ++k) b(at + k) = d(at + k);
            continue;
        }
        if (kind == 3 || kind == 4) stop_with_text("NON PREVU (PREF3D)");
        double a[3] = {0.0, 0.0, 0.0}, e[3] = {0.0, 0.0, 0.0};
        for (int32_t k = 1; k <= nnf; ++k)
            for (int32_t m = 0; m < 3; ++m) {
                a[m] += c(int64_t{i - 1} * 2 * nnf + 2 * (k - 1) + 1) * x(3 * (k - 1) + m + 1);
                e[m] += c(int64_t{i - 1} * 2 * nnf + 2 * (k - 1) + 2) * x(3 * (k - 1) + m + 1);
            }
        const double n[3] = {a[1] * e[2] - a[2] * e[1], a[2] * e[0] - a[0] * e[2], a[0] * e[1] - a[1] * e[0]};
        const double norm = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
        for (int32_t m = 0; m < 3; ++m) b(at + m + 1) = p * n[m] / norm;
    }
}

void chred(FArray<int32_t> &knte, FArray<int32_t> &kpnte, FArray<int32_t> &itrav, FArray<double> &vtrav,
           FArray<std::string> &ktype, FView<int32_t> krepn, FView<double> vrepv) {
    const int32_t lu = esexe.listing_unit, ndim = codl.ndim, nnt = codl.nnt;
    if (esexe.mexe >= 1) fwrite(lu, "(//5X,'DEFINITION DE CHANGEMENTS DE REPERE',/5X,35('-'))");
    int32_t nelp = 0, nnelp = 0;
    read_values(kRep, "NELP,NNELP", nelp, nnelp);
    if (nelp < 0) chaf_m::refuse("REP", "NELP", nelp, "nombre de faces negatif");
    if (nnelp < 0) chaf_m::refuse("REP", "NNELP", nnelp, "nombre de noeuds par face negatif");
    const int64_t nc = int64_t{nelp} * nnelp;
    forep.nfac = nelp;
    forep.nnfac = nnelp;
    if (esexe.mexe >= 1)
        fwrite(lu, "(/10X,A,I7/10X,A,I7//)", std::string("NOMBRE DE FACES D ELEMENTS REPEREES................="), nelp,
               std::string("NOMBRE MAX DE NOEUDS PAR FACE......................="), nnelp);
    if (esexe.mexe >= 2) fwrite(lu, "(/9X,'* LECTURE DE LA NUMEROTATION DES FACES')");
    // The face numbers, read as they come, then the element of each face:
    // the table is sized from the option once its data are there.
    FArray<int32_t> faces;
    read_new_array(kRep, "KNFP(I),I=1,NC", faces, nc);
    forep.nvf = static_cast<int32_t>(nc);
    chaf_m::make_room(itrav, nc + nelp);
    for (int64_t k = 1; k <= nc; ++k) itrav(k) = faces(k);

    // The candidates of a face: the boundary elements whose first entry is
    // its first number, and those of no entry.
    const chaf_m::NodeSlots by_node = chaf_m::node_slots(knte, kpnte);
    int32_t first_empty = 0;
    std::vector<int32_t> nodeless_first; // first entry 0 or not a node
    for (int32_t e = 1; e <= elem.nelt; ++e) {
        if (!boundary_element(ktype, e)) continue;
        if (kpnte(e + 1) == kpnte(e)) {
            if (first_empty == 0) first_empty = e;
        } else if (knte(kpnte(e)) < 1 || knte(kpnte(e)) > nnt) {
            nodeless_first.push_back(e);
        }
    }
    chaf.nrep = 0;
    for (int32_t f = 1; f <= nelp; ++f) {
        FView<int32_t> face = itrav.at(int64_t{f - 1} * nnelp + 1);
        const auto repeats = [&](int32_t e) {
            const int32_t n = kpnte(e + 1) - kpnte(e);
            if (!boundary_element(ktype, e) || n > nnelp) return false;
            for (int32_t s = 1; s <= n; ++s)
                if (knte(kpnte(e) + s - 1) != face(s)) return false;
            return true;
        };
        int32_t k = 0;
        if (nnelp >= 1) {
            const int32_t n1 = face(1);
            if (n1 >= 1 && n1 <= nnt) {
                for (int32_t s = by_node.start(n1); s < by_node.start(n1 + 1) && k == 0; ++s) {
                    const int32_t j = by_node.slots(s), e = by_node.element(j);
                    if (j == kpnte(e) && repeats(e)) k = e;
                }
            } else {
                for (const int32_t e : nodeless_first)
                    if (repeats(e)) {
                        k = e;
                        break;
                    }
            }
        }
        if (first_empty != 0 && (k == 0 || first_empty < k)) k = first_empty;
        if (k == 0) {
            fwrite(lu, "(/1X,A,I3,A,A)", std::string("* * * LA NUMEROTATION DU "), f, std::string(" EME ELEMENT"),
                   std::string(" EST MAUVAISE. ERREUR DE DONNEES PROBABLE ...* * *"));
            stop_at_once({});
        }
        itrav(nc + f) = k;
        for (int32_t j = kpnte(k); j < kpnte(k + 1); ++j) {
            // Faces that repeat one element several times give it several
            // frame slots: the list holds ndt of them.
            if (chaf.nrep + 1 > krepn.size())
                chaf_m::refuse("REP", "FACE", f,
                               "plus de " + std::to_string(krepn.size()) + " positions d elements reperees");
            chaf.nrep += 1;
            krepn(chaf.nrep) = j;
        }
    }
    if (esexe.mexe >= 3) {
        fwrite(lu, "(/14X,'+ NUMEROTATION DES FACES :'//)");
        chaf_m::print_face_table(itrav.view(), nelp, nnelp, nnelp);
    }
    if (esexe.mexe >= 2)
        fwrite(lu, "(/9X,A,A)", std::string("* LECTURE DES ANGLES DEFINISSANT LES"),
               std::string(" CHANGEMENTS DE REPERE"));
    int32_t nr = 0;
    read_values(kRep, "NR", nr);
    const int32_t na = std::max(ndim - 1, 0);
    if (nr < 0) chaf_m::refuse("REP", "NR", nr, "nombre de reperes negatif");
    chaf_m::make_room(vtrav, int64_t{na} * nr);
    read_array(kRep, "VQFP(I),I=1,NR1", vtrav.view(), int64_t{na} * nr);
    read_array(kRep, "KNFP(I),I=1,NC", itrav.view(), nc);
    for (int32_t c = 1; c <= chaf.nrep; ++c) {
        const int32_t r = itrav(c);
        if (r < 1 || r > nr) {
            fwrite(lu, "(/1X,A,A)", std::string("* * * MAUVAISE INITIALISATION DE JCR . "),
                   std::string("ERREUR DE DONNEES PROBABLE ...* * *"));
            stop_at_once({});
        }
        if (ndim == 2) {
            vrepv(c) = vtrav(r);
        } else if (ndim == 3) {
            vrepv(2 * c - 1) = vtrav(r);
            vrepv(2 * c) = vtrav(int64_t{nr} + r);
        }
    }
    if (esexe.mexe >= 3 && (ndim == 2 || ndim == 3)) {
        // The angles by face position (degrees, 0 where no slot).
        chaf_m::make_room(vtrav, int64_t{na} * nc);
        for (int64_t m = 1; m <= int64_t{na} * nc; ++m) vtrav(m) = 0.0;
        int32_t c = 0;
        for (int32_t f = 1; f <= nelp; ++f) {
            const int32_t k = itrav(nc + f);
            for (int32_t s = 1; s <= kpnte(k + 1) - kpnte(k); ++s) {
                ++c;
                const int64_t pos = int64_t{f - 1} * nnelp + s;
                for (int32_t a = 1; a <= na; ++a) vtrav(na * (pos - 1) + a) = vrepv(int64_t{na} * (c - 1) + a);
            }
        }
        fwrite(lu, "(/14X,A,A/)", std::string(" ANGLES DEFINISSANT LES CHANGEMENTS"), std::string(" DE REPERE :"));
        print_values(vtrav.view(), int64_t{na} * nc);
    }
    if (ndim == 2 || ndim == 3)
        for (int64_t m = 1; m <= int64_t{na} * chaf.nrep; ++m) vrepv(m) *= kPi / 180.0;
}

} // namespace voran
