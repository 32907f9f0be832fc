#include "model/numbering.hpp"

#include "records/model.hpp"
#include "records/model_arrays.hpp"
#include "tests/model/model_fixture.hpp"

#include <string>
#include <vector>

namespace voran {
namespace {

using testing::exit_status_of;

// A model given by its elements' node lists and the dofs of each node.
class Numbering : public testing::ModelSandbox {
  protected:
    void model_of(const std::vector<std::vector<int32_t>> &elements, const std::vector<int32_t> &dofs_per_node) {
        const auto nnt = static_cast<int32_t>(dofs_per_node.size());
        codl.nnt = nnt;
        elem.nelt = static_cast<int32_t>(elements.size());
        model::kdlnc.allocate(nnt + 1);
        model::kdlnc(1) = 0;
        for (int32_t n = 1; n <= nnt; ++n) model::kdlnc(n + 1) = model::kdlnc(n) + dofs_per_node[n - 1];
        codl.ndlt = model::kdlnc(nnt + 1);
        model::kpnte.allocate(elem.nelt + 1);
        model::kpnte(1) = 1;
        std::vector<int32_t> all;
        for (std::size_t e = 0; e < elements.size(); ++e) {
            all.insert(all.end(), elements[e].begin(), elements[e].end());
            model::kpnte(static_cast<int64_t>(e) + 2) = static_cast<int32_t>(all.size()) + 1;
        }
        model::knte.allocate(static_cast<int64_t>(all.size()));
        for (std::size_t k = 0; k < all.size(); ++k) model::knte(static_cast<int64_t>(k) + 1) = all[k];
        const int32_t ndlt = codl.ndlt;
        ku.allocate(ndlt);
        ku.fill(0);
        vu.allocate(ndlt);
        vu.fill(0.0);
        kloce.allocate(ndlt);
        model::kneq.allocate(ndlt);
        model::kld.allocate(ndlt + 1);
        model::knemm.allocate(2 * elem.nelt);
        model::vdimp.allocate(ndlt);
        model::vdimp.fill(-1.0);
    }

    void number() {
        konfig(model::knte, model::kpnte, model::kdlnc, ku, vu, model::kneq, model::kld, model::knemm, kloce,
               model::vdimp);
    }

