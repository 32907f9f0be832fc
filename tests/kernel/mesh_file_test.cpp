#include "kernel/mesh_file.hpp"

#include "kernel/clock.hpp"
#include "kernel/config.hpp"
#include "kernel/fortio/units.hpp"
#include "kernel/run_files.hpp"
#include "kernel/stop.hpp"
#include "kernel/unit_table.hpp"
#include "kernel/vocabulary.hpp"
#include "records/kernel.hpp"
#include "records/model.hpp"
#include "records/model_arrays.hpp"
#include "tests/support/sandbox.hpp"

#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

namespace voran {
namespace {

using Bytes = std::vector<unsigned char>;

using testing::exit_status_of;

// A sequential binary record on disk: its length, big-endian, on both sides.
Bytes framed(std::initializer_list<unsigned char> data) {
    const auto n = static_cast<uint32_t>(data.size());
    const Bytes length = {static_cast<unsigned char>(n >> 24), static_cast<unsigned char>(n >> 16),
                          static_cast<unsigned char>(n >> 8), static_cast<unsigned char>(n)};
    Bytes out;
    for (unsigned char b : length) out.push_back(b);
    for (unsigned char b : data) out.push_back(b);
    for (unsigned char b : length) out.push_back(b);
    return out;
}

// Records 2 to 10 of the mesh of three nodes (0.5, 0), (1, 0), (0, -2) and
// one MBT3 element on nodes 1, 2, 3 in group 1.
Bytes three_node_records() {
    const std::vector<Bytes> records = {
        framed({'C', 'O', 'O', 'R'}),
        framed({0, 0, 0, 3, 0, 0, 0, 2}),
        framed({0x3F, 0xE0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,      // 0.5, 0
                0x3F, 0xF0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,      // 1, 0
                0, 0, 0, 0, 0, 0, 0, 0, 0xC0, 0x00, 0, 0, 0, 0, 0, 0}), // 0, -2
        framed({'E', 'L', 'E', 'M'}),
        framed({0, 0, 0, 1, 0, 0, 0, 1}),
        framed({0, 0, 0, 1, 0, 0, 0, 4}),
        framed({0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 3}),
        framed({'M', 'B', 'T', '3', ' ', ' ', ' ', ' '}),
        framed({0, 0, 0, 1}),
    };
    Bytes out;
    for (const Bytes &r : records) out.insert(out.end(), r.begin(), r.end());
    return out;
}

// True when text has the shape of the pattern: 'd' a digit, 'b' a digit or a
// blank, any other character itself.
bool fits(const std::string &pattern, const std::string &text) {
    if (pattern.size() != text.size()) return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const bool digit = text[i] >= '0' && text[i] <= '9';
        const bool ok = pattern[i] == 'd' ? digit : pattern[i] == 'b' ? digit || text[i] == ' ' : text[i] == pattern[i];
        if (!ok) return false;
    }
    return true;
}

class MeshFile : public testing::Sandbox {
  protected:
    void SetUp() override {
        Sandbox::SetUp();
        defaut();
        ininom();
        lifit2("EN");
        nompr.text = "VORAN Version 6.3.x  rev.  033 (2024) APRIL 24";
        etumo.set_study("etude");
        etumo.set_model("calc");
        three_node_mesh();
    }

    static void three_node_mesh() {
        codl.ndim = 2;
        codl.nnt = 3;
        elem.nelt = 1;
        elem.ngrpe = 1;
        model::vcorg = FArray<double>{0.5, 0.0, 1.0, 0.0, 0.0, -2.0};
        model::knte = FArray<int32_t>{1, 2, 3};
        model::kpnte = FArray<int32_t>{1, 4};
        model::ktype = FArray<std::string>{"MBT3    "};
        model::kpgre = FArray<int32_t>{1};
    }

    static void save() {
        masave(codl.ndim, model::vcorg, codl.nnt, model::knte, model::kpnte, model::ktype, elem.nelt, model::kpgre,
               elem.ngrpe);
    }

