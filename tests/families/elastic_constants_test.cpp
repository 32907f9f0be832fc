// Elastic constants outside their physical range, refused alike by every
// group reader that reads a Young's modulus and a Poisson's ratio: a
// negative modulus, a ratio of -1 or below, and a ratio of 0.5 where the
// law's matrix divides by 1 - 2 nu (beams, shells and membranes keep it).
// Each refusal names the group and the value and ends with status 1001.
#include "fe/family_routines.hpp"

#include "records/families.hpp"
#include "records/kernel.hpp"
#include "records/model.hpp"
#include "records/modules.hpp"
#include "tests/families/beam_test_support.hpp"
#include "tests/families/family_test_support.hpp"
#include "tests/model/model_fixture.hpp"

#include <string>

namespace voran {
namespace {

using testing::exit_status_of;

// Each row of a table of readers is fed one data record in which only the modulus and the ratio
// change, and the test looks at how the read ends. read() puts the global records back to their
// defaults, builds a small mesh, queues the record and calls the reader through its pointer.
// expect_refusal() builds on read() and then inspects the status file and the screen left by that
// same call. The single test takes every row through an admissible pair first and the inadmissible
// values afterwards.
struct Reader {
    const char *name;
    void (*read)(GroupReaderCall &);
    const char *type; // element type, or the prefix of 2-node beams
    int32_t ndim;
    bool beams;
    int32_t alkrgi;
    const char *record; // {E} and {NU} stand for the values
    // The names as the refusal prints them, "ELAS E" for the toolbox for instance. An empty
    // poisson marks a record without {NU}.
    const char *young, *poisson;
    bool half_admitted; // nu = 0.5 read
};

// Fills a copy of the record: "1 {E} 0.01" with e = "-3." becomes "1 -3. 0.01". {E} must be
// present, because the result of its search goes unchecked into replace, which throws on npos;
// {NU} may be missing.
std::string record_with(std::string record, const std::string &e, const std::string &nu) {
    record.replace(record.find("{E}"), 3, e);
    const std::size_t at = record.find("{NU}");
    if (at != std::string::npos) record.replace(at, 4, nu);
    return record;
}

class ElasticConstants : public testing::ModelSandbox, public testing::GroupWork {
  protected:
    ElasticConstants() : GroupWork(4) {}

    // The exit status of reading group 1 (-1 when the reader returns).
    int read(const Reader &r, const std::string &e, const std::string &nu) {
        // These records are global and one test runs all the readers in turn, so whatever an
        // earlier row left in them has to go before the next read.
        elem.ncm = 200;
        elem.nprel = 500;
        cont = Cont{};
        pint = Pint{};
        if431 = If431{};
        tvplas = Tvplas{};
        cock = Cock{};
        gespou = Gespou{};
        aar = Aar{};
        // Written for every row, so that the 1 of the swelling concrete does not stay on for the
        // rows after it.
        alkrgi.value = r.alkrgi;
        esexe.mexe = 0;
        if (r.beams) {
            testing::three_beams_and_one(*this, r.type, r.ndim, {0, 0, 0, 2, 0, 0, 4, 1, 0, 9, 9, 9});
            // Element 3 is put in group 2, while the group being read is group 1.
            kpgre(3) = 2;
        } else {
            codl.ndim = r.ndim;
            kprop.fill(0);
            vprop.fill(-1.0);
            two_elements(1, r.type);
        }
        // The NEXT line is a marker behind the record. If it is the next line after a successful
        // read, the reader took exactly its own lines, be it one or the four of the shells.
        data(record_with(r.record, e, nu) + "\nNEXT\n");
        GroupReaderCall c = reader_call(1);
        return exit_status_of([&] { r.read(c); });
    }

