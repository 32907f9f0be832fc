// Gmsh result fields: the nodal and element-node banks of one result set,
// fed group by group, and their $NodeData / $ElementNodeData blocks (one per
// component, c = 1; the deformed shape as one 3-component block).
#include "fe/family_dispatch.hpp"
#include "kernel/fortio/format.hpp"
#include "kernel/fortio/units.hpp"
#include "kernel/lineio.hpp"
#include "kernel/messages.hpp"
#include "kernel/stop.hpp"
#include "kernel/text.hpp"
#include "kernel/unit_table.hpp"
#include "output/gmsh.hpp"
#include "output/group_index.hpp"
#include "output/group_results.hpp"
#include "records/kernel.hpp"
#include "records/output.hpp"

#include <algorithm>
#include <cmath>

namespace voran {

// Result values travel through here in two stages. The renseigner functions gather one group at a
// time into a bank, where a field is found by its title padded to 50 characters, and the gerer
// functions then write the bank to the Gmsh file as blocks of one component each. The two _grp
// entry points walk the element groups, take column ranges and titles from a DatasetPlan, feed the
// bank, and write only when the format is GMSH. Writing starts with open_for_fields, which puts
// the mesh in the file before the first field of the run. The step shown in the views comes from
// the shared postpro record.
std::string gmsh_view_name(int32_t step, std::string_view component) {
    // Step 3 and a component "Sx" with trailing blanks give "(3)_Sx".
    std::string view = "(" + std::to_string(step) + ")_" + std::string(trim_right(component));
    if (view.size() > 200) view.resize(200);
    return view;
}

namespace {

// The tags come in the fixed order of the MSH 2 format: one text tag, the view name; one real tag,
// the step used as time value; three integer tags, which are time index 0, c and k. A reader
// counts records by k, so the caller must write exactly k of them after this header.
void write_block_header(int32_t unit, std::string_view marker, std::string_view view, int32_t step, int32_t c,
                        int32_t k) {
    io_write_line(unit, marker);
    io_write_line(unit, gmsh_free_line({1}));
    io_write_line(unit, gmsh_free_line({"\"" + std::string(view) + "\""}));
    io_write_line(unit, gmsh_free_line({1}));
    io_write_line(unit, gmsh_free_line({step}));
    io_write_line(unit, gmsh_free_line({3}));
    io_write_line(unit, gmsh_free_line({0}));
    io_write_line(unit, gmsh_free_line({c}));
    io_write_line(unit, gmsh_free_line({k}));
}

// Opens the Gmsh file for appending; when this run has not written the mesh
// yet, writes it first (replacing any older file) so that the fields never
// land in another run's file.
int32_t open_for_fields() {
    if (!gmsh_mesh_written) gmsh_write_model_mesh();
    // ficop fills in the unit, which goes back to the caller still open; both callers end with
    // ficclo.
    int32_t unit = 0;
    ficop(gmsh_file_name(), "APPEND", "FORMATTED", "UNKNOWN", unit);
    return unit;
}

// The face-1 slot (1 to the face's node count) that each node of a joint
// element takes its value from, node after node: face 1 is nodes 1 and 2
// of EJQ4, whose nodes 3 and 4 face nodes 2 and 1; nodes 1 to n of EJP6
// and EJH8, whose nodes n + 1 to 2n face them in order.  Empty for a joint
// the file leaves out.
const std::vector<int32_t> &joint_face1_slot(std::string_view type) {
    static const std::vector<int32_t> q4 = {1, 2, 2, 1}, p6 = {1, 2, 3, 1, 2, 3}, h8 = {1, 2, 3, 4, 1, 2, 3, 4}, none;
    // Cutting to four characters keeps longer names apart from the table: EJH16 becomes "EJH1",
    // matches nothing and gets the empty list.
    const std::string name = fixed(type, 4);
    if (name == "EJQ4") return q4;
    if (name == "EJP6") return p6;
    if (name == "EJH8") return h8;
    return none;
}

// What the file leaves out, on the listing and the screen, once in the
// run: the analysis is done and its file keeps the rest.
void say_once(const std::string &french, const std::string &english) {
    // The list lives as long as the run and is searched by the whole English text. Another field
    // or element type therefore still gets its own message, while the same case at a later step
    // stays quiet.
    static std::vector<std::string> said;
    if (std::find(said.begin(), said.end(), english) != said.end()) return;
    said.push_back(english);
    wlig("l+e", " ");
    wlig("l+e", " " + french);
    wlig("l+e", " " + english);
}

} // namespace

// Values are expected node after node, c to a node, in the order of node_numbers. One line is
// written for each node, and a value past nvalues is written as zero, so the line count agrees
// with the header even when the input is short.
void ecrire_cham_noeu_gmsh(int32_t unit, std::string_view view, int32_t step, int32_t c, FView<int32_t> node_numbers,
                           int32_t k, FView<float> values, int64_t nvalues) {
    assert_(c == 1 || c == 3,
            "ECRIRE_CHAM_NOEU_GMSH :" + std::string(103, ' ') + "le nb de composantes doit etre 1 ou 3");
    write_block_header(unit, "$NodeData", view, step, c, k);
    std::string line;
    for (int32_t i = 1; i <= k; ++i) {
        line = fformat1("(I11)", node_numbers(i));
        for (int32_t j = 1; j <= c; ++j) {
            // With c = 3, the first component of node 2 is value (2 - 1) * 3 + 1 = 4. Widening
            // before the product keeps large meshes from overflowing 32 bits.
            const int64_t at = int64_t{i - 1} * c + j;
            line += "   ";
            line += gmsh_real(at <= nvalues ? values(at) : 0.0f);
        }
        io_write_line(unit, line);
    }
    io_write_line(unit, "$EndNodeData");
}

// One record for each element: its number, its point count n, then n values. The values must be
// packed in the order of element_numbers with no padding, because the reading position moves on by
// exactly n from one element to the next.
void ecrire_cham_elno_gmsh(int32_t unit, std::string_view view, int32_t step, int32_t c,
                           FView<int32_t> element_numbers, FView<int32_t> point_counts, int32_t k, FView<float> values,
                           int64_t nvalues) {
    assert_(c == 1, "ECRIRE_CHAM_ELNO_GMSH :" + std::string(103, ' ') + "le nb de composantes doit etre 1");
    write_block_header(unit, "$ElementNodeData", view, step, c, k);
    // Set once, outside the element loop: it is the running position in values over the whole
    // block.
    int64_t at = 0;
    std::string line;
    for (int32_t i = 1; i <= k; ++i) {
        const int32_t n = point_counts(i);
        line = fformat1("(I11)", element_numbers(i)) + fformat1("(I11)", n);
        const int64_t count = int64_t{n} * c;
        for (int64_t v = 1; v <= count; ++v) {
            // 27 values to a line; the following lines carry values only.
            if (v > 1 && (v - 1) % 27 == 0) {
                // The break comes before value 28, so an element of 27 values still fits on one
                // line, and one of 30 would give lines of 27 and 3.
                io_write_line(unit, line);
                line.clear();
            }
            ++at;
            line += "   ";
            line += gmsh_real(at <= nvalues ? values(at) : 0.0f);
        }
        io_write_line(unit, line);
    }
    io_write_line(unit, "$EndElementNodeData");
}

// Adds one group's nodal values to the field of that title. v is the total number of values, not
// the number per node. The first group of a title creates the field and fixes its component count;
// later groups add only nodes that the field does not hold yet and are fitted to that count.
void renseigner_cham_noeu_groupe(FView<float> values, int32_t v, int32_t n, FView<int32_t> node_numbers,
                                 std::string_view name, GmshNodalBank &bank) {
    assert_(n != 0, "RENSEIGNER_CHAM_NOEU_GROUPE :" + std::string(97, ' ') + "le nb de noeuds du groupe est nul");
    // 12 values on 4 nodes give 3 components. The check above must come first, since n is the
    // divisor.
    const int32_t c = v / n;
    const std::string name50 = fixed(name, 50);
    auto it = std::find_if(bank.fields.begin(), bank.fields.end(),
                           [&](const GmshNodalField &f) { return f.name == name50; });
    if (it == bank.fields.end()) {
        GmshNodalField f;
        f.name = name50;
        f.components = c;
        // The bank copies both arrays, so the caller may reuse its node list and work buffer for
        // the next group.
        f.nodes.assign(node_numbers.data(), node_numbers.data() + n);
        f.values.assign(values.data(), values.data() + int64_t{c} * n);
        bank.fields.push_back(std::move(f));
        return;
    }
    GmshNodalField &f = *it;
    // Nodes the field held before this group keep the first group's values.
    int32_t top = 0;
    // The largest node number, from the field and from the new group, sizes a table indexed
    // directly by node number. The group's own numbers must be counted too, as they are looked up
    // in it below.
    for (int32_t node : f.nodes) top = std::max(top, node);
    for (int32_t i = 1; i <= n; ++i) top = std::max(top, node_numbers(i));
    std::vector<char> held(static_cast<std::size_t>(top) + 1, 0);
    for (int32_t node : f.nodes)
        if (node >= 0) held[static_cast<std::size_t>(node)] = 1;
    // held describes the field as it was before this group and is not updated here, so the test
    // skips nodes shared with earlier groups, not repeats within this group's own list.
    for (int32_t i = 1; i <= n; ++i) {
        const int32_t node = node_numbers(i);
        if (node >= 0 && held[static_cast<std::size_t>(node)]) continue;
        f.nodes.push_back(node);
        // The field's count rules, not the group's: a group of 2 components entering a field of 3
        // gets a zero third value, and one of 3 entering a field of 2 loses its third. This keeps
        // f.values at nodes times components, which the writer relies on to find a value.
        for (int32_t j = 1; j <= f.components; ++j)
            f.values.push_back(j <= c ? values(int64_t{i - 1} * c + j) : 0.0f);
    }
}

// Writes each field that has component names as one scalar block per component, followed by a
// vector block when the title is a displacement that can serve as a deformed shape.
void gerer_ecrire_cham_noeu_gmsh(const GmshNodalBank &bank) {
    int32_t unit = open_for_fields();
    const int32_t step = postpro.step;
    std::vector<float> component;
    std::vector<std::string> names;
    for (const GmshNodalField &f : bank.fields) {
        // A false return drops the field from the file. Otherwise names is indexed up to
        // f.components, so it has to hold at least that many entries.
        if (!gmsh_field_names(f.name, f.components, names)) continue;
        const auto k = static_cast<int32_t>(f.nodes.size());
        // FView takes a non-const pointer, hence the cast; the writer only reads the node numbers.
        FView<int32_t> nodes(const_cast<int32_t *>(f.nodes.data()), k);
        for (int32_t j = 1; j <= f.components; ++j) {
            component.assign(static_cast<std::size_t>(k), 0.0f);
            // Picks one component out of values stored node by node: with 3 components, the second
            // one of the second node (i = 1, j = 2) is at index 1 * 3 + 1 = 4.
            for (int32_t i = 0; i < k; ++i)
                component[static_cast<std::size_t>(i)] =
                    f.values[static_cast<std::size_t>(i) * static_cast<std::size_t>(f.components) +
                             static_cast<std::size_t>(j - 1)];
            ecrire_cham_noeu_gmsh(unit, gmsh_view_name(step, names[static_cast<std::size_t>(j - 1)]), step, 1, nodes,
                                  k, FView<float>(component.data(), k), k);
        }
        // Skips the three characters of "2D " or "3D " and compares the next 13. The name was
        // padded to 50 characters when it entered the bank, so the substring is always within
        // range.
        if (f.name.substr(3, 13) == "Displacements") {
            const std::string_view t = trim_right(f.name);
            const bool d2 = t == "2D Displacements" || t == "2D Displacements with rotation parameter";
            const bool d3 = t == "3D Displacements" || t == "3D Displacements with rotation parameters";
            // Only these four exact titles are taken as translations first, rotations after.
            // Another title beginning with Displacements has already had its scalar blocks written
            // and loses just the vector one.
            if (!d2 && !d3) {
                say_once("GERER_ECRIRE_RESU_NOEU_GMSH : pas de deformee pour le champ \"" + std::string(t) + "\"",
                         "Gmsh file: no deformed shape for the field \"" + std::string(t) + "\"");
                continue;
            }
            // Zero filling supplies the third component in 2D, because the vector block needs
            // three values a node.
            component.assign(static_cast<std::size_t>(k) * 3, 0.0f);
            // Leaves rotations out of the shape: a 2D field with a rotation parameter has more
            // than 2 components but gives 2. The minimum also stops the copy from running into the
            // next node's values when the field has fewer components.
            const int32_t take = std::min(d2 ? 2 : 3, f.components);
            for (int32_t i = 0; i < k; ++i)
                for (int32_t j = 0; j < take; ++j)
                    component[static_cast<std::size_t>(i) * 3 + static_cast<std::size_t>(j)] =
                        f.values[static_cast<std::size_t>(i) * static_cast<std::size_t>(f.components) +
                                 static_cast<std::size_t>(j)];
            ecrire_cham_noeu_gmsh(unit, gmsh_view_name(step, "deformee"), step, 3, nodes, k,
                                  FView<float>(component.data(), int64_t{k} * 3), int64_t{k} * 3);
        }
    }
    ficclo(unit);
}

// Adds one group's element values to the field of that title. On entry p and c describe the layout
// of values, p points of c components for each element; on return they hold the layout after
// rearranging. The title selects how values are reordered into packed and how many points each
// element really has, and the last loop then appends the result to the bank.
void renseigner_cham_elno_groupe(FView<float> values, int32_t nvalues, int32_t nel, FView<int32_t> element_numbers,
                                 FView<std::string> type_names, int32_t &p, FView<int32_t> point_counts, int32_t &c,
                                 std::string_view name, GmshElnoBank &bank) {
    const std::string name50 = fixed(name, 50);
    const std::string_view t = trim_right(name50);
    // Taken before the branches below change p and c, since input must go on reading with the
    // incoming stride.
    const int64_t in_share = int64_t{p} * c; // input values per element
    auto input = [&](int32_t e, int64_t j) -> float {
        const int64_t at = int64_t{e - 1} * in_share + j;
        // Positions outside the input read as zero, so a branch may ask for more values than an
        // element brought.
        return at >= 1 && at <= nvalues ? values(at) : 0.0f;
    };
    // Starts from the caller's counts; the beam, fibre and joint branches replace them with counts
    // that depend on the element type.
    std::vector<int32_t> points(static_cast<std::size_t>(nel));
    for (int32_t e = 1; e <= nel; ++e) points[static_cast<std::size_t>(e - 1)] = point_counts(e);
    std::vector<float> packed;

    if (t == "2D Beam Force results" || t == "3D Beam Force results" || t == "2D Truss Force results" ||
        t == "3D Truss Force results") {
        // End or node values: 2 ends of 3 (PB2), of 6 (PT2, PP2), the ends
        // and the middle (PB3, PT3), 2 or 3 nodes of 1; another type gives
        // none (the mesh leaves it out).
        int32_t pmax = 0, clast = 0;
        // Finds a common layout for the group: pmax is the largest point count, and the component
        // count comes from the last element whose type is listed. An unlisted type gets 0 points,
        // so it enters the field without values.
        for (int32_t e = 1; e <= nel; ++e) {
            const std::string type = fixed(type_names(e), 8);
            const std::string_view t3 = std::string_view(type).substr(0, 3);
            int32_t np = 0, nc = 0;
            if (t3 == "PB2") np = 2, nc = 3;
            else if (t3 == "PB3") np = 3, nc = 3;
            else if (t3 == "PT2" || t3 == "PP2") np = 2, nc = 6;
            else if (t3 == "PT3") np = 3, nc = 6;
            else if (t3 == "BB2" || t3 == "BT2") np = 2, nc = 1;
            else if (t3 == "BB3" || t3 == "BT3") np = 3, nc = 1;
            points[static_cast<std::size_t>(e - 1)] = np;
            pmax = std::max(pmax, np);
            if (nc != 0) clast = nc;
        }
        packed.reserve(static_cast<std::size_t>(nel) * static_cast<std::size_t>(pmax * clast));
        for (int32_t e = 1; e <= nel; ++e)
            for (int64_t j = 1; j <= int64_t{pmax} * clast; ++j) packed.push_back(input(e, j));
        // The values keep their order and only their division changes: a PT2 arriving as 1 point
        // of 12 components leaves as 2 points of 6.
        p = pmax;
        c = clast;
    } else if (t == "3D Beam Fibers results") {
        assert_(c % 6 == 0, "RENSEIGNER_CHAM_ELNO_GROUPE : poutre multifibre, le nb de composantes doit etre un "
                            "multiple de 6 ( = 2 noeuds * 3 composantes)");
        // Each fibre brings 3 values at each of the 2 ends, so c = 18 means 3 fibres.
        const int32_t f = c / 6;
        // The two-node multifibre beams, PT2 and the prestressed PP2; another
        // type gives none.
        for (int32_t e = 1; e <= nel; ++e) {
            const std::string t3 = fixed(type_names(e), 8).substr(0, 3);
            points[static_cast<std::size_t>(e - 1)] = t3 == "PT2" || t3 == "PP2" ? 2 : 0;
        }
        packed.reserve(static_cast<std::size_t>(nel) * static_cast<std::size_t>(6 * f));
        // With 2 fibres, input values 1 to 12 come out as 1 2 3 7 8 9, then 4 5 6 10 11 12. That
        // is 2 points of 6 components, the p and c set below.
        for (int32_t e = 1; e <= nel; ++e) {
            // Fibre blocks (3 values at the first end, 3 at the second) become
            // the first end's values of every fibre, then the second end's.
            for (int32_t end = 0; end < 2; ++end)
                for (int32_t fi = 0; fi < f; ++fi)
                    for (int32_t j = 1; j <= 3; ++j) packed.push_back(input(e, int64_t{fi} * 6 + end * 3 + j));
        }
        p = 2;
        c = 3 * f;
    } else if (t == "2D Stresses in joint elements" || t == "3D Stresses in joint elements") {
        // A joint keeps its values at the nodes of its face 1; each node of
        // face 2 takes the value of the face-1 node it faces, so that every
        // node of the element, as the mesh lists it, has its value.
        int32_t pmax = 0;
        // A first pass over the types, as the stride of packed depends on the largest node count
        // in the group.
        for (int32_t e = 1; e <= nel; ++e) {
            const std::vector<int32_t> &facing = joint_face1_slot(type_names(e));
            const int32_t n = static_cast<int32_t>(facing.size());
            points[static_cast<std::size_t>(e - 1)] = n;
            pmax = std::max(pmax, n);
        }
        // Every element gets room for pmax nodes. Joints with fewer nodes leave zeros at the end
        // of their share, which the append loop does not read into the file because their point
        // count is smaller.
        packed.assign(static_cast<std::size_t>(nel) * static_cast<std::size_t>(pmax * c), 0.0f);
        for (int32_t e = 1; e <= nel; ++e) {
            const std::vector<int32_t> &facing = joint_face1_slot(type_names(e));
            // For an EJQ4 with c = 2, node 3 (k = 2) faces slot 2, so its first component is input
            // value (2 - 1) * 2 + 1 = 3, stored at index 4 of the element's share.
            for (std::size_t k = 0; k < facing.size(); ++k)
                for (int32_t j = 1; j <= c; ++j)
                    packed[static_cast<std::size_t>(e - 1) * static_cast<std::size_t>(pmax * c) + k * c + j - 1] =
                        input(e, int64_t{facing[k] - 1} * c + j);
        }
        p = pmax;
    } else {
        if (t == "3D Shell Layer results") {
            assert_(p > 0 && c % (12 * p) == 0, "RENSEIGNER_CHAM_ELNO_GROUPE : coque multicouche");
            // The incoming c covers all points of an element and becomes a count per point: with p
            // = 4 and c = 144 there are 144 / 48 = 3 layers, hence 36 components at each point.
            c = c / (12 * p) * 12;
        } else if (t == "Shell Stress tensor") {
            // Same change from per element to per point: the group caller passes 24 p values for
            // each element, which are p points of 24.
            c = 24;
        }
        // Layer and shell titles keep their values: only C is read anew.
        const int64_t total = int64_t{p} * c * nel;
        // Copies no more than the input holds, then pads with zeros to the full size, so the
        // append loop finds a whole share for every element.
        packed.assign(values.data(), values.data() + std::max<int64_t>(0, std::min<int64_t>(nvalues, total)));
        packed.resize(static_cast<std::size_t>(std::max<int64_t>(total, 0)), 0.0f);
    }

    auto it = std::find_if(bank.fields.begin(), bank.fields.end(),
                           [&](const GmshElnoField &f) { return f.name == name50; });
    if (it == bank.fields.end()) {
        GmshElnoField f;
        f.name = name50;
        f.components = c;
        bank.fields.push_back(std::move(f));
        // Fetched again after push_back, which may move the vector's storage and invalidate
        // earlier iterators.
        it = bank.fields.end() - 1;
    }
    GmshElnoField &f = *it;
    // Uses the rearranged p and c, because packed is laid out with them and no longer with
    // in_share.
    const int64_t share = int64_t{p} * c;
    for (int32_t e = 1; e <= nel; ++e) {
        const int32_t n = points[static_cast<std::size_t>(e - 1)];
        f.elements.push_back(element_numbers(e));
        // Cut to 8 characters and padded to 10, the same form in which the mesh writer looks types
        // up.
        f.types.push_back(fixed(fixed(type_names(e), 8), 10));
        f.points.push_back(n);
        // The stored length is points times the field's components, even when this group's c
        // differs. The writer steps through f.values by that product, so any other length would
        // shift all the elements after it.
        const int64_t take = int64_t{n} * f.components;
        for (int64_t j = 1; j <= take; ++j) {
            // The test on j against share keeps a wider field from reading the next element's
            // values; the missing ones become zero.
            const int64_t at = int64_t{e - 1} * share + j;
            f.values.push_back(j <= share && at <= static_cast<int64_t>(packed.size())
                                   ? packed[static_cast<std::size_t>(at - 1)]
                                   : 0.0f);
        }
    }
}

// Works in two passes for each field. The first decides which elements can be written and where
// each node value goes in Gmsh order; the second collects one component at a time into a block
// with those positions and writes it.
void gerer_ecrire_cham_elno_gmsh(const GmshElnoBank &bank) {
    int32_t unit = open_for_fields();
    const int32_t step = postpro.step;
    FArray<int32_t> placement(100);
    std::vector<int32_t> numbers, counts;
    std::vector<float> block;
    std::vector<std::string> names;
    for (const GmshElnoField &f : bank.fields) {
        const int32_t c = f.components;
        if (!gmsh_field_names(f.name, c, names)) continue;
        // Element placement tables, once per field.
        std::vector<std::vector<int32_t>> where(f.elements.size());
        std::vector<char> written(f.elements.size(), 0);
        for (std::size_t e = 0; e < f.elements.size(); ++e) {
            int32_t gtype = 0, skip = 0;
            type_elem_gmsh(f.types[e], gtype, placement, skip);
            const int32_t n = f.points[e];
            // Elements the mesh leaves out, and those stored with no points, are passed over
            // without a message. This test must precede the use of gtype, which is not set for a
            // skipped type.
            if (skip != 0 || n <= 0) continue;
            const int32_t nodes = gmsh_type_nodes(gtype);
            // A value a node of the element as $Elements lists it, or none.
            if (n != nodes) {
                const std::string type(trim_right(f.types[e])), title(trim_right(f.name));
                say_once("Fichier Gmsh : le champ \"" + title + "\" des elements " + type + " n'y est pas ecrit (" +
                             std::to_string(n) + " valeurs pour " + std::to_string(nodes) + " noeuds)",
                         "Gmsh file: the field \"" + title + "\" of the elements " + type + " is left out (" +
                             std::to_string(n) + " values for " + std::to_string(nodes) + " nodes)");
                continue;
            }
            written[e] = 1;
            where[e].resize(static_cast<std::size_t>(std::max(n, 0)));
            for (int32_t q = 1; q <= n; ++q) {
                // placement(q) is the Gmsh position of the element's node q, the same table that
                // orders the nodes in $Elements: node 9 of a ten-node tetrahedron goes to position
                // 10.
                const int32_t pos = (q <= nodes && placement(q) >= 1 && placement(q) <= n) ? placement(q) : q;
                where[e][static_cast<std::size_t>(q - 1)] = pos;
            }
        }
        for (int32_t j = 1; j <= c; ++j) {
            numbers.clear();
            counts.clear();
            block.clear();
            std::size_t offset = 0;
            for (std::size_t e = 0; e < f.elements.size(); ++e) {
                const int32_t n = f.points[e];
                const std::size_t here = offset;
                // Moves on before the test on written, because elements that are left out still
                // occupy their values in the bank.
                offset += static_cast<std::size_t>(std::max(n, 0)) * static_cast<std::size_t>(c);
                if (!written[e]) continue;
                numbers.push_back(f.elements[e]);
                counts.push_back(n);
                // Continuing the example, with c = 6 and j = 2, node 9 of that tetrahedron reads
                // f.values at here + 8 * 6 + 1 and lands at base + 9.
                const std::size_t base = block.size();
                block.resize(base + static_cast<std::size_t>(std::max(n, 0)), 0.0f);
                // The value of local point q sits at position P(q).
                for (int32_t q = 1; q <= n; ++q)
                    block[base + static_cast<std::size_t>(where[e][static_cast<std::size_t>(q - 1)] - 1)] =
                        f.values[here + static_cast<std::size_t>(q - 1) * static_cast<std::size_t>(c) +
                                 static_cast<std::size_t>(j - 1)];
            }
            const auto k = static_cast<int32_t>(numbers.size());
            ecrire_cham_elno_gmsh(unit, gmsh_view_name(step, names[static_cast<std::size_t>(j - 1)]), step, 1,
                                  FView<int32_t>(numbers.data(), k), FView<int32_t>(counts.data(), k), k,
                                  FView<float>(block.data(), static_cast<int64_t>(block.size())),
                                  static_cast<int64_t>(block.size()));
        }
    }
    ficclo(unit);
}

// Writes one scalar for each of the nodes 1 to n: passing n both as value count and as node count
// makes c = 1. With n of zero or less the bank stays empty and no block is written.
void gerer_ecrire_cham_noeu_tout(FView<float> values, int32_t n, std::string_view title, std::string_view format) {
    GmshNodalBank bank;
    if (n > 0) {
        std::vector<int32_t> nodes(static_cast<std::size_t>(n));
        for (int32_t i = 0; i < n; ++i) nodes[static_cast<std::size_t>(i)] = i + 1;
        renseigner_cham_noeu_groupe(values, n, n, FView<int32_t>(nodes.data(), n), title, bank);
    }
    if (format == "GMSH") gerer_ecrire_cham_noeu_gmsh(bank);
}

// Builds nodal fields from the vector of degrees of freedom. For each group accepted by the tests
// it lists the nodes, lets prexpp choose titles and column ranges, and copies those columns to the
// bank. Writing waits until the loop ends, so groups with the same title share one block.
void gerer_ecrire_cham_noeu_grp(FView<int32_t> knte, FView<int32_t> kpnte, int32_t ncg, FView<int32_t> kprop,
                                FView<std::string> ktype, int32_t ngrpe, FView<int32_t> kpgre, FView<int32_t> kdlnc,
                                FView<double> dof_values, int32_t nnt, int32_t nelt, int32_t ndim,
                                std::string_view keyword, int32_t part, int32_t result_kind, std::string_view format) {
    GmshNodalBank bank;
    const std::string key = fixed(keyword, 4);
    const GroupIndex index = group_element_index(kpgre, nelt, ngrpe);
    FArray<int32_t> node_list(std::max(nnt, 1));
    std::vector<float> work;
    bool beam_met = false, shell_met = false;
    for (int32_t i = 1; i <= ngrpe; ++i) {
        int32_t ifam = 0, continuum = 0, beam_shell = 0, bar = 0;
        const int32_t first = index.first_element(i);
        if (first > 0) {
            ifam = family_of_type(ktype(first), "NUFAMG");
            family_indicators(ifam, continuum, beam_shell, bar);
        }
        // kprop holds ncg entries for each group, one group after another: this reads entry 1, and
        // the next line entry ncg - 1, where zero drops the group.
        const int32_t imod = kprop((i - 1) * ncg + 1);
        if (kprop((i - 1) * ncg + ncg - 1) == 0) continue;
        if (!family_has_nodal_results(ifam)) continue;
        int32_t count = 0;
        group_node_list(knte, kpnte, index.elements_of(i), index.size_of(i), node_list.view(), count);
        int32_t dof_per_node = jddl(ktype(first));
        // Under EQUA in 3D, only the first three degrees of freedom of a node are offered to the
        // plan.
        if (key == "EQUA" && ndim == 3 && dof_per_node > 3) dof_per_node = 3;
        DatasetPlan plan;
        prexpp(ifam, dof_per_node, plan, result_kind, ndim, imod, key, part);
        if (key == "LINC") {
            if (beam_shell == 1) beam_met = true;
            if (ifam == 5) shell_met = true;
        }
        // The flags are not reset between groups: under LINC, the first beam or shell group that
        // gets this far is left out together with every group after it.
        if (beam_met || shell_met) continue;
        if (count == 0) continue;
        for (int32_t d = 1; d <= plan.count; ++d) {
            const int32_t lo = plan.first[d - 1], hi = plan.last[d - 1];
            const int32_t c = hi - lo + 1;
            work.clear();
            work.reserve(static_cast<std::size_t>(std::max(c, 0)) * static_cast<std::size_t>(count));
            for (int32_t k = 1; k <= count; ++k) {
                const int32_t n = node_list(k);
                // kdlnc(n) is the offset just before the node's first value: with an offset of 12,
                // columns 1 to 3 read entries 13 to 15.
                for (int32_t j = lo; j <= hi; ++j) work.push_back(static_cast<float>(dof_values(kdlnc(n) + j)));
            }
            renseigner_cham_noeu_groupe(FView<float>(work.data(), static_cast<int64_t>(work.size())), c * count,
                                        count, node_list.view(), plan.title[d - 1], bank);
        }
    }
    if (format == "GMSH") gerer_ecrire_cham_noeu_gmsh(bank);
}

// Builds element-node fields from element_values, which stores l values for each element. Each
// group goes through the same steps: the common point and component counts, the recovery test, the
// plan, corrections for fibres or layers, then one copy to the bank for each dataset. The order
// matters, since the corrections overwrite ranges that prexrc has just set.
void gerer_ecrire_cham_elno_grp(int32_t ncg, FView<int32_t> kprop, FView<std::string> ktype, int32_t ngrpe,
                                FView<int32_t> kpgre, FView<double> element_values, int32_t l, int32_t nelt,
                                int32_t result_kind, int32_t ndim, std::string_view keyword, std::string_view format) {
    GmshElnoBank bank;
    const std::string key = fixed(keyword, 4);
    const GroupIndex index = group_element_index(kpgre, nelt, ngrpe);
    std::vector<float> work;
    std::vector<int32_t> numbers, counts;
    std::vector<std::string> types;
    for (int32_t i = 1; i <= ngrpe; ++i) {
        int32_t ifam = 0, continuum = 0, beam_shell = 0, bar = 0;
        const int32_t first = index.first_element(i);
        if (first > 0) {
            ifam = family_of_type(ktype(first), "NUFAMG");
            family_indicators(ifam, continuum, beam_shell, bar);
        }
        const int32_t imod = kprop((i - 1) * ncg + 1);
        if (kprop((i - 1) * ncg + ncg - 1) == 0) continue;
        const int32_t *elements = index.elements_of(i);
        const auto nel = static_cast<int32_t>(index.size_of(i));
        int32_t p = 0, s = 0;
        // Takes the largest counts in the group, so that mixed types share one stride; each
        // element's own point count is kept in counts.
        for (int32_t j = 0; j < nel; ++j) {
            p = std::max(p, nbrdse(ktype(elements[j])));
            s = std::max(s, nbrcnd(ktype(elements[j])));
        }
        // The groups and components the results file takes, and no other.
        const bool damage = imod == 10000 && kprop((i - 1) * ncg + 15) != 0;
        const ElementRecovery recovery = element_recovery(ifam, imod, beam_shell, bar, result_kind, key, damage);
        if (recovery == ElementRecovery::None) continue;
        s = recovered_components(recovery, s, result_kind);
        // Also protects the divisions by 12 * p below.
        if (p == 0 || nel == 0) continue;
        DatasetPlan plan;
        prexrc(ifam, s, plan, result_kind, ndim, imod, key);
        if (recovery == ElementRecovery::General)
            for (int32_t d = 1; d <= plan.count; ++d) recovered_range(result_kind, plan.first[d - 1], plan.last[d - 1]);

        int64_t ll = l;
        bool layered = false;
        const int32_t last_e = index.last_element(i);
        if ((beam_shell == 1 || bar == 1) && plan.count == 2) {
            const double stored = element_values(int64_t{last_e - 1} * l + 21);
            // The fibre count is stored as a real at position 21 of the group's last element and
            // is capped by what fits: l = 81 allows (81 - 21) / 6 = 10. The cap is applied in
            // double, before the conversion, because converting a value out of int32_t range is
            // undefined.
            const int32_t f = stored > 0.0 ? static_cast<int32_t>(std::min<double>(std::trunc(stored), (l - 21) / 6)) : 0;
            plan.first[0] += 2;
            plan.last[1] = 21 + 6 * f;
        } else if ((ifam == 5 && imod == 2) || ifam == 15) {
            // An element here holds 24 p values, then its layer count, then 12 p values for each
            // layer. With p = 4 the count is at 97, layers start at 98, and two of them end at 97
            // + 96 = 193.
            const double stored = element_values(int64_t{last_e - 1} * l + 24 * p + 1);
            const int32_t limit = (l - 24 * p - 1) / (12 * p);
            const int32_t layers =
                stored > 0.0 ? static_cast<int32_t>(std::min<double>(std::trunc(stored), std::max(limit, 0))) : 0;
            plan.first[0] = 1;
            plan.last[0] = 24 * p;
            plan.first[1] = 24 * p + 2;
            plan.last[1] = 24 * p + 1 + 12 * p * layers;
            layered = true;
        } else if (key == "LINC" && (beam_shell == 1 || ifam == 5)) {
            continue;
        }
        int64_t ps = s;
        // Both strides double together. With l = 24 and s = 6, component 1 of point 2 in element 2
        // is at 48 + 12 + 1 = 61.
        if (doubled_element_share(key, continuum, result_kind)) {
            ll *= 2;
            ps *= 2;
        }

        numbers.assign(elements, elements + nel);
        types.clear();
        counts.clear();
        for (int32_t j = 0; j < nel; ++j) {
            types.push_back(ktype(elements[j]));
            counts.push_back(nbrdse(ktype(elements[j])));
        }
        for (int32_t d = 1; d <= plan.count; ++d) {
            const int32_t lo = plan.first[d - 1], hi = plan.last[d - 1];
            const int32_t c = std::max(hi - lo + 1, 0);
            work.clear();
            for (int32_t j = 0; j < nel; ++j) {
                const int64_t base = int64_t{elements[j] - 1} * ll;
                if (!layered) {
                    // Every element gives p points, even one that has fewer, to keep the shares
                    // equal; counts later limits what the bank takes from them.
                    for (int32_t pt = 1; pt <= p; ++pt)
                        for (int32_t comp = lo; comp <= hi; ++comp)
                            work.push_back(static_cast<float>(element_values(base + (pt - 1) * ps + comp)));
                } else if (d == 1) {
                    for (int32_t v = lo; v <= hi; ++v) work.push_back(static_cast<float>(element_values(base + v)));
                } else {
                    // Layer after layer, point after point in the element;
                    // rearranged point after point, layer after layer.
                    const int32_t layers = c / (12 * p);
                    const std::size_t at = work.size();
                    work.resize(at + static_cast<std::size_t>(c), 0.0f);
                    // With p = 4 and 2 layers, k = 13 is layer 1, point 2 and goes to position 25,
                    // while k = 49 is layer 2, point 1 and goes to 13. Each point thus ends up
                    // with its layers side by side, as the split into 12 * layers components
                    // needs.
                    for (int32_t k = 1; k <= c; ++k) {
                        const int32_t r = (k - 1) / 12;
                        const int32_t layer = r / p + 1, pt = r % p + 1, comp = (k - 1) % 12 + 1;
                        const int64_t pos = int64_t{pt - 1} * 12 * layers + int64_t{layer - 1} * 12 + comp;
                        work[at + static_cast<std::size_t>(pos - 1)] =
                            static_cast<float>(element_values(base + lo + k - 1));
                    }
                }
            }
            // Copies, because the call rewrites both arguments while p must stay unchanged for the
            // next dataset.
            int32_t pp = p, cc = c;
            renseigner_cham_elno_groupe(FView<float>(work.data(), static_cast<int64_t>(work.size())),
                                        static_cast<int32_t>(work.size()), nel, FView<int32_t>(numbers.data(), nel),
                                        FView<std::string>(types.data(), nel), pp, FView<int32_t>(counts.data(), nel),
                                        cc, plan.title[d - 1], bank);
        }
    }
    if (format == "GMSH") gerer_ecrire_cham_elno_gmsh(bank);
}

} // namespace voran
