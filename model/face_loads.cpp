// Face loads: pressures, shears, surface forces and fluxes on edges of 2D
// elements and faces of 3D elements.  precha reads one face-load line
// (faces, then values), asspre integrates the load face by face and adds
// each face's nodal vector to vfg.
//
// Face table knum: NFAC rows of NNFAC + 1 integers, the node slots (0 for
// an empty slot) then the face kind code (2, 32, 33, 34 edges; 3, 6
// triangles; 4, 8, 9, 99 quadrilaterals).
#include "model/char.hpp"

#include "fe/family_dispatch.hpp"
#include "fe/group_queries.hpp"
#include "fe/mesh_queries.hpp"
#include "kernel/display.hpp"
#include "kernel/fortio/format.hpp"
#include "kernel/messages.hpp"
#include "kernel/stop.hpp"
#include "kernel/text.hpp"
#include "model/data_records.hpp"
#include "model/element_faces.hpp"
#include "model/listing.hpp"
#include "records/kernel.hpp"
#include "records/model.hpp"
#include "records/model_arrays.hpp"

#include <algorithm>

namespace voran {

namespace {

struct KindRow {
    int32_t inat;
    const char *heading;
};

// PUK has no heading text of its own: it is a uniform pressure carried by
// another unknown, and is shown under the uniform-pressure heading.
constexpr KindRow kKinds[] = {{1, "PREUNIREPA"},  {2, "PRENONUNIF"},  {3, "CISUNIREPA"},  {4, "CISNONUNIF"},
                              {5, "CISORTREPA"},  {6, "CISORNUNIF"},  {7, "FORCESSURF"},  {8, "FLUXUNIREP"},
                              {9, "FLUNONUNIF"},  {21, "PRESSHYDRO"}, {43, "PREUNIREPA"}, {81, "FLU2UNIREP"},
                              {91, "FLU2NUNIFO"}};

const char *heading_of(int32_t inat) {
    for (const auto &row : kKinds)
        if (row.inat == inat) return row.heading;
    return "CHARSURFST";
}

bool uniform_kind(int32_t inat) { return inat == 1 || inat == 3 || inat == 5 || inat == 8 || inat == 81; }
bool per_slot_kind(int32_t inat) {
    return inat == 2 || inat == 4 || inat == 6 || inat == 9 || inat == 43 || inat == 91 || inat == 21;
}

int64_t values_read(int32_t inat, int32_t nfac, int32_t nnfac, int32_t ndim) {
    if (inat == 21) return 5;
    if (inat == 7) return int64_t{nfac} * ndim * nnfac;
    if (per_slot_kind(inat)) return int64_t{nfac} * nnfac;
    return 1;
}

// Value slot of a node that the kind fills (0: a force vector or nothing).
int32_t value_slot(int32_t inat) {
    switch (inat) {
    case 1: case 2: case 3: case 4: case 21: case 43: return 1;
    case 5: case 6: return 3;
    case 8: case 9: return 4;
    case 81: case 91: return 5;
    default: return 0;
    }
}

int32_t slots_shown(int32_t code) {
    switch (code) {
    case 2: case 3: case 4: case 6: case 8: case 9: return code;
    case 32: case 33: case 34: return code - 29;
    default: return 8;
    }
}

void print_faces(int32_t nfac, int32_t nnfac) {
    aftifa();
    const int32_t row = nnfac + 1;
    auto face_text = [&](int32_t i) {
        std::string t = fformat1("(4X,I5,4X)", i);
        const int32_t shown = std::min(slots_shown(char_m::knum(int64_t(i) * row)), nnfac);
        for (int32_t s = 1; s <= shown; ++s) t += fformat1("(I7)", char_m::knum(int64_t(i - 1) * row + s));
        t.resize(std::max<std::size_t>(t.size(), 63), ' ');
        return t;
    };
    for (int32_t i = 1; i <= nfac; i += 2) {
        std::string line = face_text(i);
        if (i + 1 <= nfac) line += std::string(6, ' ') + face_text(i + 1);
        listing_line(line);
    }
}

void print_values(int32_t inat, int32_t nfac, int32_t nnfac, int64_t nvf) {
    const int32_t ndim = codl.ndim, lu = esexe.listing_unit;
    aftifr(inat, nnfac, ndim);
    auto values = [&](int64_t first, int64_t last) {
        FItems items;
        for (int64_t k = first; k <= last; ++k) items.emplace_back(char_m::vf(k));
        if (!items.empty()) fwrite_items(lu, "(11X,1P,10E11.3)", items);
    };
    if (inat == 7) {
        const int64_t block = int64_t{ndim} * nnfac;
        for (int32_t i = 1; i <= nfac; ++i) {
            fwrite(lu, "(25X,A,1X,I5)", vocabulary_text("FACENUMERO"), i);
            values(int64_t(i - 1) * block + 1, int64_t(i) * block);
        }
    } else {
        values(1, nvf);
    }
}

// A face carried by a plane beam: the beam's consistent end loads, and its
// fixed-end record, which corrects the beam's internal forces, added to the
// record of the load case (several loads on one beam add up).
void beam_face(int32_t owner, FView<int32_t> face, int32_t nnf, int32_t inat) {
    int32_t p = 0;
    numpo(owner, p, model::ktype, 3);
    sigz.ltable = 9 * necty.npb;
    const bool from_node1 = model::knte(model::kpnte(owner)) == face(1);
    FArray<double> record(9);
    pres2p(char_m::vfel.view(), char_m::vcore.view(), char_m::vfve.view(), record.view(), from_node1, inat, 10,
           nnf);
    for (int32_t k = 1; k <= 9; ++k) char_m::vefc(9 * int64_t(p - 1) + k) += record(k);
}

// Face i (its nnfac slots) must lie on a side or a face of an element that
// holds its first node; refused otherwise, naming the load, the face, its
// nodes and the first element that holds its first two nodes, or, where
// they lie on two elements, the first element of its first node that holds
// the most of its nodes.  A first node of no element is left to the owner
// search.
void check_face_on_an_element(std::string_view keyword, int32_t i, FView<int32_t> face, int32_t nnfac,
                              const NodeElements &by_node) {
    int32_t first = 0, second = 0;
    for (int32_t s = 1; s <= nnfac; ++s) {
        if (face(s) == 0) continue;
        if (first == 0)
            first = face(s);
        else if (second == 0)
            second = face(s);
    }
    if (second == 0) return;
    int32_t named = 0, nearest = 0, most = 0;
    for (int32_t c = by_node.first(first); c < by_node.first(first + 1); ++c) {
        const int32_t e = by_node.list(c);
        const int32_t begin = model::kpnte(e), nslots = model::kpnte(e + 1) - begin;
        if (nodes_on_a_face(model::ktype(e), model::knte.at(begin), nslots, face, nnfac)) return;
        const int32_t *nodes = &model::knte(begin);
        if (named == 0 && std::find(nodes, nodes + nslots, second) != nodes + nslots) named = e;
        int32_t held = 0;
        for (int32_t s = 1; s <= nnfac; ++s)
            if (face(s) != 0 && std::find(nodes, nodes + nslots, face(s)) != nodes + nslots) ++held;
        if (held > most) {
            most = held;
            nearest = e;
        }
    }
    if (named == 0) named = nearest;
    if (named == 0) return;
    print_empty_line();
    MessageLine line(" **** " + std::string(trim_right(keyword)) + " " + message_text("CHARFACETT") + " " +
                     std::to_string(i) + ", " + message_text("CHARFACNDS"));
    for (int32_t s = 1; s <= nnfac; ++s)
        if (face(s) != 0) line << " " + std::to_string(face(s));
    line << message_text("CHARFACNON") << " " + std::to_string(named) + " (" + trim(model::ktype(named)) + ") ****";
    print_message(line);
    gsterr("PRECHA", 1001, 1);
    throw RunStop{exit_status_for_code(1001)};
}

} // namespace

void precha(int32_t inat, std::string_view keyword) {
    const RecordPlace place{"CHAR", keyword};
    const int32_t ndim = codl.ndim;
    forep.inat = inat;
    if (esexe.mexe > 0) {
        aftich("FORCESREPA", 2, "-", cchar.nlines);
        afflbl(2);
        if (inat > 100) ervali("PRECHA", "INAT", inat);
        aftitr(heading_of(inat), 26, 3, " ");
    }
    int32_t nfac = 0, nnfac = 0;
    read_values(place, "NB FACES ET NB MAX NDS/FACE ", nfac, nnfac);
    // Without a face the next records would be read as this load's lists; a
    // face of more slots than an element has nodes (or than the face
    // routines take) cannot be integrated.
    const std::string load(trim_right(keyword));
    check_count_range(load, "PRECHA", "NFAC", nfac, at_least(1));
    check_count_range(load, "PRECHA", "NNFAC", nnfac, between(1, std::min(elem.nnel, 10)));
    forep.nfac = nfac;
    forep.nnfac = nnfac;
    const int32_t row = nnfac + 1;
    if (int64_t{nfac} * row > secur.value) {
        int32_t nlines = 2;
        afmult("CHARCONCOM", nlines, 11, 1, 1);
        gsterr("PRECHA", 311, 1);
    }
    if (esexe.mexe > 0) {
        afflbl(2);
        afvali("NBRFACELEC", nfac, 45, 11);
        afvali("NBRMAXNFAC", nnfac, 45, 11);
    }
    if (esexe.mexe > 1) {
        afflbl(2);
        aftitr("LECNUMEFAC", 11, 5, "*");
    }
    read_array(place, "NUMEROTATION DES FACETTES   ", char_m::knum.view(), int64_t{nfac} * nnfac);
    // Spread to NNFAC + 1 slots per face, from the last face backwards so
    // that no entry is overwritten before it is moved.
    for (int32_t i = nfac; i >= 1; --i) {
        int32_t n = 0;
        bool marked = false;
        for (int32_t s = nnfac; s >= 1; --s) {
            int32_t node = char_m::knum(int64_t(i - 1) * nnfac + s);
            if (node == -1) {
                marked = true;
                node = 0;
            } else if (node < 0 || node > codl.nnt) {
                ervali("PRECHA", "NOEUD", node);
            }
            if (node != 0) ++n;
            char_m::knum(int64_t(i - 1) * row + s) = node;
        }
        int32_t code = marked ? 99 : n;
        if (ndim == 2 && n >= 3 && n <= 5) code = 29 + n;
        char_m::knum(int64_t(i) * row) = code;
    }
    // A face whose nodes lie on no side or face of an element (a diagonal, a
    // side across two elements, a side that repeats a node) would load an
    // element's inside or nothing, and is refused naming its nodes.  The
    // element that carries a face is found from its first two nodes: a face
    // whose first node is on no element has no owner either.
    if (nnfac >= 2) {
        const NodeElements by_node = node_elements(model::knte, model::kpnte);
        for (int32_t i = 1; i <= nfac; ++i) {
            FView<int32_t> face = char_m::knum.at(int64_t(i - 1) * row + 1);
            check_face_on_an_element(keyword, i, face, nnfac, by_node);
            const int32_t n1 = face(1), n2 = face(2);
            if (n1 >= 1 && n2 >= 1 && !side_has_element(n1, n2, model::knte, model::kpnte, by_node))
                ervali("PRECHA", "FACETTE", i);
        }
    }
    const int64_t nvf = values_read(inat, nfac, nnfac, ndim);
    const int64_t table = inat == 21 ? std::max<int64_t>(nvf, int64_t{nfac} * nnfac) : nvf;
    if (table > char_m::vf.size()) ervali("PRECHA", "NFAC", nfac);
    forep.nvf = static_cast<int32_t>(nvf);
    if (esexe.mexe > 1) {
        afflbl(1);
        aftitr("LECFORCREP", 11, 5, "*");
    }
    read_array(place, "TABLEAU DES FORCES REPARTIES", char_m::vf.view(), nvf);
    if (esexe.mexe > 1) {
        print_faces(nfac, nnfac);
        print_values(inat, nfac, nnfac, nvf);
    }
    if (inat == 21) {
        // Hydrostatic pressure (HL - VX x - VY y - VZ z) GW at every node.
        const double hl = char_m::vf(1), gw = char_m::vf(2);
        const double v[3] = {char_m::vf(3), char_m::vf(4), char_m::vf(5)};
        for (int32_t i = 1; i <= nfac; ++i)
            for (int32_t s = 1; s <= nnfac; ++s) {
                const int32_t node = char_m::knum(int64_t(i - 1) * row + s);
                if (node == 0) continue;
                double h = hl;
                for (int32_t c = 1; c <= std::min(ndim, 3); ++c)
                    h -= v[c - 1] * model::vcorg(int64_t(node - 1) * ndim + c);
                char_m::vf(int64_t(i - 1) * nnfac + s) = h * gw;
            }
    }
    if (typex.value == 1) asspre();
}

void asspre() {
    const int32_t ndim = codl.ndim, nfac = forep.nfac, nnfac = forep.nnfac, inat = forep.inat;
    const int32_t row = nnfac + 1;
    int32_t iaxi = 0;
    siaxi(model::ktype, model::kpgre, model::kprop, iaxi);
    if (esexe.mexe > 3) afflbl(2);
    int32_t owner = 0, kind = 0;
    const NodeElements by_node = node_elements(model::knte, model::kpnte);
    // Integration data of one face: at most 9 points of at most 10 nodes.
    FArray<double> w(9), xi(9), eta(9), vni(90), vdni(180);
    FArray<double> face_vector(10 * std::max(codl.ndln, 1));
    FArray<int32_t> face_dofs(10 * std::max(codl.ndln, 1));
    for (int32_t i = 1; i <= nfac; ++i) {
        FView<int32_t> face = char_m::knum.at(int64_t(i - 1) * row + 1);
        int32_t nnf = 0;
        for (int32_t s = 1; s <= nnfac; ++s) {
            const int32_t n = face(s);
            if (n == 0) continue;
            ++nnf;
            for (int32_t c = 1; c <= ndim; ++c)
                char_m::vcore(int64_t(nnf - 1) * ndim + c) = model::vcorg(int64_t(n - 1) * ndim + c);
        }
        for (int32_t k = 1; k <= 10 * nnf; ++k) char_m::vfve(k) = 0.0;
        const int32_t slot = value_slot(inat);
        int32_t k = 0;
        for (int32_t s = 1; s <= nnfac; ++s) {
            if (face(s) == 0) continue;
            ++k;
            const int64_t b = 10 * int64_t(k - 1);
            if (inat == 7) {
                for (int32_t c = 1; c <= ndim; ++c)
                    char_m::vfve(b + c) = char_m::vf(int64_t(i - 1) * nnfac * ndim + int64_t(k - 1) * ndim + c);
            } else if (slot != 0) {
                char_m::vfve(b + slot) =
                    uniform_kind(inat) ? char_m::vf(1) : char_m::vf(int64_t(i - 1) * nnfac + s);
            }
        }
        apelt(face, model::knte, model::kpnte, model::ktype, owner, kind, inat, by_node);
        int32_t npi = 0;
        cpintp(w.view(), xi.view(), eta.view(), face(nnfac + 1), npi);
        intp(vni.view(), vdni.view(), xi.view(), eta.view(), face, npi, nnf, nnfac);
        if (ndim == 1) msgerr("ASSPRE", 407, 1, 9999);
        if (ndim == 2) {
            if (four.value == 1) {
                pres2a(char_m::vfel.view(), char_m::vcore.view(), w.view(), vni.view(), vdni.view(),
                       char_m::vfve.view(), npi, nnf, inat, 10);
            } else if (kind == 1 || kind == 2) {
                beam_face(owner, face, nnf, inat);
            } else {
                const int32_t layout = kind == 5 ? 3 : (kind == 6 ? 4 : 1);
                pres2d(char_m::vfel.view(), char_m::vcore.view(), w.view(), vni.view(), vdni.view(),
                       char_m::vfve.view(), npi, nnf, inat, iaxi, layout, 10);
            }
        } else {
            const int32_t layout = kind == 5 ? 4 : (kind == 6 ? 5 : 1);
            pres3d(char_m::vfel.view(), char_m::vcore.view(), w.view(), vni.view(), vdni.view(),
                   char_m::vfve.view(), npi, nnf, inat, layout, 10);
        }
        extvfe(char_m::vfel.view(), model::kdlnc, face, face_vector.view(), 10);
        int32_t nd = 0;
        for (int32_t s = 1; s <= nnfac; ++s) {
            const int32_t n = face(s);
            if (n == 0) continue;
            for (int32_t q = model::kdlnc(n) + 1; q <= model::kdlnc(n + 1); ++q) face_dofs(++nd) = q;
        }
        if (esexe.mexe > 3) {
            fwrite(esexe.listing_unit, "(//10X,A,1X,I6,/)", vocabulary_text("VECTFORFAC"), i);
            FItems items;
            for (int32_t q = 1; q <= nd; ++q) items.emplace_back(face_vector(q));
            if (!items.empty()) fwrite_items(esexe.listing_unit, "(5X,1P,5E18.10)", items);
        }
        for (int32_t q = 1; q <= nd; ++q) char_m::vfg(face_dofs(q)) += face_vector(q);
    }
}

} // namespace voran
