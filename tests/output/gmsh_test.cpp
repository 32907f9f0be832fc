/*
 * Checks the MSH 2.2 text output from single numbers and names up to whole result files. The
 * fixture fills the shared model arrays with a small mesh, the tests let the writers produce the
 * file, and a reader that shares no code with them parses it again. Field values go through a
 * bank, which collects them group by group, and are then written as one view per component, named
 * by step and component. The flag gmsh_mesh_written and the step in postpro are shared state: the
 * first decides whether the mesh must precede a field, the second enters every view name. The last
 * tests read the input block that switches this output on or off.
 */
#include "output/gmsh.hpp"

#include "kernel/drivers.hpp"
#include "output/group_results.hpp"
#include "tests/output/output_fixture.hpp"

#include <map>
#include <sys/resource.h>
#include <sstream>
#include <string>
#include <vector>

namespace voran {
namespace {

using testing::exit_status_of;

// Fills up with blanks to n characters and cuts anything longer. The widths used are 8 for stored
// element types, 10 for type queries, 20 for component names and 50 for titles.
std::string pad(std::string_view s, std::size_t n) {
    std::string t(s);
    t.resize(n, ' ');
    return t;
}

// Splits at the line ends, which are not kept. Blanks inside the lines stay, so column positions
// are compared as well.
std::vector<std::string> split_lines(const std::string &text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    return lines;
}

// A small MSH 2.2 ASCII reader, independent of the writer: the nodes, the
// elements (type and node list) and the data blocks by view name.
struct MshFile {
    std::string version;
    std::map<int, std::vector<double>> nodes;
    struct Element {
        int type;
        std::vector<int> tags, nodes;
    };
    std::map<int, Element> elements;
    struct Data {
        int step = 0, components = 0;
        std::map<int, std::vector<double>> values; // by node or element
    };
    // The keys are the view names without their quotes, such as (3)_NPS. Nodal and element-node
    // views are kept apart, as one name may occur in both.
    std::map<std::string, Data> node_data, element_node_data;
    bool ok = true;
};

// Reads word by word, each section keyword choosing how the following words are taken. Layout
// faults such as a wrong column are not seen here, which is why other tests compare the lines
// themselves.
MshFile parse_msh(const std::string &text) {
    MshFile m;
    std::istringstream in(text);
    std::string word;
    // Serves both kinds of data blocks, which differ only in the point count that stands before
    // the values of an element.
    auto read_data = [&](std::map<std::string, MshFile::Data> &into, bool per_element) {
        int nstring = 0, nreal = 0, nint = 0;
        in >> nstring;
        std::string name;
        // Reading stops at a blank, so a view name must not contain one. With several strings the
        // last is kept.
        for (int i = 0; i < nstring; ++i) in >> name;
        // Takes off the two quotes. A shorter word is left as it is.
        if (name.size() >= 2) name = name.substr(1, name.size() - 2);
        in >> nreal;
        double time = 0;
        for (int i = 0; i < nreal; ++i) in >> time;
        in >> nint;
        std::vector<int> ints(static_cast<std::size_t>(nint));
        for (int &v : ints) in >> v;
        MshFile::Data d;
        // The step is taken from the real tag, the time value, and not from the first integer tag,
        // which the writer sets to 0.
        d.step = static_cast<int>(time);
        // The integer tags are the time step, the number of components and the number of entries.
        // With fewer than three of them the checked access throws.
        d.components = ints.at(1);
        for (int i = 0; i < ints.at(2); ++i) {
            // A nodal entry has one point and no count in the file, so n stays 1 unless the block
            // is one by element.
            int id = 0, n = 1;
            in >> id;
            if (per_element) in >> n;
            std::vector<double> v(static_cast<std::size_t>(n * d.components));
            for (double &x : v) in >> x;
            d.values[id] = v;
        }
        into.emplace(name, d); // a repeated view name keeps its first block
    };
    while (in >> word) {
        if (word == "$MeshFormat") {
            int binary = 0, size = 0;
            in >> m.version >> binary >> size;
            // Only the ASCII form with 8-byte reals is accepted. The result is joined with the
            // earlier state so that a previous failure is kept.
            m.ok = m.ok && binary == 0 && size == 8;
        } else if (word == "$Nodes") {
            int n = 0;
            in >> n;
            for (int i = 0; i < n; ++i) {
                int id = 0;
                std::vector<double> xyz(3);
                in >> id >> xyz[0] >> xyz[1] >> xyz[2];
                m.nodes[id] = xyz;
            }
        } else if (word == "$Elements") {
            int n = 0;
            in >> n;
            for (int i = 0; i < n; ++i) {
                int id = 0, type = 0, ntags = 0;
                in >> id >> type >> ntags;
                MshFile::Element e{type, {}, {}};
                for (int t = 0; t < ntags; ++t) {
                    int tag = 0;
                    in >> tag;
                    e.tags.push_back(tag);
                }
                // Gives the number of nodes to read for each element type of the format. A type
                // not in the table makes the checked access throw, since without the count the
                // next element could not be found.
                static const std::map<int, int> count = {{1, 2}, {2, 3}, {3, 4}, {4, 4},   {5, 8},   {6, 6},  {8, 3},
                                                         {9, 6}, {10, 9}, {11, 10}, {12, 27}, {13, 18}, {16, 8}, {17, 20},
                                                         {18, 15}};
                for (int k = 0; k < count.at(type); ++k) {
                    int node = 0;
                    in >> node;
                    e.nodes.push_back(node);
                }
                m.elements[id] = e;
            }
        } else if (word == "$NodeData") {
            read_data(m.node_data, false);
        } else if (word == "$ElementNodeData") {
            read_data(m.element_node_data, true);
        } else if (word[0] == '$') {
            // This also passes over the keyword of an unknown section. Its contents are then met
            // as stray words and clear ok in the branch below.
            continue; // end markers
        } else {
            m.ok = false;
        }
        // A failed extraction, for instance text where a number is due, marks the result as bad.
        // It also ends the loop, as the stream stays in its failed state.
        if (in.fail()) m.ok = false;
    }
    return m;
}

class Gmsh : public testing::OutputSandbox {
  protected:
    void SetUp() override {
        OutputSandbox::SetUp();
        // These globals outlive a test. Without the reset, a mesh written by an earlier test would
        // make the writer leave it out, and an old step would change the view names.
        gmsh_mesh_written = false;
        postpro.step = 0;
        postpro.ipgmsh = 0;
    }
    // A 2D model: nodes 1..6; element 1 MBT3 (1 2 3) group 1, element 2 MBQ4
    // (2 4 5 3) group 1, element 3 FDQ6 (not exported) group 2, element 4
    // PB2 (5 6) group 3.
    void small_model() {
        codl.ndim = 2;
        codl.nnt = 6;
        elem.nelt = 4;
        elem.ngrpe = 3;
        model::vcorg.allocate(12);
        // The sixth node has coordinates 1e-120 and -3.25, so the mesh text has to cope with an
        // exponent of three digits and a negative value.
        const double xy[12] = {0, 0, 1, 0, 0, 1, 1, 1, 0.5, 2, 1e-120, -3.25};
        for (int i = 1; i <= 12; ++i) model::vcorg(i) = xy[i - 1];
        const std::vector<std::vector<int32_t>> conn = {{1, 2, 3}, {2, 4, 5, 3}, {1, 2, 4, 3, 5, 6}, {5, 6}};
        const std::vector<std::string> types = {"MBT3", "MBQ4", "FDQ6", "PB2"};
        const int32_t groups[4] = {1, 1, 2, 3};
        set_elements(conn, types, groups);
        model::kprop.allocate(3 * elem.ncg);
        model::kprop.fill(0);
        // Sets the activity mark, the last but one property, for all three groups. Group 2 is thus
        // left out of the mesh because of its element type and not because it is inactive.
        for (int32_t g = 1; g <= 3; ++g) model::kprop((g - 1) * elem.ncg + elem.ncg - 1) = 1;
    }
    // Builds the packed connectivity. The nodes of all elements stand one after the other in knte,
    // and kpnte(e) gives the first place of element e. Lists of 3, 4, 6 and 2 nodes give the
    // starts 1, 4, 8 and 14.
    void set_elements(const std::vector<std::vector<int32_t>> &conn, const std::vector<std::string> &types,
                      const int32_t *groups) {
        const auto n = static_cast<int32_t>(conn.size());
        model::kpnte.allocate(n + 1);
        model::ktype.allocate(n);
        model::kpgre.allocate(n);
        int32_t total = 0;
        for (const auto &c : conn) total += static_cast<int32_t>(c.size());
        model::knte.allocate(total);
        int32_t p = 1;
        for (int32_t e = 1; e <= n; ++e) {
            model::kpnte(e) = p;
            for (int32_t node : conn[static_cast<std::size_t>(e - 1)]) model::knte(p++) = node;
            model::ktype(e) = pad(types[static_cast<std::size_t>(e - 1)], 8);
            model::kpgre(e) = groups[e - 1];
        }
        // The closing entry is one past the last node, 16 in the example, so that the length of
        // the last element can be taken as a difference too.
        model::kpnte(n + 1) = p;
    }
    std::string msh() { return read_file("s_m.msh"); }
};

TEST_F(Gmsh, ComponentNames) {
    struct Case {
        std::string title;
        int32_t j;
        std::string name;
    };
    // The 2D tensor has its shear third and zz fourth, while in 3D the shear is fourth. Layers
    // have 12 components each, so number 13 is the first of layer 2. Fibres have 3 each, so number
    // 7 is the first of fibre 3.
    for (const Case &c : {Case{"3D Stress tensor", 4, "sxy"}, Case{"2D Stress tensor", 3, "sxy"},
                          Case{"2D Stress tensor", 4, "szz"}, Case{"Shell Stress tensor", 24, "mzxs"},
                          Case{"3D Shell Layer results", 12, "szxl_1"}, Case{"3D Shell Layer results", 13, "sxxu_2"},
                          Case{"3D Shell Layer results", 14, "syyu_2"}, Case{"3D Beam Fibers results", 7, "sxx_3"},
                          Case{"Water content", 1, "T"}, Case{pad("2D Displacements", 50), 2, "v"},
                          Case{"2D Reactions with moments", 3, "rmz"}, Case{"3D Pressure gradients", 3, "pz"}}) {
        SCOPED_TRACE(c.title + " " + std::to_string(c.j));
        EXPECT_EQ(nommer_comp_cham(c.title, c.j), pad(c.name, 20));
    }
}

TEST_F(Gmsh, ComponentNameFailuresAreReportedWithAnEndCode) {
    struct Case {
        std::string title;
        int32_t j;
        std::string message;
    };
    // The first two cases ask for a component past the end of a known title, the others for a
    // title that is not known. The lower-case one shows that titles are compared with regard to
    // case.
    for (const Case &c :
         {Case{"3D Reactions with moments", 4, "composante non prevue pour 3D Reactions with moments"},
          Case{"Shell Stress tensor", 25, "composante non prevue pour Shell Stress tensor"},
          Case{"2d stress tensor", 1, "Erreur fatale (NOMMER_COMP_CHAM) :champ \"2d stress tensor\" non prevu"},
          Case{"Multiphase model variables", 1, "champ \"Multiphase model variables\" non prevu"}}) {
        SCOPED_TRACE(c.title);
        // The screen text grows over the cases, so the search starts at the mark. Otherwise the
        // message of an earlier case could satisfy a later one.
        const std::size_t mark = screen().size();
        EXPECT_EQ(exit_status_of([&] { nommer_comp_cham(c.title, c.j); }), 1);
        EXPECT_NE(screen().find(c.message, mark), std::string::npos);
        EXPECT_NE(listing().find(c.message), std::string::npos);
        EXPECT_NE(screen().find("STOP in NOMMER_COMP_CHAM", mark), std::string::npos);
        EXPECT_NE(status_file().find("9999"), std::string::npos);
    }
}

TEST_F(Gmsh, RealsKeepTheirExponentLetter) {
    // The field has 16 characters whatever the value. An exponent of three digits takes its extra
    // place from the leading blanks and keeps the letter E, which Fortran's plain E format drops
    // for such values.
    EXPECT_EQ(gmsh_real(1.5), "     0.15000E+01");
    EXPECT_EQ(gmsh_real(-2.0e-3), "    -0.20000E-02");
    EXPECT_EQ(gmsh_real(0.0), "     0.00000E+00");
    EXPECT_EQ(gmsh_real(1.0e-120), "    0.10000E-119");
    EXPECT_EQ(gmsh_real(-1.0e150), "   -0.10000E+151");
    // A free-format line starts with one blank, and the integers are set to the right in 12
    // columns.
    EXPECT_EQ(gmsh_free_line({"2.2", 0, 8}), " 2.2           0           8");
}

TEST_F(Gmsh, MeshSections) {
    small_model();
    gmsh_write_model_mesh();
    // Element 3 has a type that is not exported. The count is therefore 3, but the others keep
    // their numbers 1, 2 and 4, so results can still be matched. In 2D the third coordinate is
    // written as zero, and the two tags of an element both hold its group.
    const std::vector<std::string> expected = {
        "$MeshFormat",
        " 2.2           0           8",
        "$EndMeshFormat",
        "$Nodes",
        "            6",
        "          1        0.00000E+00        0.00000E+00        0.00000E+00",
        "          2        0.10000E+01        0.00000E+00        0.00000E+00",
        "          3        0.00000E+00        0.10000E+01        0.00000E+00",
        "          4        0.10000E+01        0.10000E+01        0.00000E+00",
        "          5        0.50000E+00        0.20000E+01        0.00000E+00",
        "          6       0.10000E-119       -0.32500E+01        0.00000E+00",
        "$EndNodes",
        "$Elements",
        "            3",
        "            1           2           2           1           1           1           2           3",
        "            2           3           2           1           1           2           4           5           3",
        "            4           1           2           3           3           5           6",
        "$EndElements",
    };
    EXPECT_EQ(split_lines(msh()), expected);
    EXPECT_TRUE(gmsh_mesh_written);
}

TEST_F(Gmsh, NodePlacementOfQuadraticSolids) {
    struct Case {
        std::string type;
        int32_t gmsh_type;
        std::vector<int32_t> written; // the program's nodes 1..n in the order written
    };
    const std::vector<Case> cases = {
        {"MTT10", 11, {1, 2, 3, 4, 5, 6, 7, 8, 10, 9}},
        {"MTH20", 17, {1, 2, 3, 4, 5, 6, 7, 8, 9, 12, 13, 10, 14, 11, 15, 16, 17, 20, 18, 19}},
        {"MTP15", 18, {1, 2, 3, 4, 5, 6, 7, 9, 10, 8, 11, 12, 13, 15, 14}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.type);
        // The start value 7 is none of the results, so the later check for 0 shows that the call
        // sets skip itself.
        int32_t gtype = 0, skip = 7;
        FArray<int32_t> placement(100);
        type_elem_gmsh(pad(c.type, 10), gtype, placement, skip);
        EXPECT_EQ(skip, 0);
        EXPECT_EQ(gtype, c.gmsh_type);
        // Position P(m) receives node m.
        std::vector<int32_t> list(c.written.size());
        // The placement maps a program node to its position in the file, so it is inverted here to
        // get the written order. For MTH20 node 10 goes to position 12, and therefore the twelfth
        // entry of the list is 10.
        for (std::size_t m = 1; m <= list.size(); ++m)
            list[static_cast<std::size_t>(placement(static_cast<int64_t>(m)) - 1)] = static_cast<int32_t>(m);
        EXPECT_EQ(list, c.written);
    }
    // These types are left out knowingly, with skip 1. The type number must stay as the caller had
    // it, shown by the 99.
    for (const std::string type : {"FDQ6", "EJH16", "RL2", "SP1T", "FS3"}) {
        int32_t gtype = 99, skip = 0;
        FArray<int32_t> placement(100);
        type_elem_gmsh(pad(type, 10), gtype, placement, skip);
        EXPECT_EQ(skip, 1) << type;
        EXPECT_EQ(gtype, 99) << type;
    }
}

// A type the file cannot hold is left out (skip 2), never a stop after the
// analysis; the beams of three nodes and the plane triangles of degree 3
// and 4 have their types.
TEST_F(Gmsh, AnUnknownElementTypeIsLeftOut) {
    int32_t gtype = 0, skip = 0;
    FArray<int32_t> placement(100);
    type_elem_gmsh(pad("MBIQ6", 10), gtype, placement, skip);
    // The value 2 tells an unknown type from one left out on purpose, which gets 1.
    EXPECT_EQ(skip, 2);
    EXPECT_EQ(gtype, 0);
    codl.ndim = 2;
    for (const auto &[type, expected] : std::vector<std::pair<std::string, int32_t>>{
             {"PB3", 8}, {"PT3", 8}, {"PB2", 1}, {"MBT10", 21}, {"MBT15", 23}, {"AXT15", 23}}) {
        // The skip value still holds 2 from the unknown type before, or the result of the previous
        // pass, so the call has to set it back to 0.
        type_elem_gmsh(pad(type, 10), gtype, placement, skip);
        EXPECT_EQ(skip, 0) << type;
        EXPECT_EQ(gtype, expected) << type;
    }
    codl.ndim = 3;
    type_elem_gmsh(pad("MTT10", 10), gtype, placement, skip);
    EXPECT_EQ(gtype, 11);
}

// Both names have 15 characters. They must appear in full, joined by an underscore, in the name
// returned and in that of the file on disk.
TEST_F(Gmsh, FileNameIsNotCut) {
    etumo.set_study("averylongstudy1");
    etumo.set_model("averylongmodel1");
    EXPECT_EQ(gmsh_file_name(), "averylongstudy1_averylongmodel1.msh");
    small_model();
    gmsh_write_model_mesh();
    EXPECT_TRUE(exists("averylongstudy1_averylongmodel1.msh"));
}

TEST_F(Gmsh, AFieldWithoutAMeshOfThisRunReplacesAnOlderFile) {
    small_model();
    write_file("s_m.msh", "$Comment\nan earlier run\n$EndComment\n");
    postpro.step = 3;
    FArray<float> v(6);
    for (int32_t i = 1; i <= 6; ++i) v(i) = static_cast<float>(i);
    // No mesh has been written in this run, so the field call must first write one, and this
    // replaces the older file instead of adding to it. The title is shortened to NPS in the view
    // name.
    gerer_ecrire_cham_noeu_tout(v.view(), 6, pad("NormPlasticStrain", 50), "GMSH");
    const std::string text = msh();
    EXPECT_EQ(text.find("earlier run"), std::string::npos);
    EXPECT_EQ(text.substr(0, 12), "$MeshFormat\n");
    const MshFile m = parse_msh(text);
    ASSERT_TRUE(m.ok);
    ASSERT_EQ(m.node_data.count("(3)_NPS"), 1u);
    const auto &d = m.node_data.at("(3)_NPS");
    EXPECT_EQ(d.step, 3);
    EXPECT_EQ(d.values.size(), 6u);
    EXPECT_EQ(d.values.at(6)[0], 6.0);
    // A second field of the same run is appended.
    postpro.step = 4;
    gerer_ecrire_cham_noeu_tout(v.view(), 6, pad("NormPlasticStrain", 50), "GMSH");
    const MshFile again = parse_msh(msh());
    // The mesh is now marked as written, so the view of step 4 is added. If the file had been
    // started anew, the view of step 3 would be gone.
    EXPECT_EQ(again.node_data.size(), 2u);
    EXPECT_EQ(again.nodes.size(), 6u);
}

TEST_F(Gmsh, NodalBankMergesGroupsAndAddsTheDeformedShape) {
    small_model();
    gmsh_write_model_mesh();
    GmshNodalBank bank;
    FArray<int32_t> nodes1(3), nodes2(3);
    FArray<float> v1(6), v2(6);
    const int32_t n1[3] = {1, 2, 3}, n2[3] = {2, 4, 5};
    for (int32_t i = 1; i <= 3; ++i) {
        nodes1(i) = n1[i - 1];
        nodes2(i) = n2[i - 1];
        // Node 2 belongs to both groups with different values, 20 from the first and 200 from the
        // second, so the result tells which of them was kept.
        v1(2 * i - 1) = static_cast<float>(10 * n1[i - 1]);
        v1(2 * i) = static_cast<float>(-n1[i - 1]);
        v2(2 * i - 1) = static_cast<float>(100 * n2[i - 1]);
        v2(2 * i) = 0.5f;
    }
    renseigner_cham_noeu_groupe(v1.view(), 6, 3, nodes1.view(), "2D Displacements", bank);
    renseigner_cham_noeu_groupe(v2.view(), 6, 3, nodes2.view(), "2D Displacements", bank);
    // Both calls use the same title, so they fill one field. Its node list takes node 2 once,
    // which gives five nodes and not six.
    ASSERT_EQ(bank.fields.size(), 1u);
    EXPECT_EQ(bank.fields[0].nodes, (std::vector<int32_t>{1, 2, 3, 4, 5}));
    postpro.step = 5;
    gerer_ecrire_cham_noeu_gmsh(bank);
    const MshFile m = parse_msh(msh());
    ASSERT_TRUE(m.ok);
    // The three views are u, v and the deformed shape, a vector view that is added for
    // displacements.
    EXPECT_EQ(m.node_data.size(), 3u);
    const auto &u = m.node_data.at("(5)_u");
    EXPECT_EQ(u.components, 1);
    EXPECT_EQ(u.values.size(), 5u);
    EXPECT_EQ(u.values.at(2)[0], 20.0); // the first group's value of the shared node
    EXPECT_EQ(u.values.at(4)[0], 400.0);
    const auto &def = m.node_data.at("(5)_deformee");
    EXPECT_EQ(def.components, 3);
    // A vector view needs three components, so in 2D the third is filled with zero.
    EXPECT_EQ(def.values.at(3), (std::vector<double>{30.0, -3.0, 0.0}));

    // Block text: the nine header lines.
    const std::vector<std::string> lines = split_lines(msh());
    auto at = std::find(lines.begin(), lines.end(), "$NodeData");
    ASSERT_NE(at, lines.end());
    // The ten lines are the nine of the header and the first value. The iterator checked above
    // leaves that many, since the block has five value lines and an end marker as well.
    const std::vector<std::string> header(at, at + 10);
    // After the name come the real tag with the step, 5, and three integer tags: 0, one component
    // and five nodes. The step thus stands in the name and in the real tag.
    EXPECT_EQ(header, (std::vector<std::string>{"$NodeData", "            1", " \"(5)_u\"", "            1",
                                                "            5", "            3", "            0", "            1",
                                                "            5", "          1        0.10000E+02"}));
    // An empty group is refused with a stop, and the bank is not used afterwards.
    EXPECT_EQ(exit_status_of([&] { renseigner_cham_noeu_groupe(v1.view(), 0, 0, nodes1.view(), "Temperature", bank); }),
              1);
    EXPECT_NE(screen().find("assert echec : RENSEIGNER_CHAM_NOEU_GROUPE :"), std::string::npos);
}

TEST_F(Gmsh, ElementNodeValuesFollowTheNodeOrderOfTheElement) {
    codl.ndim = 3;
    codl.nnt = 20;
    elem.nelt = 1;
    elem.ngrpe = 1;
    model::vcorg.allocate(60);
    model::vcorg.fill(0.0);
    std::vector<int32_t> nodes(20);
    for (int32_t i = 0; i < 20; ++i) nodes[static_cast<std::size_t>(i)] = i + 1;
    const int32_t groups[1] = {1};
    // A solid of 20 nodes is used because its edge nodes are ordered differently in the file, so
    // values left in the program's order would show.
    set_elements({nodes}, {"MTH20"}, groups);
    gmsh_write_model_mesh();

    GmshElnoBank bank;
    FArray<float> v(40); // 20 points of 2 components
    // Point p carries p and -p, so each value read back tells both its point and its component.
    for (int32_t p = 1; p <= 20; ++p) {
        v(2 * p - 1) = static_cast<float>(p);
        v(2 * p) = static_cast<float>(-p);
    }
    FArray<int32_t> numbers(1), counts(1);
    numbers(1) = 1;
    counts(1) = 20;
    FArray<std::string> types(1);
    types(1) = pad("MTH20", 8);
    // Both are variables because the call may change them, as the layout test below shows for
    // beams and shells.
    int32_t p = 20, c = 2;
    renseigner_cham_elno_groupe(v.view(), 40, 1, numbers.view(), types.view(), p, counts.view(), c,
                                "2D Hydraulic Head gradients", bank);
    postpro.step = 12;
    gerer_ecrire_cham_elno_gmsh(bank);
    const MshFile m = parse_msh(msh());
    ASSERT_TRUE(m.ok);
    const auto &hx = m.element_node_data.at("(12)_hx");
    EXPECT_EQ(hx.step, 12);
    const std::vector<double> &line = hx.values.at(1);
    ASSERT_EQ(line.size(), 20u);
    EXPECT_EQ(line[11], 10.0); // program point 10 is the twelfth value
    // Points 10 and 12 do not simply change places in general, but follow the node placement:
    // position 10 takes point 12, position 12 takes point 10 and position 11 takes point 13.
    EXPECT_EQ(line[9], 12.0);
    EXPECT_EQ(m.element_node_data.at("(12)_hy").values.at(1)[11], -10.0);
    // The element line: two integers, then the values.
    const std::string text = msh();
    EXPECT_NE(text.find("\n          1         20        0.10000E+01"), std::string::npos);
}

TEST_F(Gmsh, BeamFibreAndLayerLayouts) {
    struct Case {
        std::string title, type;
        int32_t p, c; // in
        int32_t p_out, c_out, points;
        std::vector<float> expected; // first element's stored values
    };
    // A beam's input counts as one point with many values and is split among its nodes. PB2 uses 6
    // of its 9 values, 3 at each of 2 nodes, while PB3 uses all 9. For fibres the values 4 to 6
    // and 7 to 9 change places, so that each end has its fibres together.
    const std::vector<Case> cases = {
        {"2D Beam Force results", "PB2", 1, 9, 2, 3, 2, {1, 2, 3, 4, 5, 6}},
        {"2D Beam Force results", "PB3", 1, 9, 3, 3, 3, {1, 2, 3, 4, 5, 6, 7, 8, 9}},
        {"3D Beam Force results", "PT3", 1, 18, 3, 6, 3, {1, 2, 3, 4, 5, 6}},
        {"3D Truss Force results", "BB3", 1, 4, 3, 1, 3, {1, 2, 3}},
        {"3D Beam Fibers results", "PT2", 1, 12, 2, 6, 2, {1, 2, 3, 7, 8, 9, 4, 5, 6, 10, 11, 12}},
        {"3D Shell Layer results", "COQ4", 4, 96, 4, 24, 4, {}},
        {"Shell Stress tensor", "COQ4", 4, 96, 4, 24, 4, {}},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.title);
        GmshElnoBank bank;
        // Layer and shell inputs hold P x C values per element only once C
        // is read anew (P x 24 and P x 12K).
        const bool shell = k.title == "3D Shell Layer results" || k.title == "Shell Stress tensor";
        // The shell cases hold 4 x 24 = 96 values per element, though C comes in as 96, so P x C
        // would give 384. The other cases hold P x C as given.
        const int32_t per = shell ? k.p * k.c_out : k.p * k.c;
        FArray<float> v(2 * per);
        for (int32_t i = 1; i <= 2 * per; ++i) v(i) = static_cast<float>(i);
        FArray<int32_t> numbers(2), counts(2);
        numbers(1) = 1;
        numbers(2) = 2;
        counts(1) = counts(2) = k.p;
        FArray<std::string> types(2);
        types(1) = types(2) = pad(k.type, 8);
        // Copies are passed because the call overwrites both, and the table of cases is constant.
        int32_t p = k.p, c = k.c;
        renseigner_cham_elno_groupe(v.view(), 2 * per, 2, numbers.view(), types.view(), p, counts.view(), c, k.title,
                                    bank);
        EXPECT_EQ(p, k.p_out);
        EXPECT_EQ(c, k.c_out);
        ASSERT_EQ(bank.fields.size(), 1u);
        const GmshElnoField &f = bank.fields[0];
        EXPECT_EQ(f.points, (std::vector<int32_t>{k.points, k.points}));
        // The stored size follows the new layout and not the input: two PB2 elements give 2 x 2 x
        // 3 = 12 values out of 18.
        ASSERT_EQ(f.values.size(), static_cast<std::size_t>(2 * k.points * k.c_out));
        if (!k.expected.empty()) {
            const std::vector<float> first(f.values.begin(), f.values.begin() + static_cast<std::ptrdiff_t>(k.expected.size()));
            EXPECT_EQ(first, k.expected);
        }
        // The second element's values start from its own share.
        const std::size_t second = static_cast<std::size_t>(k.points * k.c_out);
        // The input is numbered 1, 2, 3 and so on, so the second shell element must start with 97.
        // This would fail if the share were taken from the C passed in.
        if (shell) {
            EXPECT_EQ(f.values[second], static_cast<float>(per + 1));
        }
    }
    GmshElnoBank bank;
    FArray<float> v(10);
    FArray<int32_t> numbers(1), counts(1);
    numbers(1) = 1;
    counts(1) = 1;
    FArray<std::string> types(1);
    types(1) = pad("MBT3", 8);
    int32_t p = 1, c = 9;
    // An element that is no beam among beam forces holds no value there.
    renseigner_cham_elno_groupe(v.view(), 9, 1, numbers.view(), types.view(), p, counts.view(), c,
                                "2D Beam Force results", bank);
    ASSERT_EQ(bank.fields.size(), 1u);
    // The element stays in the field with a point count of 0, so the counts still match the
    // element list.
    EXPECT_EQ(bank.fields[0].points, std::vector<int32_t>{0});
}

TEST_F(Gmsh, ResultFieldsOfAModelReadBackByAnIndependentParser) {
    small_model();
    model::kprop(2 * elem.ncg - 1) = 0; // the interface group is inactive
    postpro.ipgmsh = 1;
    gmsh_write_model_mesh();
    // Nodal results: 2 degrees of freedom per node except the beam's 3.
    model::kdlnc.allocate(7);
    // The entries are the places before the first unknown of each node, so node n owns the
    // unknowns kdlnc(n) + 1 to kdlnc(n + 1). Nodes 1 to 4 have two, and nodes 5 and 6 on the beam
    // have three.
    const int32_t ptr[7] = {0, 2, 4, 6, 8, 11, 14};
    for (int32_t i = 1; i <= 7; ++i) model::kdlnc(i) = ptr[i - 1];
    codl.ndlt = 14;
    FArray<double> dof(14);
    for (int32_t i = 1; i <= 14; ++i) dof(i) = 0.5 * i;
    postpro.step = 1;
    gerer_ecrire_cham_noeu_grp(model::knte.view(), model::kpnte.view(), elem.ncg, model::kprop.view(),
                               model::ktype.view(), 3, model::kpgre.view(), model::kdlnc.view(), dof.view(), 6, 4, 2,
                               "LINE", 0, 1, "GMSH");
    // Element results: 12 values per element (3 points of 4 for MBT3).
    cont.nsig = 16;
    FArray<double> sig(4 * 16);
    // Element e starts at 16 (e - 1) + 1. Unused words at the end of its share also hold numbers,
    // so reading too far would give a wrong value and not a zero.
    for (int32_t i = 1; i <= 64; ++i) sig(i) = i;
    gerer_ecrire_cham_elno_grp(elem.ncg, model::kprop.view(), model::ktype.view(), 3, model::kpgre.view(), sig.view(),
                               16, 4, 1, 2, "LINE", "GMSH");
    const MshFile m = parse_msh(msh());
    ASSERT_TRUE(m.ok);
    EXPECT_EQ(m.version, "2.2");
    EXPECT_EQ(m.nodes.size(), 6u);
    std::map<int, int> types;
    for (const auto &[id, e] : m.elements) ++types[e.type];
    // One line, one triangle and one quadrangle remain, as the interface element is not written.
    EXPECT_EQ(types, (std::map<int, int>{{1, 1}, {2, 1}, {3, 1}}));
    EXPECT_EQ(m.elements.at(2).nodes, (std::vector<int>{2, 4, 5, 3}));
    EXPECT_EQ(m.elements.at(4).tags, (std::vector<int>{3, 3}));
    // Group 1: "2D Displacements" u, v and the deformed shape; group 3 (beam):
    // its own field with rotations.
    const auto &u = m.node_data.at("(1)_u");
    // Group 1 has the nodes 1 to 5. Node 6 belongs only to the beam, whose field is collected
    // apart because it also has a rotation.
    EXPECT_EQ(u.values.size(), 5u);
    // Node 4 starts after place 6, so its first displacement is unknown 7.
    EXPECT_EQ(u.values.at(4)[0], dof(7));
    // Node 6 starts after place 11, and the rotation is its third unknown, number 14.
    EXPECT_EQ(m.node_data.at("(1)_rz").values.at(6)[0], dof(14));
    // Stresses: MBT3 element 1, 3 points; sxy is component 3 of each point.
    const auto &sxy = m.element_node_data.at("(1)_sxy");
    EXPECT_EQ(sxy.values.at(1), (std::vector<double>{3.0, 7.0, 11.0}));
    // Element 2 starts at 17, so the third component of its four points is 19, 23, 27 and 31.
    EXPECT_EQ(sxy.values.at(2), (std::vector<double>{19.0, 23.0, 27.0, 31.0}));
    // The beam: end forces n, vy, mz at 2 points.
    EXPECT_EQ(m.element_node_data.at("(1)_mz").values.at(4), (std::vector<double>{51.0, 54.0}));
}

TEST_F(Gmsh, BanksAreSizedFromWhatTheyHoldNotFromTheMesh) {
    // 10^5 elements of which only one group of 10 asks for output: the
    // collection must not reserve room per element of the mesh.
    constexpr int32_t kElements = 100000;
    codl.ndim = 2;
    codl.nnt = kElements + 2;
    elem.nelt = kElements;
    elem.ngrpe = 2;
    model::knte.allocate(2 * kElements);
    model::kpnte.allocate(kElements + 1);
    model::ktype.allocate(kElements);
    model::kpgre.allocate(kElements);
    for (int32_t e = 1; e <= kElements; ++e) {
        model::kpnte(e) = 2 * e - 1;
        model::knte(2 * e - 1) = e;
        model::knte(2 * e) = e + 1;
        model::ktype(e) = pad("BB2", 8);
        // Elements 1 to 10 form the group that is written. The other 99990 belong to a group whose
        // activity mark stays 0.
        model::kpgre(e) = e <= 10 ? 1 : 2;
    }
    model::kpnte(kElements + 1) = 2 * kElements + 1;
    model::kprop.allocate(2 * elem.ncg);
    model::kprop.fill(0);
    model::kprop(elem.ncg - 1) = 1; // only group 1 is active
    cont.nsig = 1;
    FArray<double> sig(kElements);
    sig.fill(2.0);
    gmsh_mesh_written = true; // the mesh is not the point here
    // The figure is the highest resident size of the process so far. The difference therefore
    // shows how far the call raised that peak, and an earlier high peak can hide part of the
    // growth.
    rusage before{};
    getrusage(RUSAGE_SELF, &before);
    gerer_ecrire_cham_elno_grp(elem.ncg, model::kprop.view(), model::ktype.view(), 2, model::kpgre.view(), sig.view(),
                               1, kElements, 1, 2, "LINE", "GMSH");
    rusage after{};
    getrusage(RUSAGE_SELF, &after);
    // The limit is 64 MB, as Linux gives this figure in kilobytes.
    EXPECT_LT(after.ru_maxrss - before.ru_maxrss, 64 * 1024); // kilobytes
    const MshFile m = parse_msh(msh());
    ASSERT_TRUE(m.ok);
    // The step is 0 after the set-up, hence the view (0)_n, and it must hold the ten elements of
    // the active group.
    EXPECT_EQ(m.element_node_data.at("(0)_n").values.size(), 10u);
}

class Expo : public Gmsh {
  protected:
    // Puts the text on unit 20 as the input of the run. The file is written first because it is
    // opened with the status Old, which expects it to exist. A failed assertion here leaves only
    // this helper and not the test that called it.
    void data(const std::string &text) {
        write_file("s_m.data", text);
        IoOpenSpec spec;
        spec.name = "s_m.data";
        spec.status = IoStatus::Old;
        ASSERT_EQ(io_open(20, spec), IO_OK);
        esexe.data_unit = 20;
        cjdd.unit = 20;
    }
};

TEST_F(Expo, SwitchesTheGmshOutput) {
    // The blank line is passed over and only the first number counts. The 0 and the word after it
    // have no effect.
    data("\n  1  0 ignored\nELEM\n");
    postpro.ipgmsh = 0;
    blexpo();
    EXPECT_EQ(postpro.ipgmsh, 1);
    std::string next;
    // The block must take no more than its own line, so that the next read gives the keyword of
    // the following block.
    ASSERT_EQ(io_read_line(20, next), IO_OK);
    EXPECT_EQ(next, "ELEM");
}

TEST_F(Expo, RefusesAnythingButZeroOrOne) {
    struct Case {
        std::string data, screen_text, status;
    };
    // Numbers other than 0 and 1 fail the check on the value and end with 9999. A word or an empty
    // file already fails at the reading and ends with 1000.
    for (const Case &c : {Case{"2\n", "assert echec : BLEXPO : IPGMSH doit valoir 1 ou 0", "9999"},
                          Case{"-1\n", "assert echec : BLEXPO : IPGMSH doit valoir 1 ou 0", "9999"},
                          Case{"oui\n", "IEXPO", "1000"}, Case{"", "IEXPO", "1000"}}) {
        SCOPED_TRACE(c.data);
        // The unit is still open from the case before, so it is closed before the file is written
        // and opened again.
        if (io_is_open(20)) io_close(20);
        data(c.data);
        const std::size_t mark = screen().size();
        EXPECT_EQ(exit_status_of([] { blexpo(); }), 1);
        EXPECT_NE(screen().find(c.screen_text, mark), std::string::npos);
        EXPECT_NE(status_file().find(c.status), std::string::npos);
    }
}

} // namespace
} // namespace voran
