// The secant iterations of CVCR on an oedometric column of linear layers
// (lateral displacements held, base fixed, a pressure q on top): the
// settlement is q times the sum of h / M over the layers, M = E (1 - nu) /
// ((1 + nu)(1 - 2 nu)), reached at the second iteration; the result sets,
// not built yet, stop the run after the displacements are printed.
#include "kernel/messages.hpp"
#include "records/kernel.hpp"
#include "tests/modules/module_run.hpp"

#include <cmath>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace voran {
namespace {

// 4 MBQ8 across a width of 1, rows of the given heights from the base, each
// row its own group of model 1 (E of the row, nu = 0.35).  Set 1 of COND
// holds x everywhere above the base, set 2 the base; the pressure q on top
// as consistent nodal forces (1/6, 4/6, 1/6 of each edge's load).
std::string column_data(const std::vector<double> &heights, const std::vector<double> &young, double q) {
    const int32_t nx = 4, ny = static_cast<int32_t>(heights.size());
    std::vector<double> y{0.0};
    for (double h : heights) {
        y.push_back(y.back() + h / 2);
        y.push_back(y.back() + h / 2);
    }
    std::map<std::pair<int32_t, int32_t>, int32_t> number;
    std::ostringstream coords;
    coords.precision(17);
    for (int32_t j = 0; j <= 2 * ny; ++j)
        for (int32_t i = 0; i <= 2 * nx; ++i) {
            if (j % 2 == 1 && i % 2 == 1) continue;
            number[{i, j}] = static_cast<int32_t>(number.size()) + 1;
            coords << 0.125 * i << " " << y[std::size_t(j)] << "\n";
        }
    std::ostringstream s;
    s.precision(17);
    s << "COOR\n0 0\n" << number.size() << " 2\n" << coords.str();
    const int32_t nelt = nx * ny;
    s << "ELEM\n0 0\n" << nelt << " " << ny << "\n";
    for (int32_t e = 0; e <= nelt; ++e) s << 8 * e + 1 << "\n";
    for (int32_t ey = 0; ey < ny; ++ey)
        for (int32_t ex = 0; ex < nx; ++ex) {
            const int32_t i = 2 * ex, j = 2 * ey;
            for (const auto &[a, b] : std::vector<std::pair<int32_t, int32_t>>{
                     {i, j}, {i + 2, j}, {i + 2, j + 2}, {i, j + 2}, {i + 1, j}, {i + 2, j + 1}, {i + 1, j + 2},
                     {i, j + 1}})
                s << number.at({a, b}) << " ";
            s << "\n";
        }
    for (int32_t e = 1; e <= nelt; ++e) s << "MBQ8\n";
    for (int32_t e = 0; e < nelt; ++e) s << e / nx + 1 << "\n";
    for (int32_t g = 0; g < ny; ++g) s << "layer\n1 1 0.0 " << young[std::size_t(g)] << " 0.35\n";

    std::vector<int32_t> above, base, top;
    for (const auto &[ij, n] : number) {
        if (ij.second == 0) base.push_back(n);
        else above.push_back(n);
        if (ij.second == 2 * ny) top.push_back(n);
    }
    auto list = [](const std::vector<int32_t> &nodes) {
        std::ostringstream l;
        l << nodes.size();
        for (int32_t n : nodes) l << " " << n;
        return l.str();
    };
    s << "COND\n0\nNUL\n2\n" << list(above) << "\n1 0\n2\n" << list(base) << "\n1 1\n0\n";
    s << "CHAR\n1\nSOL\n0\n2\n" << list(top) << "\n2\n";
    for (const auto &[ij, n] : number) {
        if (ij.second != 2 * ny) continue;
        const int32_t i = ij.first;
        const double edge = -q * 0.25;
        const double f = i % 2 == 1 ? 4.0 / 6 : ((i == 0 || i == 2 * nx) ? 1.0 / 6 : 2.0 / 6);
        s << edge * f << " ";
    }
    s << "\n0\n";
    return s.str();
}

class CvcrColumn : public testing::ModuleRun {
  protected:
    void SetUp() override {
        ModuleRun::SetUp();
        start();
    }
};

TEST_F(CvcrColumn, ElasticLayersSettleAsTheOedometerAtTheSecondIteration) {
    // From the top: 0.08 m of E = 5400, 0.30 m of 400, 1.00 m of 50 (two
    // rows of 0.5 m); q = 0.662.
    const std::string model = column_data({0.5, 0.5, 0.30, 0.08}, {50.0, 50.0, 400.0, 5400.0}, 0.662);
    const int status = testing::exit_status_of([&] {
        open_exec_data(model + "CVCR\n4\n20.\n10 1.E-6\n0 0 0\n");
        while (next_keyword() && modex.keyword != "STOP") find_module_driver(modex.keyword)();
    });
    // The result sets are not built yet.
    EXPECT_EQ(status, 1) << screen();
    const std::string s = screen();
    EXPECT_NE(s.find("SOCVCR"), std::string::npos) << s;
    // The settlement: q sum h / M.
    const double m_factor = (1 - 0.35) / ((1 + 0.35) * (1 - 0.7));
    const double settlement = 0.662 * (0.08 / 5400 + 0.30 / 400 + 1.0 / 50) / m_factor;
    EXPECT_NEAR(settlement, 8.565007e-3, 1e-9);
    // Rows of the iteration table: iteration, maxU, maxdU.
    std::vector<std::pair<int, double>> rows;
    std::istringstream in(s);
    for (std::string line; std::getline(in, line);) {
        // "(6X,I5,12X,D13.6,9X,D13.6,/,23X,...)": the first of the two lines.
        if (line.size() < 24 || line.substr(0, 6) != "      " || line.substr(6, 5) == "     " ||
            line.find('D') == std::string::npos)
            continue;
        std::istringstream l(line);
        int iter = 0;
        std::string maxu;
        if (!(l >> iter >> maxu)) continue;
        for (char &c : maxu)
            if (c == 'D') c = 'E';
        rows.emplace_back(iter, std::stod(maxu));
    }
    ASSERT_EQ(rows.size(), 2u) << s;
    EXPECT_EQ(rows[0].first, 1);
    EXPECT_EQ(rows[1].first, 2);
    // "0.856501D-02": six digits.
    EXPECT_NEAR(rows[0].second, settlement, 1e-6 * settlement);
    EXPECT_NEAR(rows[1].second, settlement, 1e-6 * settlement);
    // No notice: converged at the second iteration.
    EXPECT_EQ(s.find(message_text("CVCRVRMSG7")), std::string::npos);
}

} // namespace
} // namespace voran

namespace voran {
namespace {

TEST_F(CvcrColumn, DivergenceStops) {
    // E = 1e-3 everywhere: the first correction is far above 100.
    const std::string model = column_data({0.5, 0.5, 0.30, 0.08}, {1e-3, 1e-3, 1e-3, 1e-3}, 0.662);
    const int status = testing::exit_status_of([&] {
        open_exec_data(model + "CVCR\n4\n20.\n10 1.E-6\n0 0 0\n");
        while (next_keyword() && modex.keyword != "STOP") find_module_driver(modex.keyword)();
    });
    EXPECT_EQ(status, 1);
    EXPECT_EQ(read_file("etude_calc.mesg").substr(0, 5), " 9999");
    const std::string line = "VOTRE CALCUL DIVERGE. LES MODULES FORFAITAIRES QUE VOUS AVEZ CHOISIS DANS LES COUCHES "
                             "VISCOELASTIQUES OU ELASTIQUES NON LINEAIRES SONT SANS DOUTE TROP FAIBLES.";
    EXPECT_NE(screen().find(line + "\n"), std::string::npos) << screen();
    EXPECT_NE(read_file("etude_calc.list").find(line), std::string::npos);
}

} // namespace
} // namespace voran
