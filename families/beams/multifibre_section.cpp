// Multifibre beams: the fibre laws' parameter counts, the walk over a
// group's fibres and laws, the element frames, the section sums and the
// torsion factor, the frame of an inclined fibre.
#include "families/beams/multifibre.hpp"

#include "kernel/fortio/format.hpp"
#include "kernel/lineio.hpp"
#include "kernel/stop.hpp"
#include "records/kernel.hpp"

#include <cmath>
#include <limits>
#include <string>

namespace voran {

namespace {

double dot(const Vec3 &a, const Vec3 &b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

Vec3 cross(const Vec3 &a, const Vec3 &b) {
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

// The chord of the two end nodes: its length and unit vector.
double chord(FView<double> vcore, Vec3 &x) {
    for (int32_t d = 0; d < 3; ++d) x[std::size_t(d)] = vcore(4 + d) - vcore(1 + d);
    const double l = std::sqrt(dot(x, x));
    for (double &c : x) c /= l;
    return l;
}

// The first principal axis of inertia along the beam: the report on the
// screen and the listing, then the end of the run.
[[noreturn]] void axis_along_beam(FView<double> vcore, FView<double> vpg) {
    FItems values{vpg(3), vpg(4), vpg(5)};
    for (int32_t k = 1; k <= 6; ++k) values.emplace_back(vcore(k));
    constexpr std::string_view format = "(//,10X,'PREMIER AXE D''INERTIE (',3E12.5,') CONFONDU AVEC',/,10X,"
                                        "'L''AXE DE LA POUTRE DE COORDONNEES :',6E12.5,//,10X,"
                                        "'ERREUR D UTILISATION ** ARRET DU PROGRAMME **')";
    for (int unit : {eclav.screen, esexe.listing_unit}) fwrite_items(unit, format, values);
    // A reference vector that gives no plane: an incorrect value.
    stop_at_once({}, 1001);
}

// The pre-rotation phi (g6, degrees) to first order.
double pre_rotation(FView<double> vpg) { return vpg(6) * 0.017453292519943295; }

// Sums over the fibres of a group; the torsion factor from g7 and g8.
SectionSums sums(const FibreGroup &group) {
    SectionSums s;
    const double yc = group.yc(), zc = group.zc();
    for (const Fibre &f : group.fibres()) {
        const double a = f.area, y = f.y0, z = f.z0;
        s.area += a;
        s.ay += a * y;
        s.az += a * z;
        s.ayz += a * y * z;
        s.iz += a * y * y;
        s.iy += a * z * z;
        s.ip += a * ((y - yc) * (y - yc) + (z - zc) * (z - zc));
    }
    if (s.area != 0.0) {
        s.yg = s.ay / s.area;
        s.zg = s.az / s.area;
    }
    const double given = group.vpg(8), divisor = group.vpg(7);
    // Without a given torsion constant, J is estimated from the bending
    // inertias; the factor J / Ip makes the fibres' G A r^2 sum to G J.
    s.defined = !(given == 0.0 && s.iy + s.iz == 0.0) && !(divisor != 0.0 && s.ip == 0.0);
    if (!s.defined) return s;
    const double j = given != 0.0 ? given : 4.0 * s.iy * s.iz / (s.iy + s.iz);
    if (divisor != 0.0)
        s.factor = j / (s.ip * divisor);
    else if (s.ip != 0.0)
        s.factor = j / s.ip;
    return s;
}

FibreGroup fibre_group(FView<int32_t> kprop, FView<double> vpg, bool prestressed) {
    return FibreGroup{kprop, FView<double>(), vpg, prestressed};
}

} // namespace

int32_t kel14(int32_t model) {
    // Parameter counts by model number (every real the model's law reads:
    // the normal of model 20, Hill's seven of 46, law 2 of 77, the plastic
    // parts of 92 to 94 from VPROP(11)); the models not listed have none.
    struct Count {
        int32_t count;
        int32_t models[16];
    };
    static constexpr Count table[] = {
        {3, {1, 110, 111, 112, 113}},
        {7, {2, 4, 5, 14, 32, 33, 105}},
        {6, {3, 10, 13, 50, 51, 88, 108}},
        {9, {8, 9, 16, 20, 26, 29, 41, 47, 53, 61, 62, 63, 77, 78, 82, 96}},
        {4, {11}},
        {5, {12, 15, 19, 24, 42}},
        {11, {17, 25, 30, 38, 40, 95}},
        {8, {18, 21, 22, 23, 44, 45, 49, 83, 106}},
        {23, {27}},
        {16, {28, 31, 92}},
        {17, {34, 93}},
        {14, {35}},
        {21, {36}},
        {10, {37, 39, 46, 54, 76}},
        {12, {48, 79}},
        {20, {52}},
        {84, {80}},
        {13, {81, 90}},
        {22, {94}},
        {30, {89}},
        {15, {91}},
    };
    if (model < 1 || model > 120) return 0;
    for (const Count &c : table)
        for (int32_t m : c.models)
            if (m == model) return c.count;
    return 0;
}

int32_t fibre_law_index(double word) {
    if (!(word > -2147483648.0 && word < 2147483648.0)) return 0;
    return static_cast<int32_t>(word);
}

FibreLaw FibreGroup::law(int32_t index) const {
    if (index < 1 || index > nlois()) return {};
    if (prestressed && imod() == 106) return {true, kprop(5 * index + 1), kprop(5 * index + 4)};
    return {true, kprop(2 * index + 3), kprop(2 * index + 4)};
}

Fibre FibreGroup::fibre_at(int64_t start, int32_t rank) const {
    Fibre f;
    f.rank = rank;
    f.start = start;
    f.law = law(fibre_law_index(vpg(start)));
    f.area = vpg(start + 1);
    f.y0 = f.yl = vpg(start + 2);
    f.z0 = f.zl = vpg(start + 3);
    f.inclined = prestressed && f.law.type == kInclinedFibreLaw;
    if (f.inclined) {
        f.yl = vpg(start + 4);
        f.zl = vpg(start + 5);
    }
    return f;
}

std::vector<Fibre> FibreGroup::fibres() const {
    std::vector<Fibre> list;
    int64_t start = 9;
    for (int32_t rank = 1; rank <= nfib(); ++rank) {
        list.push_back(fibre_at(start, rank));
        start += list.back().inclined ? 6 : 4;
    }
    return list;
}

FibreFrame basomf(FView<double> vcore, FView<double> vpg) {
    FibreFrame frame;
    BeamAxes &a = frame.axes;
    frame.l = chord(vcore, a.x);
    Vec3 w{vpg(3), vpg(4), vpg(5)};
    const double h = dot(w, a.x);
    for (int32_t d = 0; d < 3; ++d) w[std::size_t(d)] -= h * a.x[std::size_t(d)];
    const double lw = std::sqrt(dot(w, w));
    if (lw < 1e-5) axis_along_beam(vcore, vpg);
    for (double &c : w) c /= lw;
    const Vec3 z0 = cross(a.x, w);
    const double phi = pre_rotation(vpg);
    for (int32_t d = 0; d < 3; ++d) {
        const std::size_t i = std::size_t(d);
        a.y[i] = w[i] + phi * z0[i];
        a.z[i] = z0[i] - phi * w[i];
    }
    return frame;
}

FibreFrame baso14(FView<double> vcore, FView<double> vpg) { return basomf(vcore, vpg); }

FibreFrame lgac14(FView<double> vcore, FView<double> u, FView<double> vpg) {
    FibreFrame frame;
    BeamAxes &a = frame.axes;
    frame.l = chord(vcore, a.x);
    // Rotation matrix of the half-angle tangents of node 1's rotation.
    const double f = std::tan(u(4) / 2.0), g = std::tan(u(5) / 2.0), h = std::tan(u(6) / 2.0);
    const double o = 2.0 / (1.0 + f * f + g * g + h * h);
    const Vec3 c1{1.0 - o * (g * g + h * h), o * (f * g + h), o * (f * h - g)};
    const Vec3 c2{o * (f * g - h), 1.0 - o * (f * f + h * h), o * (g * h + f)};
    const Vec3 c3{o * (f * h + g), o * (g * h - f), 1.0 - o * (f * f + g * g)};
    // The smallest rotation that brings c1 onto x.
    Vec3 p = cross(c1, a.x);
    const double q = 1.0 + dot(c1, a.x);
    for (double &c : p) c /= q;
    const double k = 2.0 / (1.0 + dot(p, p));
    auto turned = [&](const Vec3 &t) {
        const Vec3 pt = cross(p, t), ppt = cross(p, pt);
        return Vec3{t[0] + k * (pt[0] + ppt[0]), t[1] + k * (pt[1] + ppt[1]), t[2] + k * (pt[2] + ppt[2])};
    };
    const Vec3 y0 = turned(c2), z0 = turned(c3);
    const double phi = pre_rotation(vpg);
    const Vec3 xy = cross(a.x, y0), xz = cross(a.x, z0);
    for (int32_t d = 0; d < 3; ++d) {
        const std::size_t i = std::size_t(d);
        a.y[i] = y0[i] + phi * xy[i];
        a.z[i] = z0[i] + phi * xz[i];
    }
    return frame;
}

SectionSums torsmf(int32_t nfib, FView<double> vpg) {
    FArray<int32_t> kprop(4);
    kprop.fill(0);
    kprop(3) = nfib;
    return sums(fibre_group(kprop.view(), vpg, false));
}

SectionSums tors14(int32_t /*nfib*/, FView<int32_t> kprop, FView<double> vpg) {
    return sums(fibre_group(kprop, vpg, true));
}

SectionSums section_sums(const FibreGroup &group) { return sums(group); }

InclinedFibre inclined_fibre(const Fibre &fibre, double l) {
    InclinedFibre f;
    f.a = (fibre.yl - fibre.y0) / l;
    f.b = (fibre.zl - fibre.z0) / l;
    f.s = std::sqrt(1.0 + f.a * f.a + f.b * f.b);
    f.c = 1.0 / f.s;
    const double r = std::sqrt(1.0 + f.a * f.a);
    f.f = {{{1.0 / f.s, f.a / f.s, f.b / f.s},
            {-f.a / r, 1.0 / r, 0.0},
            {-f.b / (f.s * r), -f.a * f.b / (f.s * r), (1.0 + f.a * f.a) / (f.s * r)}}};
    return f;
}

void undefined_fibre_law(int32_t type, std::string_view tail, int32_t indent, std::string_view routine,
                         bool screen_too) {
    const std::string law = fformat("(I3)", type).front();
    std::vector<std::string> lines(4, "");
    lines.push_back(std::string(15, ' ') + "Le modele materiel numero " + law + std::string(tail));
    lines.push_back(std::string(std::size_t(15 + indent), ' ') + "STOP dans " + std::string(routine));
    for (int32_t k = 0; k < 3; ++k) lines.emplace_back("");
    for (const std::string &line : lines) wlig("l", line);
    if (screen_too)
        for (const std::string &line : lines) wlig("e", line);
    stop_at_once({});
}

} // namespace voran
