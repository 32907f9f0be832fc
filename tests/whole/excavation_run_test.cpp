// Whole LINE runs of load type DEC: the circular opening in a plane-strain
// ring under an isotropic in-situ stress, against the Lame solution.
#include "diffusion_data.hpp"
#include "results_reader.hpp"
#include "study.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>
#include <numbers>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace voran::whole {
namespace {

// An unformatted sequential file: big-endian records framed by their
// length before and after.
class BinaryRecords {
  public:
    void i4(int32_t v) {
        for (int s = 24; s >= 0; s -= 8) record_.push_back(static_cast<char>((static_cast<uint32_t>(v) >> s) & 0xff));
    }
    void r8(double v) {
        uint64_t bits = 0;
        std::memcpy(&bits, &v, 8);
        for (int s = 56; s >= 0; s -= 8) record_.push_back(static_cast<char>((bits >> s) & 0xff));
    }
    void end_record() {
        std::string framed;
        std::swap(framed, record_);
        BinaryRecords length;
        length.i4(static_cast<int32_t>(framed.size()));
        file_ += length.record_ + framed + length.record_;
    }
    const std::string &file() const { return file_; }

  private:
    std::string record_, file_;
};

// A restart file of the non-linear modules in which every element holds the
// stress (xx, yy, xy, zz) at each of 9 points.
std::string restart_file(int elements, const double stress[4]) {
    BinaryRecords f;
    for (int r = 1; r <= 4; ++r) {
        f.i4(1);
        f.r8(0.0);
        f.end_record();
    }
    const int n = elements * 9 * 4;
    f.i4(n);
    f.i4(1);
    f.end_record();
    f.i4(n);
    for (int e = 0; e < elements * 9; ++e)
        for (int c = 0; c < 4; ++c) f.r8(stress[c]);
    f.end_record();
    return f.file();
}

constexpr double kE = 1.0e4, kNu = 0.3, kP0 = 100.0, kA = 1.0, kR = 20.0;

// A ring of MBQ8 from the wall r = a out to r = R, nr cells across, sizes
// growing geometrically, nt cells around, mid-side nodes on the arcs.
struct Ring {
    int nr = 12, nt = 24;
    std::vector<std::array<double, 3>> xyz;
    std::map<std::pair<int, int>, int> number; // (radial half-step, angular half-step) -> node
    std::vector<MeshElement> cells;

    double radius(int k) const {
        const double q = std::pow(kR / kA, 1.0 / nr);
        if (k % 2 == 0) return kA * std::pow(q, k / 2);
        return (radius(k - 1) + radius(k + 1)) / 2;
    }
    int node(int k, int h) {
        h = (h + 2 * nt) % (2 * nt);
        const auto key = std::make_pair(k, h);
        if (auto it = number.find(key); it != number.end()) return it->second;
        const double r = radius(k), t = std::numbers::pi * h / nt;
        xyz.push_back({r * std::cos(t), r * std::sin(t), 0.0});
        number[key] = static_cast<int>(xyz.size());
        return static_cast<int>(xyz.size());
    }
    Ring() {
        for (int h = 0; h < 2 * nt; ++h)
            for (int k = 0; k <= 2 * nr; ++k)
                if (k % 2 == 0 || h % 2 == 0) node(k, h);
        for (int j = 0; j < nt; ++j)
            for (int i = 0; i < nr; ++i) {
                const int k = 2 * i, h = 2 * j;
                cells.push_back({{node(k, h), node(k + 2, h), node(k + 2, h + 2), node(k, h + 2), node(k + 1, h),
                                  node(k + 2, h + 1), node(k + 1, h + 2), node(k, h + 1)},
                                 "MBQ8",
                                 1});
            }
    }

    std::string data(const std::string &loads) const {
        std::ostringstream d;
        d << "EXEC\n" << mesh_records(xyz, 2, cells, {"1 1 0. " + real(kE) + " " + real(kNu)});
        // The outer edge held.
        d << "COND\n1\nIMP\n";
        for (int h = 0; h < 2 * nt; ++h) {
            const int n = number.at({2 * nr, h});
            for (int rank : {1, 2}) d << "2\n1 " << n << '\n' << rank << "\n0.\n";
        }
        d << "0\nCHAR\n1\n" << loads << kLineWithPotentials;
        return d.str();
    }

    // The wall's faces: corner, arc middle, corner.
    std::string wall_faces() const {
        std::ostringstream d;
        d << nt << " 3\n";
        for (int j = 0; j < nt; ++j)
            d << number.at({0, 2 * j}) << ' ' << number.at({0, 2 * j + 1}) << ' ' << number.at({0, (2 * j + 2) % (2 * nt)})
              << '\n';
        return d.str();
    }
};

// Lame: the wall of a ring held at r = R moves by
// u(a) = p a (1 - a^2/R^2) / (2 mu + 2 (lambda + mu) a^2/R^2) under an
// internal pressure p; releasing the in-situ stress -p0 is p = -p0.
double lame_wall_displacement() {
    const double lambda = kE * kNu / ((1 + kNu) * (1 - 2 * kNu)), mu = kE / (2 * (1 + kNu));
    const double c = kA * kA / (kR * kR);
    return -kP0 * kA * (1 - c) / (2 * mu + 2 * (lambda + mu) * c);
}

// The radial and tangential displacements of every wall node.
void expect_lame_wall(const Ring &ring, const Study &study) {
    const std::vector<double> u = cho_nodal_vector(study.read("u.cho"));
    ASSERT_EQ(u.size(), 2 * ring.xyz.size());
    const double want = lame_wall_displacement();
    for (int h = 0; h < 2 * ring.nt; ++h) {
        const int n = ring.number.at({0, h});
        const double x = ring.xyz[size_t(n - 1)][0], y = ring.xyz[size_t(n - 1)][1];
        const double ux = u[size_t(2 * n - 2)], uy = u[size_t(2 * n - 1)];
        EXPECT_NEAR((ux * x + uy * y) / kA, want, 0.01 * std::fabs(want)) << "wall node " << n;
        EXPECT_NEAR((uy * x - ux * y) / kA, 0.0, 1e-3 * std::fabs(want)) << "wall node " << n;
    }
}

const double kInSitu[4] = {-kP0, -kP0, 0.0, -kP0};

TEST(ExcavationRuns, CircularOpeningReleasedOnItsWallFaces) {
    const Ring ring;
    // The ring listed +1: its wall nodes take the opposite of its internal
    // forces.
    const std::string dec = "DEC\n" + ring.wall_faces() + "1 1\n0\nrestart.bin\n";
    const Study study = run_voran_with(ring.data(dec), {{"restart.bin", restart_file(int(ring.cells.size()), kInSitu)}});
    ASSERT_EQ(study.exit_status, 0) << study.screen;
    expect_lame_wall(ring, study);
    keep_on_failure(study);
}

} // namespace
} // namespace voran::whole
