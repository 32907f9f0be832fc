// A strict reader of the Gmsh MSH 2.2 ASCII files the runs write: every
// section and its end marker, the counts of every list, element types of
// the format with their node counts, nodes and elements that exist, and in
// each data block the component count of the format (1, 3 or 9) and, for
// $ElementNodeData, one value a component at each node of the element as
// $Elements lists it.  Values are read as whitespace-separated items, as
// the format allows (a long element row may run over several lines).
// Every fault is reported as a test failure naming the block.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace voran::whole {

// One data block as read. rows keeps the values flat in file order, so a node row holds components
// numbers and an element row holds its node count times components. Rows that were reported as
// short are stored too, so check a row's size before indexing into it.
struct MshField {
    std::string view;   // the string tag without its quotes
    double time = 0.0;  // the real tag
    int components = 0; // the second integer tag
    std::map<int, std::vector<double>> rows; // node or element -> its values
};

struct MshFile {
    std::map<int, std::vector<double>> nodes;  // x, y, z
    // The element number is the key and is not repeated in the value, so the type is at index 0,
    // the tag count at 1, and the first node at 2 plus the tag count.
    std::map<int, std::vector<int>> elements;  // type, tag count, tags, then nodes
    std::vector<MshField> node_data, element_node_data;
    // Any line met where a section should start is recorded here, including one then reported as
    // unexpected. End markers read inside their section are not.
    std::vector<std::string> order;            // the section names in file order
};

// Nodes of the element types of MSH 2.2 (0 for a number the format lacks).
inline int msh_type_nodes(int type) {
    static const std::map<int, int> nodes = {{1, 2},   {2, 3},   {3, 4},   {4, 4},   {5, 8},   {6, 6},  {7, 5},
                                             {8, 3},   {9, 6},   {10, 9},  {11, 10}, {12, 27}, {13, 18}, {14, 14},
                                             {15, 1},  {16, 8},  {17, 20}, {18, 15}, {19, 13}, {20, 9},  {21, 10},
                                             {22, 12}, {23, 15}, {24, 15}, {25, 21}, {26, 4},  {27, 5},  {28, 6},
                                             {29, 20}, {30, 35}, {31, 56}};
    const auto it = nodes.find(type);
    // The 0 makes an unknown type fail the EXPECT_GT in the $Elements branch.
    return it == nodes.end() ? 0 : it->second;
}

