// What the benchmark generators of LINE studies share: the list writer of
// the data file, the skyline figures of the numbering, the LVA of each
// solver path, the LINE module and the sizing file.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <ostream>
#include <sstream>
#include <string>

// Writes values a few to a line: the data reader takes any line break.
class ListWriter {
  public:
    explicit ListWriter(std::ostream &out, std::size_t width = 72) : out_(out), width_(width) {}
    template <class T> void add(const T &value) {
        std::ostringstream s;
        s << value;
        const std::string text = s.str();
        if (!line_.empty() && line_.size() + 1 + text.size() > width_) flush();
        if (!line_.empty()) line_ += ' ';
        line_ += text;
    }
    void flush() {
        if (!line_.empty()) out_ << line_ << '\n';
        line_.clear();
    }
    ~ListWriter() { flush(); }

  private:
    std::ostream &out_;
    std::size_t width_;
    std::string line_;
};


// Equations of the run's numbering and its skyline profile (the terms above
// the diagonal, which is stored apart).
struct Profile {
    int64_t neq = 0, terms = 0, hmax = 0, hmean = 0;
};

inline bool known_path(const std::string &mode) {
    return mode == "memory" || mode == "blocks" || mode == "mul" || mode == "mulio" || mode == "par";
}

// LVA is a 4-byte word: the in-memory skyline is possible up to 2.1E9 terms.
constexpr int64_t kLvaMax = 2147483000;

// The LVA of a path: "blocks" blocks of an eighth of the profile, never
// shorter than what the storage plan accepts (a fifth of the square of the
// mean height, the longest column); "memory" the whole profile; the sparse
// paths `sparse`.
inline int64_t lva_for(const Profile &p, const std::string &mode, int64_t sparse) {
    int64_t lva = sparse;
    if (mode == "blocks")
        lva = 2 * std::max({p.terms / 8, p.hmean * p.hmean / 5 + 1, p.hmax + 1}) + 1000;
    else if (mode == "memory")
        lva = p.terms + p.terms / 10 + 1000000;
    return std::min(lva, kLvaMax);
}

// Module LINE (or MODE: the 10 lowest eigenpairs, FLAM: the 5 lowest
// buckling factors; VD = 0, default subspace and tolerance) on the path,
// then the end of the data file.
inline void write_line_module(std::ostream &out, const std::string &mode, const std::string &module = "LINE") {
    if (module == "MODE")
        out << "MODE\n0\n2\n0.\n10\n0\n0.\n0\n0\n0\n";
    else if (module == "FLAM")
        out << "FLAM\n0\n0.\n5\n0\n0.\n0\n0\n";
    else if (module == "DYNI")
        // 200 steps of 1 ms from rest under the load case, with the time
        // reports of the assembly, the factorisation and every step.
        out << "DYNI\n1 0\n201\n0. 1.E-3\n";
    else if (module == "RODO1" || module == "RODO4")
        // 100 dynamic increments of 1 ms, the load case applied at the
        // first; IMET 1 or 4; the results file keeps the last increment.
        out << "RODO\n1\n100 10 1.E-8\n" << module.substr(4)
            << "\n1\nTIM\n0. 100*1.E-3\nCFT\n1. 99*0.\nSRE\n99*0 1\n";
    else if (module == "LINC")
        out << "LINC\n1.0\n0.001 0.01\n"; // OMG, AMK, AMM
    else if (module == "GTEP")
        // The load raised in 5 steps, full Newton to TOL 1e-8.
        out << "GTEP\n0 1e-8\n6\n0. 1. 1. 1. 1. 1.\nCFT\n0. 0.2 0.4 0.6 0.8 1.\n";
    else if (module == "MCCB")
        // 20 steps of 1 day of the hydrating block under the load case, at
        // a constant hydration degree and temperature, full Newton to TOL
        // 1e-8.
        out << "MCCB\n0 1e-8\n21\n0. 20*1.\nTHH\n1\n.9 20.\n";
    else
        out << "LINE\n1\n0 0\n";
    // The program's default ordering: METIS on the graph of the nodes.
    if (mode == "mul") out << "MUL\n1 0\n";
    if (mode == "mulio") out << "MUL\n1 1\n";
    if (mode == "par") out << "PAR\n";
    out << "STOP\n";
}

inline void write_sizing(const std::string &dir, int64_t lva, int64_t lwa) {
    std::ofstream sizing(dir + "/DEDIVA");
    sizing << lva << ' ' << lwa << '\n';
}
