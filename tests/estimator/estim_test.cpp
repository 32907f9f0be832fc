// The refusals of estim on a model of one group of four MBQ4 around node 5
// (9 nodes), set up in the model's arrays: the groups it cannot estimate
// are refused before anything is written.
#include "estimator/estimator.hpp"

#include "records/kernel.hpp"
#include "records/model.hpp"
#include "records/model_arrays.hpp"
#include "tests/estimator/estimator_fixture.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace voran {
namespace {

class EstimTest : public testing::EstimatorTest {
  protected:
    void SetUp() override {
        EstimatorTest::SetUp();
        codl.ndim = 2;
        codl.nnt = 9;
        elem.ngrpe = 1;
        elem.nelt = 4;
        elem.nnel = 4;
        elem.ntypes = 2;
        elem.ncg = 50;
        elem.ncm = 200;
        elem.nprel = 500;
        pint.npg_max = 4;
        cont.nsig = 16;
        modex.keyword = "DUVU";
        model::vcorg.allocate(18);
        for (int32_t j = 0; j < 3; ++j)
            for (int32_t i = 0; i < 3; ++i) {
                model::vcorg(2 * (3 * j + i) + 1) = i;
                model::vcorg(2 * (3 * j + i) + 2) = j;
            }
        set_elements({1, 2, 5, 4, 2, 3, 6, 5, 4, 5, 8, 7, 5, 6, 9, 8}, {"MBQ4", "MBQ4", "MBQ4", "MBQ4"});
        model::kprop.allocate(elem.ncg);
        model::kprop(1) = 1;
        model::kprop(2) = 1;
        model::vprop.allocate(int64_t{elem.ncm} + elem.nprel);
        model::vprop(2) = 1000.0;
        model::vprop(3) = 0.3;
    }

    void set_elements(const std::vector<int32_t> &nodes, const std::vector<std::string> &types) {
        model::knte = testing::ints(nodes);
        model::kpnte = testing::ints({1, 5, 9, 13, 17});
        model::ktype.allocate(4);
        for (int32_t e = 1; e <= 4; ++e) model::ktype(e) = types[static_cast<std::size_t>(e - 1)] + "    ";
        model::kpgre = testing::ints({1, 1, 1, 1});
    }

    // estim with no integration record (no point in any element).
    void run(int32_t itypee = 1) {
        FArray<double> vint(100), vcoel(64), vcore(54);
        FArray<int32_t> kinte(8);
        estim(itypee, vint.view(), kinte.view(), 0, vcoel.view(), vcore.view(), FView<double>(), FView<double>());
    }
};

TEST_F(EstimTest, EstimatorTypeAndMaterialModel) {
    expect_stop([&] { run(2); }, "ESTIM : type d estimateur (ITYPEE) non prevu");
    model::kprop(1) = 2;
    expect_stop([&] { run(); }, "ESTIM : type de modele (IMOD) non prevu");
}

// Young's modulus 0 or below, Poisson's ratio outside (-1, 0.5).
TEST_F(EstimTest, InadmissibleElasticConstantsRefusedNamingTheGroup) {
    const std::string message = "ESTIM : module d Young ou coefficient de Poisson incorrect pour le groupe 1";
    const struct {
        double e, nu;
    } cases[] = {{0.0, 0.3}, {-5.0, 0.3}, {1000.0, 0.5}, {1000.0, -1.0}, {1000.0, 0.7}};
    for (const auto &c : cases) {
        model::vprop(2) = c.e;
        model::vprop(3) = c.nu;
        expect_stop([&] { run(); }, message);
    }
}

// An empty slot (node 0) or a node outside 1 to NNT in an element.
TEST_F(EstimTest, ConnectivityEntriesOutsideTheNodesRefusedNamingTheElement) {
    set_elements({1, 2, 5, 4, 2, 3, 6, 5, 4, 5, 0, 7, 5, 6, 9, 8}, {"MBQ4", "MBQ4", "MBQ4", "MBQ4"});
    expect_stop([&] { run(); }, "ESTIM : numero de noeud incorrect dans l element 3");
    set_elements({1, 2, 5, 4, 2, 3, 6, 5, 4, 5, 8, 7, 5, 6, 10, 8}, {"MBQ4", "MBQ4", "MBQ4", "MBQ4"});
    expect_stop([&] { run(); }, "ESTIM : numero de noeud incorrect dans l element 4");
}

// A type without vertex and edge tables does not borrow those of the type
// met before it.
TEST_F(EstimTest, TypeWithoutTablesRefused) {
    set_elements({1, 2, 5, 4, 2, 3, 6, 5, 4, 5, 8, 7, 5, 6, 9, 8}, {"MBQ4", "MBQ4", "SP2", "MBQ4"});
    expect_stop([&] { run(); }, "ARETEL : type d element non prevu SP2");
}

} // namespace
} // namespace voran