    FArray<int32_t> ku, kloce;
    FArray<double> vu;
};

TEST_F(Numbering, NothingPrescribedNumbersEveryDegreeOfFreedom) {
    // Two 4-node quadrilaterals sharing nodes 2 and 5, two dofs per node.
    model_of({{1, 2, 5, 4}, {2, 3, 6, 5}}, {2, 2, 2, 2, 2, 2});
    number();
    for (int32_t i = 1; i <= 12; ++i) EXPECT_EQ(model::kneq(i), i);
    EXPECT_EQ(reso.neq, 12);
    EXPECT_EQ(cond.nclt, 0);
    EXPECT_EQ(cond.nclz, 0);
    EXPECT_EQ(cond.nclnz, 0);
    // Element 1 holds 1-4 and 7-10, element 2 holds 3-6 and 9-12.
    EXPECT_EQ(model::knemm(1), 1);
    EXPECT_EQ(model::knemm(2), 10);
    EXPECT_EQ(model::knemm(3), 3);
    EXPECT_EQ(model::knemm(4), 12);
    const int64_t heights[] = {0, 1, 2, 3, 2, 3, 6, 7, 8, 9, 8, 9};
    int64_t pos = 1;
    for (int32_t j = 1; j <= 12; ++j) {
        EXPECT_EQ(model::kld(j), pos) << j;
        pos += heights[j - 1];
    }
    EXPECT_EQ(model::kld(13), pos);
    EXPECT_EQ(asse.nkg, pos - 1);
    EXPECT_EQ(asse.ndle, 8);
    EXPECT_EQ(asse.nke, 36);
    EXPECT_EQ(reso.hmax, 9);
    EXPECT_EQ(reso.hmean, 58 / 12 + 1);
}

TEST_F(Numbering, EveryPrescribedValueThatIsNotZeroCountsWhateverItsSize) {
    // A settlement of 1e-14 (kilometres, say) is as much a prescribed value
    // as one of 1; only zeros of either sign count as zero.
    model_of({{1, 2, 3, 4, 5, 6}}, {1, 1, 1, 1, 1, 1});
    ku(1) = ku(2) = ku(4) = ku(5) = ku(6) = 1;
    vu(1) = 1e-10;
    vu(2) = -1e-14;
    vu(4) = 0.0;
    vu(5) = -0.0;
    vu(6) = 1.1e-300;
    number();
    EXPECT_EQ(model::kneq(1), -1);
    EXPECT_EQ(model::kneq(2), -2);
    EXPECT_EQ(model::kneq(3), 1);
    EXPECT_EQ(model::kneq(4), -3);
    EXPECT_EQ(cond.nclt, 5);
    EXPECT_EQ(cond.nclz, 2);
    EXPECT_EQ(cond.nclnz, 3);
    EXPECT_EQ(ku(1), 1); // prescribed list in increasing order
    EXPECT_EQ(ku(2), 2);
    EXPECT_EQ(ku(3), 4);
    EXPECT_DOUBLE_EQ(model::vdimp(2), -1e-14);
    EXPECT_DOUBLE_EQ(model::vdimp(5), 1.1e-300);
    EXPECT_EQ(model::vdimp(6), -1.0); // beyond NCLT: untouched
    EXPECT_EQ(reso.neq, 1);
}

TEST_F(Numbering, ColumnHeightsOfTwoOverlappingElements) {
    // Equations 5 to 9 and 7 to 12 (one dof per node, nodes 1-4 prescribed).
    model_of({{1, 2}, {5, 6, 7, 8, 9}, {7, 8, 9, 10, 11, 12}}, std::vector<int32_t>(12, 1));
    // Prescribe nodes 1 to 4 so that node n > 4 gets equation n - 4: use
    // an offset instead: no prescription, element 1 holds 1 and 2.
    number();
    EXPECT_EQ(model::kld(13) - model::kld(12), 5); // column 12: 12 - 7
    EXPECT_EQ(model::kld(10) - model::kld(9), 4);  // column 9: 9 - 5
    EXPECT_EQ(model::kld(3) - model::kld(2), 1);
    EXPECT_EQ(model::kld(5) - model::kld(4), 0);   // equations 3, 4 belong to no element
}

TEST_F(Numbering, ElementWithEveryDofPrescribedTakesTheRangeBeforeIt) {
    model_of({{1, 2}, {3, 4}, {5, 6}}, std::vector<int32_t>(6, 1));
    ku(3) = ku(4) = 1;
    number();
    EXPECT_EQ(model::knemm(3), 1);
    EXPECT_EQ(model::knemm(4), 2);
    EXPECT_EQ(model::knemm(5), 3);
    EXPECT_EQ(model::knemm(6), 4);
    // With no earlier free dof the pair is 0, 0.
    model_of({{1}, {2}}, {1, 1});
    ku(1) = 1;
    number();
    EXPECT_EQ(model::knemm(1), 0);
    EXPECT_EQ(model::knemm(2), 0);
}

TEST_F(Numbering, SparseSolverRequestStillFormsSkylinePointers) {
    // A data file whose comment begins with "PAR" sets multif; the profile
    // must stay usable for a skyline module later in the file.
    multif.value = 1;
    model_of({{1, 2, 3}}, {1, 1, 1});
    number();
    EXPECT_EQ(model::kld(1), 1);
    EXPECT_EQ(model::kld(2), 1);
    EXPECT_EQ(model::kld(3), 2);
    EXPECT_EQ(model::kld(4), 4);
    EXPECT_EQ(asse.nkg, 3);
    EXPECT_EQ(profil.usable, 1);
    EXPECT_EQ(exit_status_of([] { require_skyline_profile("TEST"); }), -1);
}

// One element over 33000 nodes of 2 dofs: 66000 equations, a full triangle
// of 2 177 967 000 terms, more than 2.14e9.
class HugeProfile : public Numbering {
  protected:
    void build() {
        std::vector<int32_t> nodes(33000);
        for (int32_t n = 1; n <= 33000; ++n) nodes[n - 1] = n;
        model_of({nodes}, std::vector<int32_t>(33000, 2));
    }
};

TEST_F(HugeProfile, StopsWithMessage311OnTheSkylinePath) {
    build();
    EXPECT_EQ(exit_status_of([&] { number(); }), 1);
    EXPECT_EQ(status_file(), "  311\n");
}

TEST_F(HugeProfile, IsMarkedUnusableWhenASparseSolverIsAskedFor) {
    multif.value = 1;
    build();
    asse.nkg = 77;
    EXPECT_EQ(exit_status_of([&] { number(); }), -1);
    EXPECT_EQ(profil.usable, 0);
    EXPECT_EQ(asse.nkg, 77);
    EXPECT_EQ(model::kld(66001) - model::kld(66000), 65999); // heights still read from the pointers
    EXPECT_EQ(exit_status_of([] { require_skyline_profile("SKYMOD"); }), 1);
    EXPECT_NE(screen().find("SKYMOD"), std::string::npos);
}

// ---------------------------------------------------- leaching numbering

// The chain 1-2-3-4-5 of two-node elements with a relation element "RM"
// between A = 2 and B = 5 (element 5), numbered by kfglix.
class LeachingNumbering : public Numbering {
  protected:
    FArray<std::string> ktype;

