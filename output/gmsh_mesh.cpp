// The Gmsh file: its name, the line layouts, the element type table and the
// mesh sections.
#include "kernel/fortio/format.hpp"
#include "kernel/fortio/units.hpp"
#include "kernel/lineio.hpp"
#include "kernel/messages.hpp"
#include "kernel/stop.hpp"
#include "kernel/text.hpp"
#include "kernel/unit_table.hpp"
#include "output/gmsh.hpp"
#include "records/kernel.hpp"
#include "records/model.hpp"
#include "records/model_arrays.hpp"

#include <algorithm>
#include <array>
#include <initializer_list>
#include <string>
#include <vector>

namespace voran {

// Turns the model into a Gmsh MSH 2.2 text file and supplies the pieces the field writers share
// with it. gmsh_write_model_mesh passes the global model arrays to gerer_ecrire_maillage_gmsh,
// which drops elements without a Gmsh type, reorders the nodes of the others and hands compact
// lists to ecrire_maillage_gmsh for printing. The type table behind type_elem_gmsh fixes the node
// order, so a change there moves both the mesh and the values placed on it. Once the file is
// closed, gmsh_mesh_written is set, and fields are appended from then on.
std::string gmsh_file_name() {
    // Study "dam" and model "m1" give "dam_m1.msh". Blanks are trimmed from the end of each part
    // only.
    return std::string(trim_right(etumo.study())) + "_" + std::string(trim_right(etumo.model())) + ".msh";
}

// Starts with one blank, adds text as it stands and each integer as a blank and 11 columns. That
// width is just enough for any int32_t, since -2147483648 takes 11 characters.
std::string gmsh_free_line(const std::vector<GmshItem> &items) {
    std::string line = " ";
    for (const GmshItem &item : items) {
        if (item.is_text) {
            line += item.s;
        } else {
            line += ' ';
            line += fformat1("(I11)", item.i);
        }
    }
    return line;
}

// Both formats are 16 columns wide, so columns stay aligned whichever is used. A field of
// asterisks is returned as it is, without a second try.
std::string gmsh_real(double value) {
    std::string text = fformat1("(E16.5)", value);
    // A three-digit exponent drops the letter in Ew.d ("0.12345-100"), which
    // readers take for another number: keep it.
    if (text.find('E') == std::string::npos && text.find('*') == std::string::npos)
        text = fformat1("(E16.5E3)", value);
    return text;
}

namespace {

// placement goes from the element's own order to Gmsh's: entry m (from 0) is the position, counted
// from 1, that node m + 1 takes in the file. It is not the inverse list.
struct GmshRow {
    int32_t type;
    std::vector<int32_t> placement;
};

std::vector<int32_t> identity(int32_t n) {
    std::vector<int32_t> p(static_cast<std::size_t>(n));
    for (int32_t i = 0; i < n; ++i) p[static_cast<std::size_t>(i)] = i + 1;
    return p;
}

// Keeps the first nodes in place and lists positions for the rest: joined(8, {10, 9}) gives 1 to
// 8, then 10, 9, which swaps the last two nodes.
std::vector<int32_t> joined(int32_t first_identity, std::initializer_list<int32_t> rest) {
    std::vector<int32_t> p = identity(first_identity);
    p.insert(p.end(), rest.begin(), rest.end());
    return p;
}

bool begins(std::string_view name, std::initializer_list<std::string_view> prefixes) {
    // Comparing only as many characters as the prefix has makes a shorter name simply fail to
    // match.
    for (std::string_view p : prefixes)
        if (name.substr(0, p.size()) == p) return true;
    return false;
}

// The row of the type table that a name maps to; nullptr for an element
// that is not exported (skip set), or an unknown type (skip clear).
const GmshRow *gmsh_row(std::string_view name, bool &skip) {
    // Static, so the rows are built once and the returned pointers stay valid. Each list must hold
    // as many entries as gmsh_type_nodes gives for its type, and each position once, or two nodes
    // would land on the same place.
    static const GmshRow line2{1, identity(2)}, tri3{2, identity(3)}, quad4{3, identity(4)}, tet4{4, identity(4)},
        hex8{5, identity(8)}, prism6{6, identity(6)}, line3{8, identity(3)}, tri6{9, identity(6)},
        quad9{10, identity(9)}, tet10{11, joined(8, {10, 9})},
        hex27{12, joined(9, {12, 14, 10, 21, 11, 22, 13, 24, 15, 25, 16, 23, 27, 17, 19, 20, 18, 26})},
        prism18{13, joined(6, {7, 10, 8, 9, 16, 11, 18, 12, 17, 13, 15, 14})}, quad8{16, identity(8)},
        hex20{17, joined(9, {12, 14, 10, 11, 13, 15, 16, 17, 19, 20, 18})},
        prism15{18, joined(6, {7, 10, 8, 9, 11, 12, 13, 15, 14})},
        // The plane triangles of degree 3 and 4, whose file order is the
        // corners, each side's nodes from its first corner to its second,
        // then the inner nodes (the place of each node of the element).
        tri10{21, {1, 2, 3, 4, 6, 8, 5, 7, 9, 10}}, tri15{23, {1, 2, 3, 5, 8, 11, 4, 6, 7, 9, 10, 12, 14, 15, 13}};
    skip = false;
    // Padding to 10 characters keeps the substrings at position 2 in range for short names.
    // Characters 3 to 5 carry the shape, whatever the two letters before them.
    const std::string padded = fixed(name, 10);
    const std::string_view n = padded;
    const std::string_view s2 = n.substr(2, 2), s3 = n.substr(2, 3);
    // Beams of three nodes (ends, then the middle): lines of degree 2.
    if (begins(n, {"PB3", "PT3"})) return &line3;
    // The beams, the prestressed beams (PP2), the bars and the inclusions
    // with friction (KL, KR, KW) of two nodes.
    if (begins(n, {"PB", "PT", "PM", "PP", "BB2", "BT2", "FB2", "EB2", "KLB2", "KRB2", "KRT2", "KWB2", "KWT2"}))
        return &line2;
    if (s2 == "T3") return &tri3;
    if (s2 == "Q4") return &quad4;
    if (s2 == "T4") return &tet4;
    if (s2 == "H8") return &hex8;
    if (s2 == "P6") return &prism6;
    if (begins(n, {"BB3", "BT3", "FB3", "EB3", "KLB3", "KRB3", "KRT3", "KWB3", "KWT3"})) return &line3;
    if (s2 == "T6") return &tri6;
    if (s2 == "Q9") return &quad9;
    // The same three characters name a plane triangle and a tetrahedron, both of 10 nodes but with
    // different placements, so the model's dimension decides.
    if (s3 == "T10") return codl.ndim == 2 ? &tri10 : &tet10;
    if (s3 == "T15") return &tri15;
    if (s3 == "H27") return &hex27;
    if (s3 == "P18") return &prism18;
    // MBQF: the eight-node quadrangle of an oriented law.
    if (s2 == "Q8" || s2 == "QF") return &quad8;
    if (s3 == "H20") return &hex20;
    if (s3 == "P15") return &prism15;
    // Reached only by names that matched no shape above. Setting skip marks them as left out on
    // purpose, which spares the user a message.
    if (begins(n, {"FDQ6", "FDH16", "FDP12", "EJQ6", "EJH16", "EJP12", "RL", "RM", "SP", "FS"})) skip = true;
    return nullptr;
}

} // namespace

// Sets skip to 0 for a type that is written, 1 for one left out quietly and 2 for an unknown one.
// When skip is not 0, gmsh_type and placement keep what they held before, so callers must test
// skip first.
void type_elem_gmsh(std::string_view type_name, int32_t &gmsh_type, FArray<int32_t> &placement, int32_t &skip) {
    skip = 0;
    bool skipped = false;
    const GmshRow *row = gmsh_row(type_name, skipped);
    if (skipped) {
        skip = 1;
        return;
    }
    if (row == nullptr) {
        // A type the file cannot hold: left out (the mesh writer says so).
        skip = 2;
        return;
    }
    gmsh_type = row->type;
    if (placement.size() < static_cast<int64_t>(row->placement.size())) placement.allocate(100);
    // Fills only as many entries as the type has nodes; those beyond may still belong to an
    // earlier call.
    for (std::size_t m = 0; m < row->placement.size(); ++m)
        placement(static_cast<int64_t>(m) + 1) = row->placement[m];
}

// Must agree with the table's placement lengths. An unlisted type gives 0, which no element with
// values can match in the field writer.
int32_t gmsh_type_nodes(int32_t gmsh_type) {
    switch (gmsh_type) {
    case 1: return 2;
    case 2: return 3;
    case 3: return 4;
    case 4: return 4;
    case 5: return 8;
    case 6: return 6;
    case 8: return 3;
    case 9: return 6;
    case 10: return 9;
    case 11: return 10;
    case 12: return 27;
    case 13: return 18;
    case 16: return 8;
    case 17: return 20;
    case 18: return 15;
    case 21: return 10;
    case 23: return 15;
    default: return 0;
    }
}

void gerer_ecrire_maillage(int32_t ndim, FView<double> vcorg, int32_t nnt, FView<int32_t> knte, FView<int32_t> kpnte,
                           FView<std::string> ktype, int32_t nelt, FView<int32_t> kpgre, std::string_view format) {
    if (format == "GMSH") gerer_ecrire_maillage_gmsh(ndim, vcorg, nnt, knte, kpnte, ktype, nelt, kpgre);
}

void gerer_ecrire_maillage_gmsh(int32_t ndim, FView<double> vcorg, int32_t nnt, FView<int32_t> knte,
                                FView<int32_t> kpnte, FView<std::string> ktype, int32_t nelt, FView<int32_t> kpgre) {
    // Lists sized from the mesh itself.
    FArray<double> coords(std::max<int64_t>(3 * int64_t{nnt}, 1));
    FArray<int32_t> numbers(std::max(nnt, 1));
    for (int32_t k = 1; k <= nnt; ++k) {
        if (ndim != 2 && ndim != 3)
            message_erreur_fatale("GERER_ECRIRE_MAILLAGE_GMSH :" + std::string(96, ' ') + "dimension non prevue");
        numbers(k) = k;
        // vcorg holds ndim values a node, coords always 3: in 2D, node 3 reads entries 5 and 6 and
        // fills 7 and 8, with zero in 9.
        const int64_t base = int64_t{k - 1} * ndim;
        coords(3 * int64_t{k} - 2) = vcorg(base + 1);
        coords(3 * int64_t{k} - 1) = vcorg(base + 2);
        coords(3 * int64_t{k}) = ndim == 3 ? vcorg(base + 3) : 0.0;
    }

    std::vector<int32_t> start, element_numbers, nodes, types, tags;
    start.reserve(static_cast<std::size_t>(nelt) + 1);
    element_numbers.reserve(static_cast<std::size_t>(nelt));
    types.reserve(static_cast<std::size_t>(nelt));
    tags.reserve(static_cast<std::size_t>(nelt));
    if (nelt > 0) nodes.reserve(static_cast<std::size_t>(kpnte(nelt + 1) - kpnte(1)));
    FArray<int32_t> placement(100);
    std::vector<std::string> left_out;
    for (int32_t j = 1; j <= nelt; ++j) {
        int32_t gtype = 0, skip = 0;
        type_elem_gmsh(fixed(ktype(j), 8) + "  ", gtype, placement, skip);
        // An unknown type is announced the first time it is met in this pass, then its elements
        // are dropped in silence.
        if (skip == 2 && std::find(left_out.begin(), left_out.end(), ktype(j)) == left_out.end()) {
            // The analysis is done: its file shows the rest of the mesh.
            left_out.push_back(ktype(j));
            const std::string name(trim_right(ktype(j)));
            wlig("l+e", " ");
            wlig("l+e", " Fichier Gmsh : les elements de type " + name + " n'y sont pas ecrits (type que le format "
                        "ne connait pas)");
            wlig("l+e", " Gmsh file: the elements of type " + name + " are left out (a type the format cannot hold)");
        }
        if (skip != 0) continue;
        const int32_t count = kpnte(j + 1) - kpnte(j);
        start.push_back(static_cast<int32_t>(nodes.size()) + 1);
        // Keeps the model's own number, so the file may have gaps in its numbering, but element
        // fields that use the same numbers still find their elements.
        element_numbers.push_back(j);
        types.push_back(gtype);
        tags.push_back(kpgre(j));
        const std::size_t base = nodes.size();
        nodes.resize(base + static_cast<std::size_t>(count), 0);
        for (int32_t m = 1; m <= count; ++m) {
            // Each node is sent to its Gmsh position, not fetched from it. Where the table gives
            // no position within the element, the node keeps its own place.
            const int32_t pos = (m <= 100 && placement(m) >= 1 && placement(m) <= count) ? placement(m) : m;
            nodes[base + static_cast<std::size_t>(pos - 1)] = knte(kpnte(j) + m - 1);
        }
    }
    // One closing entry past the last element, so that the nodes of element e run from start(e) to
    // start(e + 1) - 1 without a special case.
    start.push_back(static_cast<int32_t>(nodes.size()) + 1);
    const auto nexported = static_cast<int32_t>(element_numbers.size());

    int32_t unit = 0;
    ficop(gmsh_file_name(), "SEQUENTIAL", "FORMATTED", "UNKNOWN", unit);
    auto view = [](std::vector<int32_t> &v) { return FView<int32_t>(v.data(), static_cast<int64_t>(v.size())); };
    ecrire_maillage_gmsh(coords.view(), numbers.view(), nnt, view(start), view(element_numbers), view(nodes),
                         view(types), view(tags), nexported, unit);
    ficclo(unit);
    // Set after the file is closed; open_for_fields reads it to decide whether the mesh still has
    // to be written before it appends.
    gmsh_mesh_written = true;
}

// Prints lists that are already filtered and ordered. start needs nexported + 1 entries, and
// coords three for each node.
void ecrire_maillage_gmsh(FView<double> coords, FView<int32_t> node_numbers, int32_t nnodes, FView<int32_t> start,
                          FView<int32_t> element_numbers, FView<int32_t> nodes, FView<int32_t> types,
                          FView<int32_t> tags, int32_t nexported, int32_t unit) {
    io_write_line(unit, "$MeshFormat");
    // Format version 2.2, 0 for a text file, and 8 for the size of a real in bytes.
    io_write_line(unit, gmsh_free_line({"2.2", 0, 8}));
    io_write_line(unit, "$EndMeshFormat");
    io_write_line(unit, "$Nodes");
    io_write_line(unit, gmsh_free_line({nnodes}));
    std::string line;
    for (int32_t k = 1; k <= nnodes; ++k) {
        line = fformat1("(I11)", node_numbers(k));
        for (int64_t i = 3 * int64_t{k} - 2; i <= 3 * int64_t{k}; ++i) {
            line += "   ";
            line += gmsh_real(coords(i));
        }
        io_write_line(unit, line);
    }
    io_write_line(unit, "$EndNodes");
    io_write_line(unit, "$Elements");
    io_write_line(unit, gmsh_free_line({nexported}));
    for (int32_t e = 1; e <= nexported; ++e) {
        // After the type come the tag count, 2, and the two tags, physical and elementary entity.
        // Both carry the element's group, so Gmsh can show or select elements by group either way.
        std::vector<GmshItem> items = {element_numbers(e), types(e), 2, tags(e), tags(e)};
        for (int32_t p = start(e); p < start(e + 1); ++p) items.emplace_back(nodes(p));
        io_write_line(unit, gmsh_free_line(items));
    }
    io_write_line(unit, "$EndElements");
}

// The entry without arguments, used when fields are about to be written and the mesh is not yet in
// the file; it takes everything from the global model records.
void gmsh_write_model_mesh() {
    const int32_t nnt = codl.nnt, nelt = elem.nelt;
    gerer_ecrire_maillage_gmsh(codl.ndim, model::vcorg.view(), nnt, model::knte.view(), model::kpnte.view(),
                               model::ktype.view(), nelt, model::kpgre.view());
}

} // namespace voran