    // read() has to come first, since the status file and the screen are those of its run. The
    // process status is 1, whereas 1001 is the text of the status file. For E = -3 the line sought
    // is " **** YOUNG = -3.00000E+00 incorrect value ****".
    void expect_refusal(const Reader &r, const std::string &e, const std::string &nu, const std::string &text) {
        EXPECT_EQ(read(r, e, nu), 1) << r.name << " E " << e << " NU " << nu;
        EXPECT_EQ(status_file(), " 1001\n") << r.name;
        const std::string out = screen();
        EXPECT_NE(out.find("READING PROPERTIES OF GROUP:       1\n"), std::string::npos) << r.name << "\n" << out;
        EXPECT_NE(out.find(" **** " + text + " incorrect value ****"), std::string::npos) << r.name << "\n" << out;
    }
};

// Apart from the two placeholders a record must be admissible, or the first read of its row fails.
// Solid types are padded to eight characters; beam rows give a two-letter prefix.
const Reader kReaders[] = {
    {"solids 2D", prel01, "MBQ4    ", 2, false, 0, "1 1 2.5 {E} {NU}", "YOUNG", "NU", false},
    {"solids 3D", prel02, "MTH8    ", 3, false, 0, "1 2.5 {E} {NU}", "YOUNG", "NU", false},
    {"plastic solids 3D", prel02, "MTH8    ", 3, false, 0, "10 2.5 {E} {NU} 10. 30. 0.", "YOUNG", "NU", false},
    {"crack-tip solids", prel12, "RBQ8    ", 2, false, 0, "1 1 2.5 {E} {NU}", "YOUNG", "NU", false},
    {"Fourier solids", prel11, "AXQ4    ", 2, false, 0, "1 99 1 2.5 {E} {NU}", "YOUNG", "NU", false},
    {"toolbox", prel01, "MBQ4    ", 2, false, 0, "10000 1\nELAS 0 {E} {NU}", "ELAS E", "ELAS NU", false},
    {"hydrating concrete", prel01, "MBQ4    ", 2, false, 0, "105 1 0 0 2.4 {E} {NU} 1e-5 2e-4 0.1 0.05", "YOUNG",
     "NU", false},
    {"concrete under impact", prel01, "MBQ4    ", 2, false, 0, "106 1 11 0 0 2.4 {E} {NU} 5.", "YOUNG", "NU", false},
    {"swelling concrete", prel01, "MBQ4    ", 2, false, 1, "107 1 0 0 1\n1 1\n2.4 {E} {NU} 20. 30. 60. 1e-5 0.004",
     "YOUNG", "NU", false},
    {"probabilistic concrete", prel01, "MBT6    ", 2, false, 0, "108 1 1 0 1 10 {E} {NU} 40 50 60", "YOUNG", "NU",
     false},
    {"consolidation 2D", prel41, "CBQ8    ", 2, false, 0, "1 1 2.0 {E} {NU}\n9.81 0.4 1.E-3 1.E-5 2.E-5 3.E-6",
     "YOUNG", "NU", false},
    {"consolidation 3D", prel42, "CTH20   ", 3, false, 0,
     "1 2. {E} {NU} 10. .3 1.E-3 1.E-5 2.E-5 3.E-5 4.E-6 5.E-6 6.E-6", "YOUNG", "NU", false},
    {"damage 2D", prel61, "GBQ4    ", 2, false, 0, "1 1 2.5 {E} {NU} 1. 2. .5 3. .1 .2", "YOUNG", "NU", false},
    {"damage 3D", prel62, "GTH8    ", 3, false, 0, "1 1. {E} {NU} 4. 5. 6. 0. 0. 0. 10. 11. 12.", "YOUNG", "NU",
     false},
    {"finite-volume poromechanics", prel51, "VBT6    ", 2, false, 0,
     "51 1 2000. {E} {NU} 4. 5. 6. 7. 8. 0.9 10. 1.1 12. 13. 14.", "YOUNG", "NU", false},
    {"multiphase", prel47, "ABQ4    ", 2, false, 0,
     "1 1 1 2000. {E} {NU} 1000. .3 2. 1. 1. 0. 1. 3. 1. 1. 0. 0. 0.", "YOUNG", "NU", false},
    {"shells", prel05, "COQ4    ", 3, false, 0, "1 22 4\n2.5 {E}\n{NU} 0.1 0.1\n0.12 0.12", "YOUNG", "NU", true},
    {"membranes", prel13, "BRQ4    ", 3, false, 0, "1 2.5 {E} {NU} 0.1", "YOUNG", "NU", true},
    {"plane beams", prel03, "PB", 2, true, 0, "1 7850. {E} {NU} 0.1 0.05 0.001 0.", "YOUNG", "NU", true},
    {"space beams", prel04, "PT", 3, true, 0,
     "1\n7850. {E} {NU} 0.01 0.008 0.006 2e-5 3e-5 8e-5 0.02 -0.01 0.01 0.015 0 0 2", "YOUNG", "NU", true},
    {"bars", prel07, "BT", 3, true, 0, "1 {E} 0.01", "YOUNG", "", true},
};

TEST_F(ElasticConstants, EveryReaderRefusesThemAlike) {
    for (const Reader &r : kReaders) {
        SCOPED_TRACE(r.name);
        // The good pair goes first: it shows that the rest of the record is accepted, so the
        // refusals below can only come from the value that was changed.
        EXPECT_EQ(read(r, "30000.", "0.25"), -1) << r.name << "\n" << screen();
        EXPECT_EQ(next_data_line(), "NEXT") << r.name;
        // A group without stiffness (E = 0) is read.
        EXPECT_EQ(read(r, "0.", "0.25"), -1) << r.name << "\n" << screen();
        expect_refusal(r, "-3.", "0.25", std::string(r.young) + " = -3.00000E+00");
        // The bars have no ratio and stop here; their half_admitted is not consulted.
        if (*r.poisson == '\0') continue;
        // At -1 the factor 1 + nu of the shear modulus E / (2 (1 + nu)) is zero, so the bound
        // itself is refused.
        expect_refusal(r, "30000.", "-1.", std::string(r.poisson) + " = -1.00000E+00");
        // 0.7 is refused even by the readers that admit 0.5.
        expect_refusal(r, "30000.", "0.7", std::string(r.poisson) + " = 7.00000E-01");
        if (r.half_admitted)
            EXPECT_EQ(read(r, "30000.", "0.5"), -1) << r.name << "\n" << screen();
        else
            expect_refusal(r, "30000.", "0.5", std::string(r.poisson) + " = 5.00000E-01");
    }
}

} // namespace
} // namespace voran
