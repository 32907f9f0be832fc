// Printers of the reinforced-soil families 431 to 437: the reinforcement
// and interaction data of a group, right after its reader (imp43), and the
// reinforcement variables at the nodes of a multiphase group (impcas).
//
// Group reals as the reader lays them out: word 1 NPM (the matrix law's
// reals, words 4 to NPM + 3), word 2 NG (IGEOM and its values), word 3 NC
// (ICOMP and its values, families 431/432 only), then IGEOM from word
// NPM + 4, ICOMP from word NPM + NG + 4, ICINT from word NPM + NG + NC + 4.
// Each block is a table of title lines and labelled values (E12.5), under
// French labels.
#include "families/consolidation/reinforced_soil.hpp"

#include "kernel/display.hpp"
#include "kernel/fortio/format.hpp"
#include "kernel/stop.hpp"
#include "records/kernel.hpp"
#include "records/model.hpp"

#include <algorithm>
#include <string>
#include <vector>

namespace voran {

namespace {

// Label Lk is kLabel[k].
constexpr const char *kLabel[] = {
    "",
    "Parametres de renforcement (TIBREX2)", // L1
    "Disposition geometrique homogene", // L2
    "  Fraction volumique FV..........................=", // L3
    "  Angle avec Ox..................................=", // L4
    "Disposition geometrique : renforcement radial", // L5
    "  Fract. volumique FV a distance unite du centre =", // L6
    "  Abscisse du centre du dispositif...............=", // L7
    "  Ordonnee du centre du dispositif...............=", // L8
    "  Frac volumique FV a distance unite du centre...=", // L9
    "Disposition geometrique : divergent cylindrique", // L10
    "Fraction volumique FV.a distance unite de Oz.....=", // L11
    "  angle avec Oz.(z croissants)...................=", // L12
    "Disposition geometrique : symetrie spherique", // L13
    "  coordonnee z du centre du dispositif...........=", // L14
    "  Fraction volumique FV.........................=", // L15
    "  Angle alpha...................................=", // L16
    "  Angle beta....................................=", // L17
    "  Frac volumique FV a distance unite du centre..=", // L18
    "  Coord x d un point de l axe...................=", // L19
    "  Coord y d un point de l axe...................=", // L20
    "  Coord z d un point de l axe...................=", // L21
    "Fraction volumique FV...........................=", // L22
    "  angle avec l axe de symetrie..................=", // L23
    "  Coord x du centre.............................=", // L24
    "  Coord y du centre.............................=", // L25
    "  Coord z du centre.............................=", // L26
    "Comportement des inclusions : elastique", // L27
    "  Aire de la section ...........................=", // L28
    "  Module d elasticite du materiau constitutif...=", // L29
    "Comportement des inclusions : elastoplastique", // L30
    "  Limite en traction simple du mat constitutif..=", // L31
    "  Rapport limite en comp simple /limite traction=", // L32
    "Comportement des inclusions : elastique-fragile", // L33
    "Comportement des inclusions : elastoplastique-fragile", // L34
    "  Allongement plastique a rupture...............=", // L35
    "  Deformation plastique maxi en compression ....=", // L36
    "+scenario de corrosion deverglacage", // L37
    "  Aire de la section ..........................Sa=", // L38
    "  Module d'elasticite du materiau constitutif..E=", // L39
    "  Limite en traction simple du mat constitutif..S=", // L40
    "  Rapport limite en comp simple / limite traction=", // L41
    "  Epaisseur initiale.........................ezer=", // L42
    "  Temps (en annees).............................t=", // L43
    "  Exposant du temps dans la perte d epaisseur...n=", // L44
    "  Epaisseur de zinc..........................eznc=", // L45
    "  Parametre vitesse de corrosion mini .......Amin=", // L46
    "  Parametre vitesse de corrosion maxi........Amax=", // L47
    "  Coeff force a rupture/perte d epaisseur ......K=", // L48
    "  Abscisse point de reference .................Xm=", // L49
    "  Ordonnee point de reference  ................Ym=", // L50
    "  Distribution de corrosion : etendue hzontale  L=", // L51
    "  Distribution de corrosion : etendue verticale H=", // L52
    "  Deformation plastique allongement a rupture....=", // L53
    "+scenario de corrosion deverglacage+limitation frott", // L54
    "  Valeur de la force d interaction maximale......=", // L55
    "  Longueur des armatures.......................La=", // L56
    "+scenario de corrosion embruns", // L57
    "Comportt des inclusions : elastoplastique-fragile", // L58
    "+scenario de corrosion embruns + limitation frott", // L59
    "Comportement des inclusions: elastique + perte de raideur", // L60
    "  Aire de la section ............................=", // L61
    "  Module d'elasticite du materiau constitutif....=", // L62
    "  coeff. (raideur actuelle / initiale)...........=", // L63
    "Comport. inclusions : elastoplastique + perte de raideur", // L64
    "  Limite en traction simple du mat constitutif...=", // L65
    "  Rapport limite en comp simple /limite traction =", // L66
    "Comportement des inclusions : (ICOMP=104)", // L67
    "elastoplastique-fragile + perte de raideur", // L68
    "  Rapport limite en comp simple /limite traction.=", // L69
    "  Allongement plastique a rupture................=", // L70
    "  Deformation plastique maxi en compression .....=", // L71
    "Comportement des inclusions : (ICOMP=108)", // L72
    "elasto-plastique-fragile + perte de raideur", // L73
    "  temps (annees) pour calcul de perte de raideur.=", // L74
    "Comportement des inclusions : (ICOMP=110)", // L75
    "+scenario de corrosion deverglacage+ limitation frott", // L76
    "Comportt des inclusions : (ICOMP=111)", // L77
    "Comportt des inclusions : (ICOMP=112)", // L78
    "Comportement de l interaction : elastique", // L79
    "  Coefficient d interaction cI.................. =", // L80
    "Comportement de l interaction : elastoplastique", // L81
    "  Valeur limite de la force d interaction. ..... =", // L82
    "Comportement de l interaction : elastique CI CONSTANT", // L83
    "  Coefficient d interact.ion cI................. =", // L84
    "Compt interact.: elastoplastique CI + seuil CONSTANTS", // L85
    "  Valeur limite de la force d interaction....... =", // L86
    "Compt interact.: elastoplastique CI + Imin = 0 , Imax = cte", // L87
    "  Valeur sup de la force d interaction.......... =", // L88
    "  Valeur inf de la force d interaction.......... =", // L89
    "Comportement de l interaction : elastique 11", // L90
    "  Module de cisaillement mu..................... =", // L91
    "  epaisseur de la plaque equivalente............ =", // L92
    "Comportement de l interaction : elastique 12", // L93
    "  Rayon d une inclusion......................... =", // L94
    "Compt. interact. : elast. bilineaire plastique", // L95
    "  Coefficient d interaction initial .........CI1 =", // L96
    "  Coefficient d interaction secondaire ......CI2 =", // L97
    "  Valeur seuil de la force d interaction......I1 =", // L98
    "  Valeur maxi de la force d interaction ......I2 =", // L99
    "Compt. interact. : elast. lineaire + racine + plastique", // L100
    "  Coefficient d interaction initial ......... CI =", // L101
    "  Deplact relatif de reference .............DREF =", // L102
    "  Valeur maxi de la force d interaction ....IMAX =", // L103
    "Compt interact.: modele trilineaire Balrun (1)", // L104
    "pc = A z + B ; Imax = c1 pc + c2 ; delta_max=c3 pc +c4", // L105
    "Iseuil = c5 Imax ; delta_seuil = c6 delta_max", // L106
    "Cini = Iseuil/delta_seuil ;", // L107
    "C2 = (Imax-Iseuil)/(delta_max-delta_seuil)", // L108
    "  Coefficient A................................. =", // L109
    "  Coefficient B................................. =", // L110
    "  Coefficient c1 ............................... =", // L111
    "  Coefficient c2 ............................... =", // L112
    "  Coefficient c3 ............................... =", // L113
    "  Coefficient c4 ............................... =", // L114
    "  Coefficient c5 ............................... =", // L115
    "  Coefficient c6 ............................... =", // L116
    "Compt interact.: modele trilineaire Balrun (2)", // L117
    "pc = A z + B ; tau_c = alpha pc + tau0 ;", // L118
    "uc= uref (tau_c/pc) - uzero ; K = tau_c (R-beta(R-1))/uc", // L119
    "Cini = pi d K ; C2 = Cini / R", // L120
    "Imax = pi d tau_c ; Iseuil = Imax /R", // L121
    "  Diametre d ................................... =", // L122
    "  Coefficient alpha............................. =", // L123
    "  Coefficient tau_zero.......................... =", // L124
    "  Coefficient uref.............................. =", // L125
    "  Coefficient u_o............................... =", // L126
    "  Coefficient beta.............................. =", // L127
    "  Coefficient R ................................ =", // L128
};

// A block: its title lines, then its labelled values in the order of the
// data.
struct Block {
    int32_t code;
    std::vector<int32_t> titles, values;
};

// Labels first to last.
std::vector<int32_t> labels(int32_t first, int32_t last) {
    std::vector<int32_t> v;
    for (int32_t k = first; k <= last; ++k) v.push_back(k);
    return v;
}

std::vector<int32_t> operator+(std::vector<int32_t> a, const std::vector<int32_t> &b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The parameters of the corrosion scenarios.
const std::vector<int32_t> kCorrosion = labels(38, 53);

// Geometric arrangements IGEOM by problem kind.
const std::vector<Block> kPlaneGeometry = {
    {1, {2}, {3, 4}},
    {2, {5}, {6, 7, 8}},
};
const std::vector<Block> kAxisymmetricGeometry = {
    {1, {2}, {3}},
    {2, {5}, {9}},
    {3, {10}, {11, 12}},
    {4, {13}, {9, 14}},
};
const std::vector<Block> kSpaceGeometry = {
    {1, {2}, {15, 16, 17}},
    {2, {5}, {18, 19, 20, 21, 16, 17}},
    {3, {10}, {22, 19, 20, 21, 16, 17, 23}},
    {4, {13}, {18, 24, 25, 26}},
};

// Inclusion behaviours ICOMP (in 3D only 1 to 4 and 101).
const std::vector<Block> kBehaviours = {
    {1, {27}, {28, 29}},
    {2, {30}, {28, 29, 31, 32}},
    {3, {33}, {28, 29, 31, 32}},
    {4, {34}, {28, 29, 31, 32, 35, 36}},
    {8, {34, 37}, kCorrosion},
    {10, {34, 54}, kCorrosion + std::vector<int32_t>{55, 56}},
    {11, {34, 57}, kCorrosion},
    {12, {58, 59}, kCorrosion + std::vector<int32_t>{55, 56}},
    {101, {60}, {61, 62, 63}},
    {102, {64}, {61, 62, 65, 66, 63}},
    {104, {67, 68}, {61, 62, 65, 69, 70, 71, 63}},
    {108, {72, 73, 37}, kCorrosion + std::vector<int32_t>{74}},
    {110, {75, 73, 76}, kCorrosion + std::vector<int32_t>{55, 56, 74}},
    {111, {77, 73, 57}, kCorrosion + std::vector<int32_t>{74}},
    {112, {78, 73, 59}, kCorrosion + std::vector<int32_t>{55, 56, 74}},
};

// Interaction laws ICINT.
const std::vector<Block> kInteractions = {
    {1, {79}, {80}},
    {2, {81}, {80, 82}},
    {3, {83}, {84}},
    {4, {85}, {80, 86}},
    {5, {87}, {80, 88, 89}},
    {11, {90}, {91, 92}},
    {12, {93}, {91, 94}},
    {14, {95}, {96, 97, 98, 99}},
    {15, {100}, {101, 102, 103}},
    {16, labels(104, 108), labels(109, 116)},
    {17, labels(117, 121), std::vector<int32_t>{109, 110} + labels(122, 128)},
};

const Block *find(const std::vector<Block> &table, int32_t code) {
    for (const Block &b : table)
        if (b.code == code) return &b;
    return nullptr;
}

// The block's lines, its values from vprop(first) on.
void print_block(const Block &b, FView<double> vprop, int32_t first) {
    const int32_t lu = esexe.listing_unit;
    for (int32_t t : b.titles) fwrite(lu, "(15X,A)", kLabel[t]);
    int32_t word = first;
    for (int32_t v : b.values) fwrite(lu, "(15X,A,E12.5)", kLabel[v], vprop(word++));
}

void print_geometry(FView<double> vprop, int32_t inat, int32_t igeom, int32_t first) {
    const std::vector<Block> *table = inat == 1 || inat == 3 ? &kPlaneGeometry
                                      : inat == 2            ? &kAxisymmetricGeometry
                                      : inat == 4            ? &kSpaceGeometry
                                                             : nullptr;
    const Block *b = table ? find(*table, igeom) : nullptr;
    if (!b) return;
    afflbl(3);
    fwrite(esexe.listing_unit, "(20X,A)", kLabel[1]);
    afflbl(3);
    print_block(*b, vprop, first);
}

void print_behaviour(FView<double> vprop, int32_t inat, int32_t icomp, int32_t first, int32_t last) {
    if (inat == 4) {
        if (icomp == 8) stop_with_text("CAS NON PREVU : ICOMP =6,7 OU 8 EN 3D");
        if ((icomp < 1 || icomp > 4) && icomp != 101) return;
    } else if (inat < 1 || inat > 3) {
        return;
    }
    if (const Block *b = find(kBehaviours, icomp)) print_block(*b, vprop, first);
    // The last parameter of the stiffness-loss variants divides.
    if (inat != 4 && icomp >= 101 && icomp <= 104 && vprop(last) == 0.0)
        stop_at_once({"ERREUR DE DONNEES : VALEUR INCORRECTE", "DERNIER PARAMETRE / ICOMP=" + std::to_string(icomp)});
}

} // namespace

void imp43(FView<double> vprop, int32_t inat, int32_t kfam) {
    const int32_t npm = stored_code(vprop(1)), ng = stored_code(vprop(2));
    const int32_t nc = kfam == 1 ? std::max(stored_code(vprop(3)), 0) : 0;
    const int32_t igeom = stored_code(vprop(npm + 4));
    if (igeom == 0) stop_at_once({"ERREUR DE DONNEES DISPOSITION GEOM DES INCL IGEOM=0"});

    if (kfam == 1 || kfam == 2) print_geometry(vprop, inat, igeom, npm + 5);
    if (kfam == 1) print_behaviour(vprop, inat, stored_code(vprop(npm + ng + 4)), npm + ng + 5, npm + ng + nc + 3);

    afflbl(2);
    aftitr("CARACTINTE", 6, 4, "-");
    afflbl(2);
    const int32_t at = npm + ng + nc + 4;
    const int32_t icint = stored_code(vprop(at));
    if (icint == 0) stop_at_once({"ERREUR DE DONNEES COMPORTEMENT INTERACTION ICINT=0"});
    if (inat >= 1 && inat <= 4)
        if (const Block *b = find(kInteractions, icint)) print_block(*b, vprop, at + 1);
    afflbl(1);
}

void impcas(FView<double> vnod, FView<int32_t> flags, int32_t nstride) {
    afflbl(1);
    aftitr("VALINCSNDK", 41, 4, "-");
    aftitr("TINOTATION", 11, 4, "-");
    int32_t nlines = 4;
    afmult("RESULTATSK", nlines, 16, 1, 1);
    const int32_t lu = esexe.listing_unit;
    fwrite(lu, "(18X,'NOEUDS',6X,'   Ep    ',5X,'   Dp   ',5X,'   Sr    ',5X,'   I    ',/)");
    for (int32_t node = 1; node <= codl.nnt; ++node) {
        if (flags(node) == 0) continue;
        const int64_t at = int64_t(node - 1) * nstride;
        fwrite(lu, "(1X,'-interaction-nd',I6,2X,4(2X,1PE11.4))", node, vnod(at + 1), vnod(at + 2), vnod(at + 3),
               vnod(at + 4));
    }
}

} // namespace voran