    void chain(const char *relation_type) {
        model_of({{1, 2}, {2, 3}, {3, 4}, {4, 5}, {2, 5}}, {1, 1, 1, 1, 1});
        ktype.allocate(5);
        for (int32_t e = 1; e <= 4; ++e) ktype(e) = "DBL2    ";
        ktype(5) = relation_type;
        kfglix(model::knte, model::kpnte, model::kdlnc, ku, vu, model::kneq, model::kld, model::knemm, kloce,
               model::vdimp, ktype);
    }
    int64_t height(int32_t j) const { return model::kld(j + 1) - model::kld(j); }
};

// An element holding B reaches up to A; one holding A makes column B reach
// up to its own smallest equation; the relation has its own range.
TEST_F(LeachingNumbering, RelationEndsReachEachOther) {
    chain("RM      ");
    EXPECT_EQ(reso.neq, 5);
    const int64_t heights[] = {0, 1, 1, 2, 4};
    for (int32_t j = 1; j <= 5; ++j) EXPECT_EQ(height(j), heights[j - 1]) << j;
    EXPECT_EQ(model::knemm(7), 2); // element 4 (4, 5): down to A
    EXPECT_EQ(model::knemm(8), 5); // its own largest
    EXPECT_EQ(model::knemm(1), 1);
    EXPECT_EQ(model::knemm(2), 2);
    EXPECT_EQ(model::knemm(9), 2);  // the relation: its own nodes
    EXPECT_EQ(model::knemm(10), 5);
    EXPECT_EQ(reso.hmax, 4);
    EXPECT_EQ(reso.hmean, 8 / 5 + 1);
    EXPECT_EQ(asse.nkg, 8);
}

// Only the exact name "RM" is a relation: "RMX" is an ordinary element, and
// the profile is that of konfig.
TEST_F(LeachingNumbering, OtherNamesGiveTheOrdinaryProfile) {
    chain("RMX     ");
    std::vector<int64_t> leaching;
    for (int32_t j = 1; j <= 5; ++j) leaching.push_back(height(j));
    number();
    for (int32_t j = 1; j <= 5; ++j) EXPECT_EQ(leaching[size_t(j - 1)], height(j)) << j;
    EXPECT_EQ(height(5), 3); // the element (2, 5) alone
}

} // namespace
} // namespace voran