    static void open_mesh_file() { ficouv("mail", cmail1.unit); }
};

TEST_F(MeshFile, ThreeNodeMeshGivesTheTenRecords) {
    open_mesh_file();
    save();
    EXPECT_EQ(cmail1.unit, 0);
    EXPECT_EQ(cfic.slots, std::string(75, ' '));

    const Bytes file = read_bytes("etude_mail.resu");
    ASSERT_EQ(file.size(), 258u + three_node_records().size());
    EXPECT_EQ(Bytes(file.begin(), file.begin() + 4), (Bytes{0, 0, 0, 250}));
    EXPECT_EQ(Bytes(file.begin() + 254, file.begin() + 258), (Bytes{0, 0, 0, 250}));
    EXPECT_EQ(Bytes(file.begin() + 258, file.end()), three_node_records());

    const std::string record1(file.begin() + 4, file.begin() + 254);
    EXPECT_EQ(record1.substr(0, 10), "etudeVORAN");
    const std::string header1 = record1.substr(10, 80);
    EXPECT_EQ(header1.substr(0, 30), "VORAN-GRMT Version 6.3.x DONE ");
    EXPECT_EQ(header1.substr(58), std::string(22, ' '));
    EXPECT_EQ(record1.substr(90), std::string(160, ' '));

    // "(I3,'/',I3,'/',I4,5X,I2,':',I2,':',I2)" then three blanks, also kept in cmail2.
    const std::string when = header1.substr(30, 28);
    EXPECT_TRUE(fits("bbd/bbd/dddd     bd:bd:bd   ", when)) << '"' << when << '"';
    EXPECT_EQ(cmail2.text, "DONE" + when);
    DateRecord now;
    watime(now);
    EXPECT_EQ(std::stoi(when.substr(8, 4)), now.year);
}

TEST_F(MeshFile, LongStudyNameIsCutToFiveCharacters) {
    etumo.set_study("abcdefgh");
    open_mesh_file();
    save();
    const Bytes file = read_bytes("abcdefgh_mail.resu");
    ASSERT_GE(file.size(), 14u);
    EXPECT_EQ(std::string(file.begin() + 4, file.begin() + 14), "abcdeVORAN");
}

TEST_F(MeshFile, NoNodeDeletesTheFileAndWritesNothing) {
    write_file("etude_mail.resu", "an earlier mesh");
    cmail2.text = std::string(32, '?');
    open_mesh_file();
    codl.nnt = 0;
    save();
    EXPECT_FALSE(exists("etude_mail.resu"));
    EXPECT_EQ(cmail1.unit, 0);
    EXPECT_EQ(cmail2.text, std::string(32, '?'));
}

TEST_F(MeshFile, InconsistentArraysStopBeforeAnythingIsWritten) {
    const struct {
        const char *what;
        std::function<void()> spoil;
    } cases[] = {
        {"coordinates short", [] { codl.nnt = 4; }},
        {"connectivity past knte", [] { model::kpnte(2) = 5; }},
        {"decreasing pointers", [] { model::kpnte(2) = -3; }},
        {"more elements than the tables hold", [] { elem.nelt = 2; }},
        {"no dimension", [] { codl.ndim = 0; }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        three_node_mesh();
        write_file("etude_mail.resu", "an earlier mesh");
        c.spoil();
        open_mesh_file();
        EXPECT_EQ(exit_status_of([] { save(); }), 1);
        io_flush_all();
        EXPECT_EQ(read_file("etude_mail.resu"), "an earlier mesh");
        int32_t all = 999;
        ficclo(all);
    }
}

TEST_F(MeshFile, MacritWritesTheModelsMeshOnlyWhenReadFromTheData) {
    datafo.value = 1;
    macrit();
    EXPECT_FALSE(exists("etude_mail.resu"));
    EXPECT_EQ(screen(), "");

    // A longer file of an earlier mesh is replaced, not overwritten in part.
    write_file("etude_mail.resu", std::string(4000, 'x'));
    datafo.value = 0;
    macrit();
    EXPECT_EQ(datafo.value, 0);
    EXPECT_EQ(read_bytes("etude_mail.resu").size(), 258u + three_node_records().size());
    EXPECT_EQ(screen(), "\n"
                        "********************************************\n"
                        "          VORAN has built a binary mesh file\n"
                        "********************************************\n");
}

TEST_F(MeshFile, MacritWithoutNodesLeavesNoFileAndSaysNothing) {
    datafo.value = 0;
    codl.nnt = 0;
    macrit();
    EXPECT_FALSE(exists("etude_mail.resu"));
    EXPECT_EQ(screen(), "");
}

} // namespace
} // namespace voran
