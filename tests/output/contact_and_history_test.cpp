// The contact-state blocks of the interface groups and the "TimeFunctions"
// set of node histories, checked byte by byte in the results file.
#include "output/group_results.hpp"
#include "output/results_file.hpp"

#include "tests/output/output_fixture.hpp"

#include <string>
#include <vector>

namespace voran {
namespace {

using Rec = std::vector<unsigned char>;

// Blank-fills to the 50 characters with which the header texts of the records are compared. A
// string longer than 50 would be cut by the resize.
std::string pad(std::string_view s) {
    std::string t(s);
    t.resize(50, ' ');
    return t;
}

class ContactStates : public testing::OutputSandbox {
  protected:
    // Groups given by (type, element count, active); every group gets its
    // own elements, one after the other.
    struct Group {
        const char *type;
        int32_t elements;
        bool active;
    };
    // Builds the type, group and property arrays that etatco reads. Elements are numbered through
    // the groups in the order given: with groups of 4, 10, 3 and 5 elements, the second group
    // holds elements 5 to 14.
    void model_of(const std::vector<Group> &groups) {
        elem.ngrpe = static_cast<int32_t>(groups.size());
        elem.nelt = 0;
        for (const Group &g : groups) elem.nelt += g.elements;
        model::ktype.allocate(elem.nelt);
        model::kpgre.allocate(elem.nelt);
        model::kprop.allocate(int64_t{elem.ngrpe} * elem.ncg);
        model::kprop.fill(0);
        int32_t e = 0;
        for (int32_t g = 1; g <= elem.ngrpe; ++g) {
            const Group &grp = groups[static_cast<std::size_t>(g - 1)];
            for (int32_t k = 0; k < grp.elements; ++k) {
                ++e;
                // A type name may have at most 8 characters, as the blank count is an unsigned
                // difference that would wrap for a longer one.
                model::ktype(e) = std::string(grp.type) + std::string(8 - std::string(grp.type).size(), ' ');
                model::kpgre(e) = g;
            }
            // The activity mark is the last but one of the group's ncg properties. The arrays
            // count from 1, so for group 2 this is word 2 * ncg - 1.
            model::kprop(int64_t(g - 1) * elem.ncg + elem.ncg - 1) = grp.active ? 1 : 0;
        }
    }
    // Writes the blocks of states 1, 2, 3, ... and returns the next record.
    int32_t write(int32_t nstates) {
        FArray<int32_t> states(nstates), work(100);
        // Each state holds its own number, so a value found in the file tells which state was put
        // there.
        for (int32_t i = 1; i <= nstates; ++i) states(i) = i;
        FArray<float> buffer(100);
        etatco(model::ktype.view(), model::kpgre.view(), model::kprop.view(), states.view(), work.view(),
               buffer.view());
        return fadres.next_rec;
    }
};

TEST_F(ContactStates, TwoInterfaceGroupsIn2DGiveBlocksOf30And15Values) {
    codl.ndim = 2;
    // An inactive interface group between them takes no states.
    model_of({{"MBQ4", 4, true}, {"FDQ4", 10, true}, {"FDQ4", 3, false}, {"FDQ6", 5, true}});
    // The 45 states are 10 x 3 for group 2 and 5 x 3 for group 4. Two blocks of a header and a
    // data record fill records 1 to 4, so the next one is 5.
    ASSERT_EQ(write(45), 5);
    const struct {
        int32_t header, group, elements, values;
        // The second block starts at 31, right after the 30 values of the first. If the inactive
        // group's 3 elements took states, it would start at 40.
        float first, last;
    } blocks[] = {{1, 2, 10, 30, 1.0f, 30.0f}, {3, 4, 5, 15, 31.0f, 45.0f}};
    for (const auto &b : blocks) {
        const Rec h = record(b.header);
        EXPECT_EQ(int_at(h, 1), 3);
        EXPECT_EQ(int_at(h, 3), 2);
        EXPECT_EQ(int_at(h, 4), b.group);
        EXPECT_EQ(int_at(h, 5), b.elements);
        EXPECT_EQ(int_at(h, 6), 3);
        EXPECT_EQ(int_at(h, 7), 1);
        EXPECT_EQ(ctab(h, 1), pad("ElementsByGroup"));
        EXPECT_EQ(ctab(h, 2), pad("2D State of contact"));
        const Rec data = record(b.header + 1);
        EXPECT_EQ(real_at(data, 1), b.first);
        EXPECT_EQ(real_at(data, b.values), b.last);
        // The word after the last value must be zero. For the second block this is word 16, which
        // held 16.0 in the first one, so values left over from an earlier block would show here.
        EXPECT_EQ(real_at(data, b.values + 1), 0.0f);
    }
}

TEST_F(ContactStates, In3DEachElementTakesNineValues) {
    codl.ndim = 3;
    model_of({{"FDH8", 2, true}});
    // Two elements of nine values use up the 18 states, and one header with one data record leaves
    // 3 as the next record.
    ASSERT_EQ(write(18), 3);
    const Rec h = record(1);
    EXPECT_EQ(int_at(h, 5), 2);
    EXPECT_EQ(int_at(h, 6), 9);
    EXPECT_EQ(ctab(h, 2), pad("3D State of contact"));
    EXPECT_EQ(real_at(record(2), 18), 18.0f);
}

TEST_F(ContactStates, AModelWithoutInterfacesWritesNothing) {
    codl.ndim = 2;
    model_of({{"MBT3", 3, true}});
    EXPECT_EQ(write(1), 1);
    EXPECT_EQ(records_in_file(), 0);
}

class TimeFunctions : public testing::OutputSandbox {};

TEST_F(TimeFunctions, SixHundredTimesOfTwoNodesIn2D) {
    constexpr int32_t nt = 600, nl = 2;
    FArray<float> times(nt), histories(nt * nl * 2);
    for (int32_t i = 1; i <= nt; ++i) times(i) = 0.5f * static_cast<float>(i);
    for (int32_t i = 1; i <= nt * nl * 2; ++i) histories(i) = static_cast<float>(i);
    FArray<int32_t> nodes{7, 3};
    stotim(nt, nl, nodes.view(), histories.view(), times.view(), 1);

    const Rec set = record(1);
    EXPECT_EQ(int_at(set, 1), 2);
    EXPECT_EQ(int_at(set, 3), 4);
    EXPECT_EQ(int_at(set, 4), 600);
    EXPECT_EQ(ctab(set, 1), pad("TimeFunctions"));
    EXPECT_EQ(real_at(record(2), 1), 0.5f);
    // The times are cut into records of 250 values: record 3 starts with time 251, which is 0.5 x
    // 251 = 125.5, and record 4 ends at its word 100 with time 600.
    EXPECT_EQ(real_at(record(3), 1), 125.5f);
    EXPECT_EQ(real_at(record(4), 100), 300.0f);
    const Rec block = record(5);
    EXPECT_EQ(int_at(block, 1), 3);
    // The block counts its own records: (2400 - 1) / 250 + 3 = 12, which are the header, the node
    // list and ten records of values.
    EXPECT_EQ(int_at(block, 3), (2400 - 1) / 250 + 3);
    EXPECT_EQ(int_at(block, 5), 2);
    EXPECT_EQ(ctab(block, 1), pad("NodesByList"));
    EXPECT_EQ(ctab(block, 2), pad("2D Displacements"));
    EXPECT_EQ(int_at(record(6), 1), 7);
    EXPECT_EQ(int_at(record(6), 2), 3);
    EXPECT_EQ(real_at(record(7), 1), 1.0f);
    // Nine full records hold 2250 values, so the last of the 2400 stands at word 150 of the tenth,
    // record 16.
    EXPECT_EQ(real_at(record(16), 150), 2400.0f);
    EXPECT_EQ(records_in_file(), 16);
    EXPECT_EQ(fadres.next_rec, 17);
}

TEST_F(TimeFunctions, SixComponentsOfOneNodeAndTheTextCopyOfTheTimes) {
    fadres.iverfc = 1;
    FArray<float> times(10), histories(60);
    for (int32_t i = 1; i <= 10; ++i) times(i) = static_cast<float>(i) / 4.0f;
    for (int32_t i = 1; i <= 60; ++i) histories(i) = static_cast<float>(i);
    FArray<int32_t> nodes{5};
    stotim(10, 1, nodes.view(), histories.view(), times.view(), 4);
    const Rec block = record(3);
    EXPECT_EQ(ctab(block, 2), pad("3D Displacements with rotation parameters"));
    // The ten times fit in record 2, the block header is record 3 and the node list record 4, so
    // the 60 values fill the start of record 5.
    const Rec values = record(5);
    for (int32_t i = 1; i <= 6; ++i) EXPECT_EQ(real_at(values, i), static_cast<float>(i));
    EXPECT_EQ(real_at(values, 61), 0.0f);
    // The ten times, 0.25 to 2.50, stand on one line in fields of 12 characters.
    EXPECT_NE(copy_text().find("   0.250E+00   0.500E+00   0.750E+00   0.100E+01   0.125E+01   0.150E+01"
                               "   0.175E+01   0.200E+01   0.225E+01   0.250E+01\n"),
              std::string::npos)
        << copy_text();
}

TEST_F(TimeFunctions, AnUnknownHistoryKindStops) {
    FArray<float> times(1), histories(1);
    FArray<int32_t> nodes{1};
    EXPECT_EQ(testing::exit_status_of([&] { stotim(1, 1, nodes.view(), histories.view(), times.view(), 5); }), 1);
    EXPECT_NE(listing().find("ITYP = 5"), std::string::npos) << listing();
}

} // namespace
} // namespace voran
