// The single degree of freedom of the LINC runs: a spring k from the fixed
// node 1 to node 2, which carries a mass m and a unit force (load case 1),
// damped by Rayleigh's AMK K + AMM M or by a damping element c.
#pragma once

#include <sstream>
#include <string>

namespace voran::whole {

constexpr double kStiffness = 100.0, kMass = 1.0, kDamping = 0.2;

// damper: a damping element c on node 2 in place of the Rayleigh term.
inline std::string sdof_data(double omg, double amk, double amm, bool damper) {
    std::ostringstream d;
    d.precision(17);
    d << "EXEC\nCOOR\n1 0\n2 2\n0. 0.\n1. 0.\nELEM\n1 0\n";
    if (damper)
        d << "3 3\n1 3 4 5\n1 2 2 2\nSP1R SP1M SP1A\n1 2 3\n";
    else
        d << "2 2\n1 3 4\n1 2 2\nSP1R SP1M\n1 2\n";
    d << "spring\n0 " << kStiffness << ' ' << -kStiffness << ' ' << kStiffness << "\nmass\n0 " << kMass << '\n';
    if (damper) d << "damper\n0 " << kDamping << '\n';
    d << "COND\n1\nNUL\n2\n1 1\n1\n0\n";
    d << "CHAR\n1\nSOL\n0\n2\n1 2\n1\n1.0\n0\n";
    d << "IMPR\n2 2\nLINC\n" << omg << '\n' << amk << ' ' << amm << "\nSTOP\n";
    return d.str();
}

// The cases of the whole and the in-process runs: below the resonance
// (OMG = 5) and at it (OMG = 10), with Rayleigh damping AMK = c / k or the
// damping element.
struct SdofCase {
    const char *name;
    double omg, amk;
    bool damper;
};
inline constexpr SdofCase kSdofCases[] = {{"RayleighBelowResonance", 5.0, 0.002, false},
                                          {"RayleighAtResonance", 10.0, 0.002, false},
                                          {"DamperBelowResonance", 5.0, 0.0, true},
                                          {"DamperAtResonance", 10.0, 0.0, true}};

} // namespace voran::whole
