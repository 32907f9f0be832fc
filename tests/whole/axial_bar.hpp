// A straight bar along x for whole runs of the harmonic modules: N cells of
// 4-node quadrilaterals or 8-node hexahedra, clamped axially at x = 0 and
// loaded (or moved) axially at x = L.
#pragma once

#include <sstream>
#include <string>

namespace voran::whole {

// A straight bar of N cells along x, length 1 and square section h x h (h
// thick in plane strain), E = 100, rho = 1, nu = 0 (a one-dimensional
// field): the wave number is k = omega / 10.
inline constexpr double kLength = 1.0, kSide = 0.1, kYoung = 100.0, kRho = 1.0, kForce = 1.0;

struct Bar {
    std::string type; // MBQ4 or MTH8
    int n = 20;       // cells along the bar
    int ndim() const { return type == "MTH8" ? 3 : 2; }
    // Nodes per cross-section and the node at rank i along x of section s.
    int per_section() const { return ndim() == 3 ? 4 : 2; }
    int node(int i, int s) const { return s * (n + 1) + i + 1; }
    int nnt() const { return per_section() * (n + 1); }
    double area() const { return ndim() == 3 ? kSide * kSide : kSide; }
};

// end_displacement != 0: instead of the load F, the axial displacement of
// the section x = L is prescribed, and there is no load case.
inline std::string bar_model(const Bar &b, double end_displacement = 0.0) {
    std::ostringstream d;
    d.precision(17);
    d << "COOR\n1 0\n" << b.nnt() << ' ' << b.ndim() << '\n';
    // Sections: (y, z) = (0, 0), (h, 0), then in 3D (0, h), (h, h).
    for (int s = 0; s < b.per_section(); ++s)
        for (int i = 0; i <= b.n; ++i) {
            d << kLength * i / b.n << ' ' << (s % 2) * kSide;
            if (b.ndim() == 3) d << ' ' << (s / 2) * kSide;
            d << '\n';
        }
    const int nn = b.ndim() == 3 ? 8 : 4;
    d << "ELEM\n1 0\n" << b.n << " 1\n";
    for (int e = 0; e <= b.n; ++e) d << nn * e + 1 << (e == b.n ? "\n" : " ");
    for (int i = 0; i < b.n; ++i) {
        d << b.node(i, 0) << ' ' << b.node(i + 1, 0) << ' ' << b.node(i + 1, 1) << ' ' << b.node(i, 1);
        if (b.ndim() == 3)
            d << ' ' << b.node(i, 2) << ' ' << b.node(i + 1, 2) << ' ' << b.node(i + 1, 3) << ' ' << b.node(i, 3);
        d << '\n';
    }
    for (int i = 0; i < b.n; ++i) d << b.type << ((i + 1) % 10 == 0 || i + 1 == b.n ? "\n" : " ");
    for (int i = 0; i < b.n; ++i) d << 1 << ((i + 1) % 20 == 0 || i + 1 == b.n ? "\n" : " ");
    d << "bar\n" << (b.ndim() == 3 ? "1 " : "1 1 ") << kRho << ' ' << kYoung << " 0.0\n";
    // Axial displacement held on the section x = 0; the transverse rigid
    // motions held at its first nodes.
    d << "COND\n1\nNUL\n2\n" << b.per_section();
    for (int s = 0; s < b.per_section(); ++s) d << ' ' << b.node(0, s);
    d << '\n' << (b.ndim() == 3 ? "1 0 0" : "1 0") << '\n';
    d << "2\n1 " << b.node(0, 0) << '\n' << (b.ndim() == 3 ? "0 1 1" : "0 1") << '\n';
    if (b.ndim() == 3) d << "2\n1 " << b.node(0, 1) << "\n0 0 1\n";
    d << "0\n";
    if (end_displacement != 0.0) {
        d << "IMP\n2\n" << b.per_section();
        for (int s = 0; s < b.per_section(); ++s) d << ' ' << b.node(b.n, s);
        d << "\n1\n";
        for (int s = 0; s < b.per_section(); ++s) d << end_displacement << ' ';
        d << "\n0\n";
        return d.str();
    }
    // F shared by the nodes of the section x = L.
    d << "CHAR\n1\nSOL\n0\n2\n" << b.per_section();
    for (int s = 0; s < b.per_section(); ++s) d << ' ' << b.node(b.n, s);
    d << "\n1\n";
    for (int s = 0; s < b.per_section(); ++s) d << kForce / b.per_section() << ' ';
    d << "\n0\n";
    return d.str();
}

} // namespace voran::whole