// Checks are the non-fatal EXPECT_ and ADD_FAILURE kind, since the fatal ASSERT_ macros need a
// function returning void. One pass can therefore report several faults, and the result may be
// partial when the test has failed.
inline MshFile read_msh(const std::string &text) {
    MshFile g;
    std::istringstream in(text);
    std::string line;
    // Skips lines that are empty or hold only spaces. It reads into the shared line variable,
    // which is how later messages can quote the row just read.
    auto next_line = [&]() -> std::string {
        while (std::getline(in, line))
            if (line.find_first_not_of(' ') != std::string::npos) return line;
        ADD_FAILURE() << "the Gmsh file ends inside a section";
        return "$EOF";
    };
    auto trimmed = [](std::string s) {
        while (!s.empty() && s.back() == ' ') s.pop_back();
        // For an empty string find_first_not_of gives npos, which substr would reject by throwing;
        // the min turns it into the size and yields an empty string.
        return s.substr(std::min(s.find_first_not_of(' '), s.size()));
    };
    auto items = [](const std::string &l) {
        std::vector<std::string> v;
        std::istringstream s(l);
        for (std::string x; s >> x;) v.push_back(x);
        return v;
    };
    auto number = [](const std::string &item, const std::string &where) {
        std::size_t used = 0;
        double v = 0.0;
        try {
            v = std::stod(item, &used);
        } catch (...) {
            used = 0;
        }
        // stod accepts a numeric prefix, so the whole item must be consumed: "1.5x" uses 3 of 4
        // characters and fails. An item that makes stod throw leaves used at 0 and returns 0.0.
        EXPECT_EQ(used, item.size()) << "not a number: \"" << item << "\" in " << where;
        return v;
    };
    auto integer = [&](const std::string &item, const std::string &where) {
        const double v = number(item, where);
        // The value goes through double, so "1e3" passes as 1000 while "2.5" fails against its
        // truncated 2.
        EXPECT_EQ(v, static_cast<double>(static_cast<long>(v))) << "not an integer: " << item << " in " << where;
        return static_cast<int>(v);
    };
    // Plain getline rather than next_line, because the file may end here, between sections,
    // without a fault.
    while (std::getline(in, line)) {
        const std::string head = trimmed(line);
        if (head.empty()) continue;
        g.order.push_back(head);
        if (head == "$MeshFormat") {
            EXPECT_EQ(items(next_line()), (std::vector<std::string>{"2.2", "0", "8"}));
            EXPECT_EQ(trimmed(next_line()), "$EndMeshFormat");
        } else if (head == "$Nodes") {
            const int n = integer(trimmed(next_line()), head);
            for (int k = 0; k < n; ++k) {
                const std::vector<std::string> v = items(next_line());
                if (v.size() != 4) {
                    ADD_FAILURE() << "node row of " << v.size() << " items: " << line;
                    // The row is not stored but still counts toward n, which keeps the loop in
                    // step with the end marker.
                    continue;
                }
                const int id = integer(v[0], head);
                EXPECT_EQ(g.nodes.count(id), 0u) << "node " << id << " twice";
                g.nodes[id] = {number(v[1], head), number(v[2], head), number(v[3], head)};
            }
            EXPECT_EQ(trimmed(next_line()), "$EndNodes");
        } else if (head == "$Elements") {
            const int n = integer(trimmed(next_line()), head);
            for (int k = 0; k < n; ++k) {
                std::vector<int> v;
                for (const std::string &x : items(next_line())) v.push_back(integer(x, head));
                // The first three items are number, type and tag count. This check must come
                // before the accesses below, which index past the tags.
                if (v.size() < 3 || v.size() < 3 + std::size_t(std::max(v[2], 0))) {
                    ADD_FAILURE() << "element row too short: " << line;
                    continue;
                }
                const int nodes = msh_type_nodes(v[1]);
                EXPECT_GT(nodes, 0) << "element " << v[0] << ": type " << v[1] << " is no type of the format";
                // For "7 3 2 1 1 10 11 12 13", type 3 has 4 nodes, so the size must be 3 + 2 + 4 =
                // 9, and the nodes start at index 5.
                EXPECT_EQ(v.size(), 3 + std::size_t(v[2]) + std::size_t(nodes))
                    << "element " << v[0] << " of type " << v[1];
                // Looks nodes up in what was read so far, so $Nodes has to come before $Elements.
                for (std::size_t q = 3 + std::size_t(v[2]); q < v.size(); ++q)
                    EXPECT_EQ(g.nodes.count(v[q]), 1u) << "element " << v[0] << ": no node " << v[q];
                EXPECT_EQ(g.elements.count(v[0]), 0u) << "element " << v[0] << " twice";
                g.elements[v[0]] = std::vector<int>(v.begin() + 1, v.end());
            }
            EXPECT_EQ(trimmed(next_line()), "$EndElements");
        } else if (head == "$NodeData" || head == "$ElementNodeData") {
            const bool by_element = head == "$ElementNodeData";
            const std::string end = by_element ? "$EndElementNodeData" : "$EndNodeData";
            MshField f;
            std::vector<std::string> tags;
            const int strings = integer(trimmed(next_line()), head);
            EXPECT_EQ(strings, 1) << "string tags";
            for (int k = 0; k < strings; ++k) tags.push_back(trimmed(next_line()));
            if (!tags.empty()) {
                const std::string &view = tags[0];
                const std::size_t q1 = view.find('"'), q2 = view.rfind('"');
                EXPECT_TRUE(q1 == 0 && q2 == view.size() - 1 && q2 > q1) << view;
                // The tag "u" with its quotes gives q1 = 0 and q2 = 2, hence the one character
                // between them. Without two quotes the name stays empty.
                if (q1 != std::string::npos && q2 > q1) f.view = view.substr(q1 + 1, q2 - q1 - 1);
            }
            const int reals = integer(trimmed(next_line()), head);
            EXPECT_EQ(reals, 1) << f.view << ": real tags";
            for (int k = 0; k < reals; ++k) f.time = number(trimmed(next_line()), f.view);
            const int ints = integer(trimmed(next_line()), head);
            EXPECT_GE(ints, 3) << f.view << ": integer tags";
            std::vector<int> it;
            for (int k = 0; k < ints; ++k) it.push_back(integer(trimmed(next_line()), f.view));
            // Without the component and row counts the rows can't be split, so the block is
            // dropped and its remaining lines reach the outer loop, which reports them.
            if (it.size() < 3) continue;
            f.components = it[1];
            EXPECT_TRUE(f.components == 1 || f.components == 3 || f.components == 9)
                << f.view << ": " << f.components << " components";
            // The rows, read item by item up to the end marker.
            std::vector<std::string> v;
            for (std::string l = next_line(); trimmed(l) != end; l = next_line()) {
                // Any other marker means the end marker is missing; stopping here also ends the
                // loop on a truncated file.
                if (trimmed(l).front() == '$') {
                    ADD_FAILURE() << f.view << ": " << trimmed(l) << " before " << end;
                    break;
                }
                for (const std::string &x : items(l)) v.push_back(x);
            }
            std::size_t at = 0;
            int rows = 0;
            while (at < v.size()) {
                const int id = integer(v[at++], f.view);
                int count = f.components;
                if (by_element) {
                    if (at >= v.size()) break;
                    const int n = integer(v[at++], f.view);
                    // Needs $Elements to have been read before this block.
                    const auto e = g.elements.find(id);
                    if (e == g.elements.end()) {
                        ADD_FAILURE() << f.view << ": no element " << id;
                    } else {
                        EXPECT_EQ(n, msh_type_nodes(e->second[0]))
                            << f.view << ": element " << id << " of type " << e->second[0] << " holds " << n
                            << " values a component";
                    }
                    // Uses the count written in the row, not the one the type demands, so the next
                    // row is still found after a mismatch. With n = 4 and 9 components, 36 values
                    // follow.
                    count = n * f.components;
                } else {
                    EXPECT_EQ(g.nodes.count(id), 1u) << f.view << ": no node " << id;
                }
                std::vector<double> values;
                for (int k = 0; k < count && at < v.size(); ++k) values.push_back(number(v[at++], f.view));
                EXPECT_EQ(values.size(), std::size_t(count)) << f.view << ": row " << id << " is short";
                EXPECT_EQ(f.rows.count(id), 0u) << f.view << ": row " << id << " twice";
                f.rows[id] = values;
                // Counts rows as read, so a repeated row, which overwrites the earlier one in
                // f.rows, still counts toward the declared number.
                ++rows;
            }
            EXPECT_EQ(rows, it[2]) << f.view << ": rows";
            (by_element ? g.element_node_data : g.node_data).push_back(f);
        } else {
            ADD_FAILURE() << "unexpected line in the Gmsh file: " << line;
        }
    }
    return g;
}

// The field of a view name, or none.
inline const MshField *msh_field(const std::vector<MshField> &fields, const std::string &view) {
    // The first match wins if a name occurs twice. The pointer refers into the caller's vector and
    // is valid only while that vector lives and is not reallocated.
    for (const MshField &f : fields)
        if (f.view == view) return &f;
    return nullptr;
}

} // namespace voran::whole
