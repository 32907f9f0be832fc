// Study files of a long bar chain for timing module SUMO in a whole run.
//
//   sumo_chain [BARS] [MODES] [STEPS] [CQC_MODES] [DIR]
//
// Writes DIR/etude_calc.data, DIR/modes.bin and DIR/DEDIVA (default DIR:
// the current directory): a chain of BARS BB2 bars (default 100000, one
// equation each: node 1 fixed, the transverse motion held) under an
// acceleration along it, and an eigenmode file of CQC_MODES modes (default
// 50) of the fixed-free chain, lambda_k = ((2k - 1) pi / 2 L)^2 E / rho,
// phi_k(x) = sqrt(2 / m) sin(sqrt(lambda_k rho / E) x), second vector
// lambda_k M phi_k taken as lambda_k phi_k m / BARS (the file of an
// unshifted MODE).  Two SUMO modules follow: the time response of the MODES
// lowest modes (default 20) over STEPS steps (default 2000), only the last
// step stored, and the CQC combination of all CQC_MODES modes from a given
// displacement spectrum, with the bar forces.  DEDIVA leaves room for the
// retained modes in memory.
//
// Run it: bench/sumo_chain.sh BUILD [BARS] [MODES] [STEPS] [CQC_MODES]
// prints the wall time and the peak memory.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <numbers>
#include <string>
#include <vector>

namespace {

// The framed big-endian records of an unformatted sequential file.
class RecordWriter {
  public:
    explicit RecordWriter(const std::string &path) : out_(path, std::ios::binary) {}
    bool ok() const { return bool(out_); }
    void reals(const std::vector<double> &v) {
        std::string r;
        for (double d : v) {
            uint64_t x = 0;
            std::memcpy(&x, &d, 8);
            for (int s = 56; s >= 0; s -= 8) r += char((x >> s) & 0xff);
        }
        record(r);
    }
    void integer(int32_t v) {
        std::string r;
        for (int s = 24; s >= 0; s -= 8) r += char((uint32_t(v) >> s) & 0xff);
        record(r);
    }

  private:
    void record(const std::string &r) {
        std::string n;
        for (int s = 24; s >= 0; s -= 8) n += char((r.size() >> s) & 0xff);
        out_ << n << r << n;
    }
    std::ofstream out_;
};

} // namespace

int main(int argc, char **argv) {
    const int bars = argc > 1 ? std::atoi(argv[1]) : 100000;
    const int modes = argc > 2 ? std::atoi(argv[2]) : 20;
    const int steps = argc > 3 ? std::atoi(argv[3]) : 2000;
    const int cqc_modes = argc > 4 ? std::atoi(argv[4]) : 50;
    const std::string dir = argc > 5 ? argv[5] : ".";
    if (bars < 1 || modes < 1 || steps < 1 || cqc_modes < modes) {
        std::fprintf(stderr, "usage: sumo_chain [BARS] [MODES] [STEPS] [CQC_MODES >= MODES] [DIR]\n");
        return 2;
    }
    // Bars of length 1, E = rho = S = 1: a chain of length L = BARS and mass
    // m = BARS.
    const double length = bars, mass = bars;
    std::ofstream out(dir + "/etude_calc.data");
    if (!out) {
        std::fprintf(stderr, "cannot write in %s\n", dir.c_str());
        return 1;
    }
    const int nodes = bars + 1;
    out << "EXEC\nCOMT\nChain of " << bars << " bars, " << modes << " modes over " << steps << " steps, CQC of "
        << cqc_modes << " modes.\n\n";
    out << "COOR\n1 0\n" << nodes << " 2\n";
    for (int n = 0; n < nodes; ++n) out << n << ". 0.\n";
    out << "ELEM\n1 0\n" << bars << " 1\n";
    for (int e = 0; e <= bars; ++e) out << 2 * e + 1 << (e % 10 == 9 ? "\n" : " ");
    out << "\n";
    for (int e = 1; e <= bars; ++e) out << e << ' ' << e + 1 << (e % 10 == 0 ? "\n" : " ");
    out << "\n";
    for (int e = 1; e <= bars; ++e) out << "BB2\n";
    out << bars << "*1\nbars\n3 1. 1. 1.\n";
    out << "COND\n1\nIMP\n2\n1 1\n1\n0.\n2\n" << nodes << " ";
    for (int n = 1; n <= nodes; ++n) out << n << (n % 20 == 0 ? "\n" : " ");
    out << "\n2\n" << nodes << "*0.\n0\n";
    out << "CHAR\n1\nPOI\n1\n1 1 1. 0.\n";

    // The time response of the lowest modes, the last step stored.
    out << "SUMO\n0\nmodes.bin\n";
    for (int k = 1; k <= cqc_modes; ++k) out << (k <= modes ? "1" : "0") << (k % 20 == 0 ? "\n" : " ");
    out << "\n2\n" << steps + 1 << "\n0. 0.01\nAMO\n" << modes << "*0.05\nSRE\n" << steps << "*0 1\n0\n";
    // The CQC combination of every mode.
    out << "SUMO\n0\nmodes.bin\n" << cqc_modes << "*1\n3\n1\n" << cqc_modes << "*1.\nAMO\n" << cqc_modes
        << "*0.05\nSTOP\n";

    RecordWriter file(dir + "/modes.bin");
    if (!file.ok()) {
        std::fprintf(stderr, "cannot write in %s\n", dir.c_str());
        return 1;
    }
    file.reals({mass});
    file.integer(cqc_modes);
    std::vector<double> phi(static_cast<std::size_t>(bars)), second(phi.size());
    for (int k = 1; k <= cqc_modes; ++k) {
        const double wave = (2 * k - 1) * std::numbers::pi / (2 * length);
        const double lambda = wave * wave;
        for (int j = 1; j <= bars; ++j) {
            phi[std::size_t(j - 1)] = std::sqrt(2.0 / mass) * std::sin(wave * j);
            second[std::size_t(j - 1)] = lambda * phi[std::size_t(j - 1)] * mass / bars;
        }
        file.reals({lambda});
        file.reals(phi);
        file.reals(second);
    }
    // Room for the modes and the chain beside them.
    std::ofstream(dir + "/DEDIVA") << int64_t{cqc_modes} * bars * 2 + 4000000 << " 2000000\n";
    return 0;
}
