// The site of module ZEZE: block COR (the terrain profile) and block TUR
// inside it (the air, the wind axes and the turbulence zones).  Each node
// gets its abscissa along the profile axis, its height above the terrain
// and its turbulence zone.
//
// Block COR: the line "COR"; INDA, INDB (the nodes that orient the profile
// axis in plan); DX, DZ (abscissa and height of node INDA in the profile's
// frame); the ICOOR points (x, z) of the profile.  Block TUR: the line
// "TUR"; RHO; the three rows of DVENT; for ITURB > 1 the upper limits of
// zones 1 to ITURB - 1, one a line; per zone its 24 values (U10, z0, the
// intensities, length scales and coherence coefficients, the spectrum type).
#include "modules/wind/zeze.hpp"

#include "kernel/fortio/format.hpp"
#include "kernel/messages.hpp"
#include "kernel/stop.hpp"
#include "model/data_records.hpp"
#include "records/kernel.hpp"
#include "records/model.hpp"

#include <cmath>
#include <string>
#include <vector>

namespace voran {

namespace {

double profile_x(int32_t k) { return zeze_m::vcorp(2 * int64_t{k} - 1); }
double profile_z(int32_t k) { return zeze_m::vcorp(2 * int64_t{k}); }

// Abscissa of every node along the profile axis.  An axis along global x or
// y gives the signed coordinate from A plus DX; an oblique one the plan
// distance from the line L through A perpendicular to AB, plus DX.
void node_abscissae(int32_t inda, int32_t indb, double dx) {
    const double xa = node_coordinate(inda, 1), ya = node_coordinate(inda, 2);
    const double xb = node_coordinate(indb, 1), yb = node_coordinate(indb, 2);
    for (int32_t n = 1; n <= codl.nnt; ++n) {
        const double x = node_coordinate(n, 1), y = node_coordinate(n, 2);
        double d = 0.0;
        if (ya - yb == 0.0) {
            d = (x - xa) + dx;
        } else if (xa - xb == 0.0) {
            d = (y - ya) + dx;
        } else {
            // F, the foot on L (slope -s) of the perpendicular from the node.
            const double s = (xa - xb) / (ya - yb);
            const double xf = (y - ya - x / s - s * xa) / (-1.0 / s - s);
            const double yf = (xf - xa) * (-s) + ya;
            d = std::sqrt((x - xf) * (x - xf) + (y - yf) * (y - yf)) + dx;
        }
        zeze_m::vdist(n) = d;
    }
}

// Height of every node above the terrain interpolated at its abscissa on
// the segment x_k <= d < x_k+1 (the last such segment); 0 outside the
// profile.
void node_heights(int32_t inda, double dz) {
    const double za = node_coordinate(inda, 3);
    for (int32_t n = 1; n <= codl.nnt; ++n) {
        const double d = zeze_m::vdist(n);
        for (int32_t k = 1; k < profi.icoor; ++k) {
            const double x1 = profile_x(k), x2 = profile_x(k + 1);
            if (x1 <= d && d < x2) {
                const double g = profile_z(k) + (profile_z(k + 1) - profile_z(k)) * (d - x1) / (x2 - x1);
                zeze_m::velev(n) = (node_coordinate(n, 3) - za) + dz - g;
            }
        }
    }
}

void print_profile() {
    const int32_t lu = esexe.listing_unit;
    fwrite(lu, "(5X,'PROFIL DU TERRAIN',/,5X,17('-'),//,13X,'COORDONNEES')");
    fwrite(lu, "(/5X,'NOEUD          X''        Z',/)");
    for (int32_t k = 1; k <= profi.icoor; ++k)
        fwrite(lu, "(5X,I3,'      ',F8.2,'   ',F8.2)", k, profile_x(k), profile_z(k));
}

void print_nodes() {
    const int32_t lu = esexe.listing_unit;
    fwrite(lu, "(/,5X,'ELEVATION  DES  NOEUDS',//,5X,'  NOEUD     ELEVATION   TURBULENCE',/)");
    for (int32_t n = 1; n <= codl.nnt; ++n)
        fwrite(lu, "(6X,I4,6X,F8.2,7X,I4)", n, zeze_m::velev(n), zeze_m::ktytrb(n));
}

void print_turbulence(const WindAxes &dvent) {
    const int32_t lu = esexe.listing_unit;
    fwrite(lu, "(//,5X,'CARACTERISATION DE LA TURBULENCE',/,5X,32('-'),//,5X,"
               "'COSINUS DIRECTEURS DEFINISSANT LA DIRECTION DU VENT',//,5X,'        AXE     X      Y      Z',/)");
    for (int32_t i = 1; i <= 3; ++i)
        fwrite(lu, "(13X,I2,2X,F6.3,2X,F6.3,2X,F6.3)", i, dvent(i, 1), dvent(i, 2), dvent(i, 3));
    fwrite(lu, "(/5X,'DENSITE DE L''AIR :',F10.6)", vent.rho);
    for (int32_t i = 1; i <= profi.iturb; ++i) {
        const FView<double> z = zeze_m::vturb.at(int64_t{kZoneWords} * (i - 1) + 1);
        fwrite(lu, "(//,5X,'ZONE DE TURBULENCE :',I4,/,5X,/)", i);
        fwrite(lu, "(15X,'Limite de la zone de turbulence...............=',F10.2)", z(1));
        fwrite(lu, "(15X,'Vitesse de reference U10......................=',F10.2)", z(2));
        fwrite(lu, "(15X,'Rugosite......................................=',F10.2)", z(3));
        fwrite(lu, "(15X,'Intesites de turbulence \"u\", \"v\" et \"w\".......=',3F10.2)", z(4), z(5), z(6));
        fwrite(lu, "(15X,'Echelles de turbulence Lxu,Lxv et Lxw.........=',3F10.2)", z(7), z(8), z(9));
        fwrite(lu, "(15X,'Echelles de turbulence Lyu,Lyv et Lyw.........=',3F10.2)", z(10), z(11), z(12));
        fwrite(lu, "(15X,'Echelles de turbulence Lzu,Lzv et Lzw.........=',3F10.2)", z(13), z(14), z(15));
        fwrite(lu, "(15X,'Coefficients de coherence Cxu,Cxv et Cxw......=',3F10.2)", z(16), z(17), z(18));
        fwrite(lu, "(15X,'Coefficients de coherence Cyu,Cyv et Cyw......=',3F10.2)", z(19), z(20), z(21));
        fwrite(lu, "(15X,'Coefficients de coherence Czu,Czv et Czw......=',3F10.2)", z(22), z(23), z(24));
        fwrite(lu, "(15X,'Type de spectre.................................=',F5.0,/)", z(25));
    }
}

// Zone i covers the abscissae from the limit of zone i - 1 (0 for zone 1)
// up to its own, a later zone taking over where two overlap.  A node that
// no zone covers takes the nearest: zone 1 below 0, the last zone at or
// beyond its limit.
void node_zones() {
    const int32_t iturb = profi.iturb;
    zeze_m::ktytrb.fill(0);
    for (int32_t i = 1; i <= iturb; ++i) {
        const double lower = i == 1 ? 0.0 : zeze_m::vturb(int64_t{kZoneWords} * (i - 2) + 1);
        const double upper = zeze_m::vturb(int64_t{kZoneWords} * (i - 1) + 1);
        for (int32_t n = 1; n <= codl.nnt; ++n) {
            const double d = zeze_m::vdist(n);
            if (lower <= d && d < upper) zeze_m::ktytrb(n) = i;
        }
    }
    for (int32_t n = 1; n <= codl.nnt; ++n)
        if (zeze_m::ktytrb(n) == 0) zeze_m::ktytrb(n) = zeze_m::vdist(n) < 0.0 ? 1 : iturb;
}

void check_node(int32_t n, std::string_view name) {
    if (n < 1 || n > codl.nnt) ervali("LECPROF", name, n);
}

} // namespace

void lecprof(WindAxes &dvent) {
    const RecordPlace place{"ZEZE", "COR "};
    expect_sub_keyword("COR", "(/5X,'LE SOUS MOT CLE \"',A,'\" N''EXISTE PAS')");
    int32_t inda = 0, indb = 0;
    read_values(place, "INDA,INDB ORIENTATION PROFIL", inda, indb);
    check_node(inda, "INDA");
    check_node(indb, "INDB");
    double dx = 0.0, dz = 0.0;
    read_values(place, "DX,DZ (DECALAGE / NOEUD REF)", dx, dz);
    read_new_array(place, "COORD. DU PROFIL DU TERRAIN", zeze_m::vcorp, 2 * int64_t{profi.icoor});
    node_abscissae(inda, indb, dx);
    node_heights(inda, dz);
    print_profile();
    lecturb(dvent);
    print_nodes();
}

void lecturb(WindAxes &dvent) {
    const RecordPlace place{"ZEZE", "TUR "};
    expect_sub_keyword("TUR");
    read_values(place, "RHO (DENSITE DE L AIR)", vent.rho);
    for (int32_t i = 1; i <= 3; ++i)
        read_values(place, "DVENT(I,J),J=1,3 (DIR VENT)", dvent(i, 1), dvent(i, 2), dvent(i, 3));

    // The upper limits of the zones; the last zone ends with the profile.
    const int32_t iturb = profi.iturb;
    const double end = profile_x(profi.icoor);
    std::vector<double> limits;
    for (int32_t i = 1; i < iturb; ++i) {
        double limit = 0.0;
        read_values(place, "LIMITE SUP. DE CHAQUE ZONE", limit);
        if (limit > end) stop_at_once(fformat("('DEPASSEMENT DU PROFIL POUR LA ZONE DE TURB.:',I3)", i), 1001);
        limits.push_back(limit);
    }
    limits.push_back(end);

    // The zone records, once the limits have shown that ITURB zones follow.
    zeze_m::vturb.deallocate();
    zeze_m::vturb.allocate(int64_t{kZoneWords} * iturb);
    zeze_m::vturb.fill(0.0);
    for (int32_t i = 1; i <= iturb; ++i) {
        const int64_t first = int64_t{kZoneWords} * (i - 1) + 1;
        zeze_m::vturb(first) = limits[static_cast<std::size_t>(i - 1)];
        read_array(place, "CARACT. DE LA TURBULENCE", zeze_m::vturb.at(first + 1), kZoneWords - 1);
        // The mean speed U10 ln(z / z0) / ln(10 / z0): a reference speed
        // not negative, a roughness length positive.
        const std::string zone = "(" + std::to_string(i) + ")";
        check_datum_range("LECTURB", "ZEZE TUR", "U10" + zone, zeze_m::vturb(first + 1), at_least(0.0));
        check_datum_range("LECTURB", "ZEZE TUR", "Z0" + zone, zeze_m::vturb(first + 2), above(0.0));
    }
    print_turbulence(dvent);
    node_zones();
}

} // namespace voran
