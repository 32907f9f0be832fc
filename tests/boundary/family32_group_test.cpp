// Family 32: the group reader prel32 (the degrees per node in the type
// names, the sizes, the print and the numbering) and the stops of the
// family.
#include "tests/boundary/face_mesh.hpp"

#include "boundary/boundary_elements.hpp"
#include "kernel/fortio/format.hpp"
#include "records/kernel.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace voran::testing {
namespace {

class Family32Group : public FaceSandbox {
  protected:
    FArray<int32_t> knte, kpnte, kpgre, ktrav, gkprop = FArray<int32_t>(50);
    FArray<std::string> ktype;
    FArray<double> gvprop = FArray<double>(700);

    // Elements of group 1 (types given), then one element of group 2; node
    // k of element e is 10 e + k, node n at (n, n^2, n^3): no three nodes
    // in a line.
    void model(const std::vector<std::string> &types, const std::vector<int32_t> &counts = {}) {
        const int32_t n = static_cast<int32_t>(types.size()) + 1;
        elem.nelt = n;
        ktype.allocate(n);
        kpgre.allocate(n);
        kpnte.allocate(n + 1);
        ktrav.allocate(n);
        std::vector<int32_t> list;
        kpnte(1) = 1;
        for (int32_t e = 1; e <= n; ++e) {
            ktype(e) = e < n ? types[e - 1] : std::string("FTT3    ");
            kpgre(e) = e < n ? 1 : 2;
            const int32_t nodes = e < n && !counts.empty() ? counts[e - 1] : ktype(e).substr(2, 2) == "Q4" ? 4 : 3;
            for (int32_t k = 1; k <= nodes; ++k) list.push_back(10 * e + k);
            kpnte(e + 1) = kpnte(e) + nodes;
        }
        knte.allocate(static_cast<int64_t>(list.size()));
        for (std::size_t k = 0; k < list.size(); ++k) knte(static_cast<int64_t>(k) + 1) = list[k];
        codl.ndim = 3;
        const int32_t nodes = 10 * (n + 1);
        model::vcorg.allocate(3 * nodes);
        for (int32_t k = 1; k <= nodes; ++k) {
            model::vcorg(3 * k - 2) = k;
            model::vcorg(3 * k - 1) = static_cast<double>(k) * k;
            model::vcorg(3 * k) = static_cast<double>(k) * k * k;
        }
    }
    void read(const std::string &record, int32_t mexe = 1) {
        data(record);
        esexe.mexe = mexe;
        GroupReaderCall c;
        c.g = 1;
        c.knte = &knte;
        c.kpnte = &kpnte;
        c.ktype = &ktype;
        c.kpgre = &kpgre;
        c.kprop = gkprop.view();
        c.vprop = gvprop.view();
        c.ktrav = &ktrav;
        prel32(c);
    }
};

TEST_F(Family32Group, DegreesPerNodeAndSizes) {
    struct Case {
        const char *record;
        int32_t imod, nc;
    };
    const Case cases[] = {
        {"2 1.0 1.0E3 0.3\n", 2, 3}, {"12\n 1.0 2.0\n 0.25\n", 12, 3}, {"17 1. 2. 0.3 4. 5. 6. 7.\n", 17, 7}};
    for (const Case &k : cases) {
        model({"FTT3    ", "FTQ4M   "});
        cont = Cont{};
        pint = Pint{};
        gvprop.fill(0.0);
        read(k.record, 0);
        EXPECT_EQ(gkprop(1), k.imod) << k.record;
        EXPECT_EQ(ktype(1), "FTT3   3");
        EXPECT_EQ(ktype(2), "FTQ4M  3");
        EXPECT_EQ(ktype(3), "FTT3    "); // another group
        EXPECT_EQ(cont.nsig, 24);
        EXPECT_EQ(cont.ncomp, 6);
        EXPECT_EQ(pint.lpint, 148);
        EXPECT_EQ(pint.npg_max, 4);
        EXPECT_EQ(gvprop(2), k.imod == 2 ? 1000.0 : 2.0);
        EXPECT_NE(gvprop(k.nc), 0.0);
        EXPECT_EQ(gvprop(k.nc + 1), 0.0);
    }
    EXPECT_EQ(listing(), ""); // MEXE 0 prints nothing
    EXPECT_EQ(kel32(2), 3);
    EXPECT_EQ(kel32(17), 7);
    EXPECT_EQ(kdl32(12), 3);
    EXPECT_EQ(kdl32(21), 0);
}

// The elastic constants of the elastic kernels, refused as the group is
// read naming the group and the value (status 1001): a negative modulus, a
// ratio outside (-1, 0.5); 0.5 stays for the static kernel, whose Kelvin
// solution is defined there, not for the elastodynamic ones.
TEST_F(Family32Group, ElasticConstantsOutOfRangeAreRefused) {
    struct Case {
        const char *record, *text; // no text: the group is read
    };
    const Case cases[] = {{"2 1.0 -1.0E3 0.3\n", "YOUNG = -1.00000E+03"}, {"2 1.0 1.0E3 -1.\n", "NU = -1.00000E+00"},
                          {"2 1.0 1.0E3 0.5\n", nullptr},                 {"12 1.0 2.0 0.5\n", "NU = 5.00000E-01"},
                          {"17 1. 2. 0.7 4. 5. 6. 7.\n", "NU = 7.00000E-01"}, {"17 1. 2. 0.3 4. 5. 6. 7.\n", nullptr}};
    for (const Case &k : cases) {
        model({"FTT3    "});
        if (k.text == nullptr) {
            read(k.record, 0);
            EXPECT_EQ(gkprop(1), k.record[0] == '2' ? 2 : 17) << k.record;
            continue;
        }
        const int status = exit_status_of([&] { read(k.record, 0); });
        EXPECT_EQ(status, 1) << k.record;
        EXPECT_EQ(status_file(), " 1001\n") << k.record;
        EXPECT_NE(screen().find("READING PROPERTIES OF GROUP:       1\n"), std::string::npos) << screen();
        EXPECT_NE(screen().find(std::string(" **** ") + k.text + " incorrect value ****"), std::string::npos)
            << k.record << "\n"
            << screen();
    }
}

TEST_F(Family32Group, PrintOfAGroup) {
    model({"FTT3    ", "FTT3    "});
    read("2\n 1.0 1.0E3 0.3\n", 1);
    std::string l = listing();
    EXPECT_NE(l.find("\n\n\n                              GROUPE D ELEMENTS N0 :  1  ( ELEMENTS TRIDIMENSIONNELS "
                     "D'EQUATIONS INTEGRALES )\n                            " +
                     std::string(82, '-') + "\n\n\n\n"
                     "          Nombre d elements du groupe.......................=      2\n"
                     "          Type de modele de noyau lie aux elements .........=      2\n\n\n"
                     "     CARACTERISTIQUES MECANIQUES\n"),
              std::string::npos)
        << l;
    EXPECT_NE(l.find("          * * ELASTICITE LINEAIRE ISOTROPE * *\n\n"
                     "               Masse volumique...........................(RO)= 0.10000E+01\n"
                     "               Module d YOUNG.........................(YOUNG)= 0.10000E+04\n"
                     "               Coefficient de POISSON.................(POISS)= 0.30\n"),
              std::string::npos);
    EXPECT_EQ(l.find("CALCUL EN"), std::string::npos);
    EXPECT_EQ(l.find("Q4"), std::string::npos);
    EXPECT_EQ(l.find("NUMEROTATION"), std::string::npos); // MEXE 1: no numbering

    // A group with quadrilaterals says that their nodes take no kernel point;
    // type 17 prints as 16.
    model({"FTT3    ", "FTQ4    "});
    read("17 1. 2. 0.3 4. 5. 6. 7.\n", 1);
    l = listing();
    EXPECT_NE(l.find("Type de modele de noyau lie aux elements .........=     17\n\n"
                     "          Faces Q4 : leurs noeuds ne peuvent pas etre des points singuliers de noyau\n"),
              std::string::npos)
        << l;
    EXPECT_NE(l.find("* * VISCO-ELASTICITE LINEAIRE ISOTROPE (ZENER) * *"), std::string::npos);
}

// Triangles three per line on the template of the lines; a quadrilateral,
// which the template has no column for, alone on its line with its four
// nodes.
TEST_F(Family32Group, NumberingOfTrianglesAndQuadrilaterals) {
    model({"FTT3    ", "FTT3    ", "FTQ4    ", "FTT3    ", "FTT3    ", "FTT3    ", "FTT3    "});
    read("2 1.0 1.0E3 0.3\n", 2);
    const std::string l = listing();
    const auto column = [&](int32_t e, int32_t nodes) {
        std::string s = fformat1("(I7)", e) + std::string(5, ' ');
        for (int32_t k = 1; k <= nodes; ++k) s += fformat1("(I6)", 10 * e + k);
        return s;
    };
    const std::string gap(18, ' ');
    EXPECT_NE(l.find("\n    " + column(1, 3) + gap + column(2, 3) + "\n    " + column(3, 4) + "\n    " + column(4, 3) +
                     gap + column(5, 3) + gap + column(6, 3) + "\n    " + column(7, 3) + "\n"),
              std::string::npos)
        << l;
    EXPECT_NE(l.find("\n          3         31    32    33    34\n"), std::string::npos);
}

struct StopCase {
    const char *name, *record, *listing;
};

TEST_F(Family32Group, KernelTypesNotAvailable) {
    // The plane kernels (1, 11, 16), the scalar kernels whose routines are
    // two-dimensional (21, 31 to 34), and types beyond the tables.
    const StopCase cases[] = {
        {"plane elastostatics", "1 1. 2. 0.3\n",
         "Le modele numero   1               n est pas disponible dans VORAN-GRMT"},
        {"plane elastodynamics", "11 1. 2. 0.3\n", "Le modele numero  11"},
        {"Laplace", "21 1.5\n", "Le modele numero  21"},
        {"acoustics", "31 1.2 340.\n", "Le modele numero  31"},
        {"absorbing surface", "34 1. 2. 3. 4. 5. 6.\n", "Le modele numero  34"},
        {"type beyond the tables", "200 1.\n", "Le modele numero 200"},
        {"negative type", "-3 1.\n", "Le modele numero  -3"},
        {"type 0", "0\n", "Le modele numero   0"},
    };
    for (const StopCase &k : cases) {
        model({"FTT3    "});
        const Stop s = stop_of([&] { read(k.record, 0); });
        expect_stop(s);
        EXPECT_NE(s.listing.find(k.listing), std::string::npos) << k.name << "\n" << s.listing;
    }
    // Properties already in place (esexe word 5 not 0): only the degrees
    // per node are looked up.
    model({"FTT3    "});
    esexe.more(5) = 1;
    gkprop(1) = 21;
    const Stop s = stop_of([&] { read("", 0); });
    esexe.more(5) = 0;
    expect_stop(s);
    EXPECT_NE(s.listing.find("Le modele numero  21"), std::string::npos);
}

TEST_F(Family32Group, UnreadableRecordGoesToTheReadErrorStop) {
    model({"FTT3    "});
    const int status = exit_status_of([&] { read("2 1.0 1.0\n", 0); });
    EXPECT_EQ(status, 1);
    EXPECT_EQ(status_file(), " 1000\n");
    EXPECT_NE(listing().find("IMOD,(VPROP(1..NC)"), std::string::npos);
}

// A face whose node count is not its shape's (a "T3" of four nodes, a
// "Q4" of three): refused when read, its blocks being laid out for another
// face.
TEST_F(Family32Group, NodeCountOfAnotherShapeRefusedWhenRead) {
    struct Case {
        std::vector<std::string> types;
        std::vector<int32_t> counts;
        const char *listing;
    } cases[] = {{{"FTT3    ", "FTT3    "}, {3, 4}, "ELEMENT      2 DE TYPE FTT3   3 :  4 NOEUDS AU LIEU DE  3"},
                 {{"FTQ4    "}, {3}, "ELEMENT      1 DE TYPE FTQ4   3 :  3 NOEUDS AU LIEU DE  4"}};
    for (const Case &k : cases) {
        model(k.types, k.counts);
        const Stop s = stop_of([&] { read("2 1.0 1.0E3 0.3\n", 0); });
        EXPECT_EQ(s.status, 1);
        EXPECT_NE(s.listing.find(k.listing), std::string::npos) << s.listing;
        EXPECT_NE(s.listing.find("NNEL"), std::string::npos) << s.listing;
    }
}

TEST_F(Family32Group, DegenerateFacesRefused) {
    // When read: element 2's nodes in a line, element 3 (a quadrilateral)
    // with two nodes at one point.
    struct Case {
        std::vector<std::string> types;
        int32_t node;
        double x, y, z;
        const char *listing;
    };
    const Case cases[] = {
        {{"FTT3    ", "FTT3    "}, 23, 2 * 22 - 21, 2 * 484 - 441, 2 * 10648 - 9261,
         "ELEMENT =      2\n     SOUS PROGRAMME PREL32"},
        {{"FTT3    ", "FTT3    ", "FTQ4    "}, 33, 32, 32 * 32, 32 * 32 * 32,
         "ELEMENT =      3\n     SOUS PROGRAMME PREL32"},
    };
    for (const Case &k : cases) {
        model(k.types);
        model::vcorg(3 * k.node - 2) = k.x;
        model::vcorg(3 * k.node - 1) = k.y;
        model::vcorg(3 * k.node) = k.z;
        const Stop s = stop_of([&] { read("2 1.0 1.0E3 0.3\n", 0); });
        expect_stop(s);
        EXPECT_NE(s.listing.find("FACE D'AIRE NULLE : NOEUDS CONFONDUS OU ALIGNES , " + std::string(k.listing)),
                  std::string::npos)
            << s.listing;
    }
    // At the integration data, from the face's coordinates: a triangle of
    // coincident nodes 1 and 3.
    type = "FTT3   3";
    vcore.fill(0.0);
    vcore(4) = 1.0;
    const Stop s = stop_of([&] {
        ElementCall c = call(1, 3);
        elem32(c);
    });
    expect_stop(s);
    EXPECT_NE(s.listing.find("FACE D'AIRE NULLE : NOEUDS CONFONDUS OU ALIGNES , ELEMENT =      1\n     SOUS PROGRAMME "
                             "ELEM32"),
              std::string::npos)
        << s.listing;
}

TEST_F(Family32Group, StopsOfTheElementRoutine) {
    struct Case {
        const char *name;
        std::string type;
        int32_t icod;
        const char *listing;
    };
    const Case cases[] = {
        {"ICOD 7", "FTT3   3", 7,
         "\n\n     VALEUR DE ICOD NON ENCORE PREVUE , ICOD =  7\n     SOUS PROGRAMME ELEM32\n"},
        {"ICOD 30", "FTT3   3", 30, "VALEUR DE ICOD NON ENCORE PREVUE , ICOD = 30"},
        {"shape Q8", "FTQ8   3", 1, "\n\n\n               * * * PINT32 : MAUVAIS TYPE D'ELEMENT * * *\n"},
    };
    for (const Case &k : cases) {
        type = k.type;
        vcore.fill(0.0);
        const Stop s = stop_of([&] {
            ElementCall c = call(k.icod, 3);
            elem32(c);
        });
        expect_stop(s);
        EXPECT_NE(s.listing.find(k.listing), std::string::npos) << k.name << "\n" << s.listing;
    }
    eletyp.name = "FTT6   3";
    double v[16] = {};
    const Stop s = stop_of([&] {
        inte32(0.0, 0.0, FView<double>(v, 16), FView<double>(v, 16), FView<double>(v, 16), FView<double>(v, 16));
    });
    expect_stop(s);
    EXPECT_NE(s.listing.find("\n\n\n               * * * MAUVAIS TYPE D ELEMENT (INTE32) * * *\n"), std::string::npos);
}

// A kernel point on a node of a quadrilateral: no closed form, the free
// term stops the first matrix.
TEST_F(Family32Group, KernelPointOnAQuadrilateralStops) {
    elastic(1.0, 0.3);
    set_up_integration(4);
    FaceMesh m;
    m.x = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    m.faces = {{0, 1, 2, 3}};
    kernel_point(m.x[2], {0.0, 0.0, 1.0});
    const Stop s = stop_of([&] { face_matrices(m, 0, 2); });
    expect_stop(s);
    EXPECT_NE(s.errors.find("NON PREVU (ARETES)"), std::string::npos) << s.errors;
}

} // namespace
} // namespace voran::testing
