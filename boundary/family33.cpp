// Element family 33: the special elements FS of the integral-equation
// method, whose contribution the user gives: an element matrix (stiffness,
// mass or damping) with a transfer matrix, or a right-hand side given as
// values or generated as an incident field by a kernel family.
//
// Type name: characters 1-2 "FS", 3 the degrees of freedom per node (one
// digit), 4 the type letter (K, R stiffness, M mass, A damping, F
// right-hand side), 5 the part letter (R real part only, I imaginary part
// only, anything else both).
//
// Matrix groups: KPROP(2) and KPROP(3) the units of the element-matrix and
// transfer-matrix files (-1 absent).  F groups: KPROP(1) = 0 and KPROP(2)
// the unit of the values file, or the kernel record and the source
// description of the kernel family in KPROP and VPROP.  Every matrix is a
// packed symmetric matrix of order NDLE (the upper triangle column by
// column), one record of a sequential binary file; the files stay open for
// the run and are rewound before each read.
//
// The buffers are sized from each group's NT and NDLE: no matrix or
// right-hand side is too large for the family.
#include "boundary/boundary_elements.hpp"
#include "boundary/kernel_parts.hpp"
#include "boundary/kernels.hpp"

#include "fe/family_routines.hpp"
#include "kernel/fortio/format.hpp"
#include "kernel/fortio/units.hpp"
#include "kernel/messages.hpp"
#include "kernel/run_files.hpp"
#include "kernel/stop.hpp"
#include "kernel/text.hpp"
#include "model/data_records.hpp"
#include "records/boundary.hpp"
#include "records/kernel.hpp"
#include "records/model.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace voran {

namespace {

constexpr int32_t kSubElementCapacity = 1000; // entries NE x NN of the sub-element table

int64_t packed_count(int64_t n) { return n * (n + 1) / 2; }

// The first `count` reals of the first record of a unit; a shorter record
// stops the run naming the unit's file.
std::vector<double> first_record(int32_t unit, int64_t count, std::string_view routine) {
    std::vector<unsigned char> bytes;
    io_rewind(unit);
    const int status = io_read_record(unit, bytes);
    if (status != IO_OK || static_cast<int64_t>(bytes.size()) < 8 * count) {
        fwrite(esexe.listing_unit,
               "(//,5X,'LE PREMIER ENREGISTREMENT DU FICHIER ',A,' CONTIENT',I9,' VALEURS AU LIEU DE',I9,/,5X,"
               "'SOUS PROGRAMME ',A)",
               std::string(trim_right(io_file_name(unit))), static_cast<int32_t>(status == IO_OK ? bytes.size() / 8 : 0),
               static_cast<int32_t>(count), std::string(routine));
        stop_at_once({});
    }
    std::vector<double> v(static_cast<size_t>(count));
    BigEndianReader r(bytes, unit);
    for (double &x : v) r.get_r8(x);
    return v;
}

void write_record(int32_t unit, const std::vector<double> &v) {
    BigEndianWriter w;
    for (double x : v) w.put_r8(x);
    io_rewind(unit);
    io_write_record(unit, w.bytes());
}

// A file named on the next data line, which must exist and hold at least
// `count` values in its first record.
int32_t named_file(int64_t count) {
    int32_t unit = 0;
    std::string name(256, ' ');
    ficndo(2, 1, unit, name);
    (void)first_record(unit, count, "PREL33");
    return unit;
}

[[noreturn]] void element_stop(int32_t e, const std::string &type, const char *why) {
    fwrite(esexe.listing_unit, std::string("(///,15X,'ELEMENT',I7,' DE TYPE ',A8,' : ") + why + "',///)", e, type);
    stop_at_once({});
}

void print_values(const std::vector<double> &v) {
    FItems items;
    for (double x : v) items.emplace_back(x);
    fwrite_items(esexe.listing_unit, "(20X,5E13.5)", items);
}

// The packed symmetric matrix of a unit, column by column.
void print_matrix(int32_t unit, int32_t ndle) {
    if (unit < 1 || ndle < 1 || ndle > 1000) return;
    const std::vector<double> a = first_record(unit, packed_count(ndle), "PREL33");
    for (int32_t j = 1; j <= ndle; ++j) {
        const auto first = a.begin() + packed_count(j - 1);
        print_values(std::vector<double>(first, first + j));
    }
}

void print_group(const GroupReaderCall &c, int32_t nel, char letter, int32_t ndle) {
    const int32_t unit = esexe.listing_unit;
    fwrite(unit,
           "(///,30X,'GROUPE D ELEMENTS N0 :',I3,'  ( ELEMENTS SPECIAUX D''EQUATIONS INTEGRALES )',/,28X,75('-'),//)",
           c.g);
    fwrite(unit, "(/,10X,'Nombre d elements du groupe.....................=',I7)", nel);
    if (letter == 'F') {
        const int32_t imod = c.kprop(1);
        if (imod != 0) {
            if (codl.ndim == 2 && imod > 0) print_problem_kind(c.kprop);
            impnoy(c.kprop, c.vprop);
            impf33(c.kprop, c.vprop);
        } else {
            fwrite(unit, "(/,10X,'Valeur des termes du second membre............=')");
            if (ndle >= 1 && ndle <= 1000) print_values(first_record(c.kprop(2), ndle, "PREL33"));
        }
    } else {
        fwrite(unit, "(/,10X,'Valeur des termes de la matrice elementaire...=')");
        print_matrix(c.kprop(2), ndle);
        fwrite(unit, "(/,10X,'Valeur des termes de la matrice de passage....=')");
        print_matrix(c.kprop(3), ndle);
    }
    if (esexe.mexe < 2) return;
    fwrite(unit, "(///,5X,'NUMEROTATION DES ELEMENTS DU GROUPE',/,5X,35('-'),//)");
    fwrite(unit, "(3X,'Numero  ',8X,'Numerotation',/,3X,'------',10X,'------',/)");
    const FArray<int32_t> &knte = *c.knte, &kpnte = *c.kpnte, &kpgre = *c.kpgre;
    int32_t rank = 0;
    for (int32_t e = 1; e <= elem.nelt; ++e) {
        if (kpgre(e) != c.g) continue;
        FItems items;
        items.emplace_back(++rank);
        for (int32_t k = kpnte(e); k < kpnte(e + 1); ++k) items.emplace_back(knte(k));
        fwrite_items(unit, "(3X,I7,6X,20I7)", items);
    }
}

// The matrix of a matrix group: read, named, generated or absent.
void read_matrix_group(GroupReaderCall &c, int32_t nnel, int32_t ndle) {
    const RecordPlace place{"ELEM", "PROP", c.g};
    c.kprop(1) = 0;
    read_values(place, "KPROP(2),KPROP(3)", c.kprop(2), c.kprop(3));
    const int64_t nt = packed_count(ndle);
    const char *label = "ITYPE(4)=K,R,M,A KPROP(2)=0";
    int32_t &element = c.kprop(2), &transfer = c.kprop(3);
    if (element == 0) element = lecrv(place, label, nt);
    else if (element == 1) element = named_file(nt);
    else element = -1;
    if (transfer == 0) {
        transfer = lecrv(place, label, nt);
    } else if (transfer == 1) {
        transfer = named_file(nt);
    } else if (transfer == 2) {
        int32_t unit = 0;
        fictrv(2, unit);
        transfer = unit;
        int32_t ne = 0, nn = 0;
        double dl = 0.0;
        read_values(place, "NE,NN,DL", ne, nn, dl);
        if (int64_t{ne} * nn >= kSubElementCapacity + 1 || ne < 0 || nn < 0) {
            fwrite(esexe.listing_unit,
                   "(////,10X,'* * *  Nombre de sous elements lus  * * *',/,10X,'     dans les donnees trop important     ',"
                   "/,10X,'    ---------------------------------    ')");
            stop_with_text("PREL33");
        }
        // The sub-element matrix holds at most 3 x 3 values.
        if (nn > 3) refuse_group_value("PREL33", c.g, "NN", nn);
        FArray<int32_t> ktrav(std::max(ne * nn, 1));
        read_array(place, "KTRAV(I),I=1,NE*NN", ktrav.view(), int64_t{ne} * nn);
        for (int32_t k = 1; k <= ne * nn; ++k)
            if (ktrav(k) < 1 || ktrav(k) > nnel) refuse_group_value("PREL33", c.g, "KTRAV", ktrav(k));
        calk33(ne, nn, dl, ktrav.view(), unit);
    } else {
        transfer = -1;
    }
}

void read_rhs_group(GroupReaderCall &c, int32_t ndle) {
    const RecordPlace place{"ELEM", "PROP", c.g};
    FView<int32_t> kprop = c.kprop;
    FView<double> vprop = c.vprop;
    read_values(place, "IMOD", kprop(1));
    io_backspace(esexe.data_unit);
    if (kprop(1) == 0) {
        read_values(place, "IMOD,INAT", kprop(1), kprop(2));
        kprop(2) = kprop(2) == 0 ? lecrv(place, "ITYPE(4)=F KPROP(2)=0", ndle) : named_file(ndle);
        return;
    }
    const int32_t ndim = codl.ndim;
    int32_t nk = 1, nv = 0;
    if (ndim == 2) {
        read_values(place, "IMOD,INAT", kprop(1), kprop(2));
        nk = kprop(2) == 2 ? 4 : 2;
        nv = kprop(1) >= 1 && kprop(1) <= 100 ? kel31(kprop(1)) : 0;
    } else {
        read_values(place, "IMOD", kprop(1));
        nv = kprop(1) >= 1 && kprop(1) <= 100 ? kel32(kprop(1)) : 0;
    }
    // A type the kernel tables do not know reads no parameters and no
    // kernel family would compute its field.
    if (nv == 0) refuse_group_value("PREL33", c.g, "IMOD", kprop(1));
    io_backspace(esexe.data_unit);
    read_each(place, "KPROP(1..NK),VPROP(1..NV)", nk + nv,
              [&](int64_t i) { return i <= nk ? FRef(kprop(i)) : FRef(vprop(i - nk)); });
    // The elastic kernels of the incident field, as the kernel groups of
    // families 31 and 32 check them.
    const int32_t kernel = kprop(1);
    if (kernel == 1 || kernel == 2 || kernel == 11 || kernel == 12 || kernel == 16 || kernel == 17) {
        check_group_modulus("PREL33", c.g, "YOUNG", vprop(2));
        check_group_poisson("PREL33", c.g, "NU", vprop(3), kernel == 1 || kernel == 2);
    }
    read_values(place, "KPROP(NK+1)", kprop(nk + 1));
    const int32_t model = kprop(nk + 1);
    // The source integers after the model: the wave or source kind, which
    // the vector kernels read (3D types 12 and 17, the plane ones of 11 and
    // 16), then for point sources their number.  The kernel decides, not
    // the element's degrees per node: a type-12 group of one degree a node
    // without its kind word would get no incident field.
    const int32_t imod = kprop(1);
    const bool kind_word = ndim == 3 ? imod == 12 || imod == 17 : (imod == 11 || imod == 16) && kprop(2) != 4;
    int32_t nk2 = 0;
    if (model == 1) nk2 = nk + (kind_word ? 3 : 2);
    else if (model == 2 || model == 3) nk2 = nk + (kind_word ? 2 : 1);
    else {
        fwrite(esexe.listing_unit,
               "(///,15X,'Le modele de generation de second membre numero ',I3,' n''est pas disponible dans "
               "VORAN-GRMT',///)",
               model);
        stop_at_once({});
    }
    // The assembly puts the current kernel group's integers after slot
    // NCG / 2 and its reals after slot 3 NCM / 4 of the element group's
    // properties: source data beyond them would be overwritten there.
    const int32_t integer_room = elem.ncg / 2, real_room = 3 * elem.ncm / 4;
    if (nk2 > integer_room || nk2 > kprop.size()) {
        fwrite(esexe.listing_unit,
               "(//,5X,'LES ENTIERS DE LA SOURCE DEPASSENT LES',I4,' PLACES LAISSEES PAR LE GROUPE DE NOYAUX')",
               integer_room);
        refuse_group_value("PREL33", c.g, "NK2", nk2);
    }
    io_backspace(esexe.data_unit);
    read_each(place, "KPROP(I),I=NK+1,NK2", nk2 - nk, [&](int64_t i) { return FRef(kprop(nk + i)); });
    int64_t p = nv;
    if (model == 1) p += int64_t{ndim + 1} * kprop(nk2);
    else if (ndim == 2) p += 2;
    else p += ndim + 1 + (kprop(nk2) == 2 ? ndim : 0);
    if (p > real_room || p > vprop.size() || p < nv) {
        fwrite(esexe.listing_unit,
               "(//,5X,'LES REELS DE LA SOURCE DEPASSENT LES',I6,' PLACES LAISSEES PAR LE GROUPE DE NOYAUX')",
               real_room);
        refuse_group_value("PREL33", c.g, "P", static_cast<double>(p));
    }
    io_backspace(esexe.data_unit);
    read_each(place, "KPROP(K1..K2),VPROP(N1..N2)", (nk2 - nk) + (p - nv), [&](int64_t i) {
        return i <= nk2 - nk ? FRef(kprop(nk + i)) : FRef(vprop(nv + i - (nk2 - nk)));
    });
    if (ndim == 2 && (kprop(1) == 11 || kprop(1) == 16)) check_incident_kind11(kprop, "PREL33");
    if (ndim == 3 && (kprop(1) == 12 || kprop(1) == 17)) check_incident_waves12(kprop, vprop, "PREL33");
}

} // namespace

void pass2(double dl, int32_t nn, FView<double> rm) {
    for (int32_t k = 1; k <= nn * nn; ++k) rm(k) = 0.0;
    if (nn == 2) {
        const double v[4] = {1.0 / 3.0, 1.0 / 6.0, 1.0 / 6.0, 1.0 / 3.0};
        for (int k = 0; k < 4; ++k) rm(k + 1) = dl * v[k];
    } else if (nn == 3) {
        const double v[9] = {2.0 / 15, -1.0 / 30, 1.0 / 15, -1.0 / 30, 2.0 / 15, 1.0 / 15, 1.0 / 15, 1.0 / 15, 8.0 / 15};
        for (int k = 0; k < 9; ++k) rm(k + 1) = dl * v[k];
    }
}

void calk33(int32_t ne, int32_t nn, double dl, FView<int32_t> ktrav, int32_t unit) {
    const int32_t ndl = codl.ndln;
    const int64_t nt = packed_count(rgdt.ndle);
    std::vector<double> a(static_cast<size_t>(nt), 0.0);
    double rm[9];
    pass2(dl, nn, FView<double>(rm, 9));
    for (int32_t e = 1; e <= ne; ++e)
        for (int32_t i = 1; i <= nn; ++i) {
            const int32_t ni = ktrav((e - 1) * nn + i);
            for (int32_t k = 1; k <= ndl; ++k) {
                const int64_t r = int64_t{ni - 1} * ndl + k;
                for (int32_t jj = 1; jj <= i; ++jj) {
                    const int64_t col = int64_t{ktrav((e - 1) * nn + jj) - 1} * ndl + k;
                    const int64_t p = col < r ? col + r * (r - 1) / 2 : r < col ? r + col * (col - 1) / 2 : r * (r + 1) / 2;
                    a[static_cast<size_t>(p - 1)] += rm[(i - 1) * nn + jj - 1];
                }
            }
        }
    write_record(unit, a);
}

int32_t lecrv(const RecordPlace &place, std::string_view label, int64_t n) {
    int32_t unit = 0;
    fictrv(2, unit);
    FArray<double> values;
    read_new_array(place, label, values, n);
    std::vector<double> v(static_cast<size_t>(std::max<int64_t>(n, 0)));
    for (int64_t k = 1; k <= n; ++k) v[static_cast<size_t>(k - 1)] = values(k);
    write_record(unit, v);
    return unit;
}

void impf33(FView<int32_t> kprop, FView<double> vprop) {
    switch (kprop(1)) {
    case 11:
    case 16:
        impn11(kprop, vprop);
        return;
    case 12:
    case 17:
        impn12(kprop, vprop);
        return;
    case 31:
        impn31(kprop, vprop);
        return;
    default:
        fwrite(esexe.listing_unit, "(///5X,'La famille',I3,' n''est pas disponible')", kprop(1));
        stop_with_text(" ERREUR D'UTILISATION (IMPF33)");
    }
}

void prel33(GroupReaderCall &c) {
    pint.npg_max = std::max(pint.npg_max, 1);
    pint.lpint = std::max(pint.lpint, 1);
    rgdt.nnel = 0;
    codl.ndln = 0;
    const FArray<std::string> &ktype = *c.ktype;
    const FArray<int32_t> &kpgre = *c.kpgre, &kpnte = *c.kpnte;
    std::string last(8, ' ');
    int32_t nel = 0;
    for (int32_t e = 1; e <= elem.nelt; ++e) {
        if (kpgre(e) != c.g) continue;
        ++nel;
        rgdt.nnel = std::max(rgdt.nnel, kpnte(e + 1) - kpnte(e));
        std::string t = ktype(e);
        t.resize(8, ' ');
        if (t[2] < '0' || t[2] > '9') element_stop(e, t, "LE CARACTERE 3 N EST PAS UN CHIFFRE");
        codl.ndln = std::max(codl.ndln, t[2] - '0');
        last = t;
    }
    // The last element gives the kind of the group: every element must
    // have its type letter.  One matrix or value list, of the group's order
    // NDLE, serves every element: each must have the group's node count and
    // degrees per node, or it would take rows laid out for another element.
    for (int32_t e = 1; e <= elem.nelt; ++e) {
        if (kpgre(e) != c.g) continue;
        const std::string &t = ktype(e);
        if (t.size() < 4 || t[3] != last[3]) element_stop(e, t, "LETTRE DE TYPE DIFFERENTE DES AUTRES ELEMENTS DU GROUPE");
        const int32_t nodes = kpnte(e + 1) - kpnte(e), dof = t[2] - '0';
        if (nodes != rgdt.nnel || dof != codl.ndln) {
            fwrite(esexe.listing_unit,
                   "(///,15X,'ELEMENT',I7,' DE TYPE ',A8,' :',I3,' NOEUDS DE',I2,' DDL AU LIEU DES',I3,' NOEUDS DE',I2,"
                   "' DDL DU GROUPE',///)",
                   e, t, nodes, dof, rgdt.nnel, codl.ndln);
            refuse_group_value("PREL33", c.g, nodes != rgdt.nnel ? "NNEL" : "NDL", nodes != rgdt.nnel ? nodes : dof);
        }
    }
    const int32_t ndle = rgdt.nnel * codl.ndln;
    rgdt.ndle = ndle;
    cont.nsig = std::max(cont.nsig, 1);
    cont.ncomp = std::max(cont.ncomp, 1);
    const char letter = last[3];
    if (letter == 'K' || letter == 'R' || letter == 'M' || letter == 'A') {
        read_matrix_group(c, rgdt.nnel, ndle);
    } else if (letter == 'F') {
        read_rhs_group(c, ndle);
    } else {
        fwrite(esexe.listing_unit,
               "(///,15X,'Le type d element ',A8,15X,'n est pas disponible dans VORAN-GRMT',///)", last);
        stop_at_once({});
    }
    if (esexe.mexe != 0) print_group(c, nel, letter, ndle);
}

void ligni(FView<double> row, const std::vector<double> &a, int32_t i, int32_t ndle) {
    for (int32_t j = 1; j <= i; ++j) row(j) = a[static_cast<size_t>(j + int64_t{i} * (i - 1) / 2 - 1)];
    for (int32_t j = i + 1; j <= ndle; ++j) row(j) = a[static_cast<size_t>(i + int64_t{j} * (j - 1) / 2 - 1)];
}

namespace {

// The first node of the element that is a singular-point node of the
// current kernel (0: none).
int32_t kernel_node(FView<int32_t> ranks) {
    for (int32_t j = 1; j <= rgdt.nnel; ++j)
        if (ranks(j) != 0) return j;
    return 0;
}

} // namespace

void rig33(FView<double> b, FView<int32_t> kprop, FView<int32_t> ranks) {
    const int32_t ndle = rgdt.ndle, ndly = rgny.ndly;
    for (int64_t k = 1; k <= int64_t{ndle} * ndly; ++k) b(k) = 0.0;
    const int32_t f = kernel_node(ranks);
    if (f == 0) return;
    const int32_t unit = rgny.ical == 2 ? kprop(3) : kprop(2);
    if (unit < 1) return;
    // The rows of the kernel's node must lie in the element.
    if (int64_t{f} * ndly > ndle) {
        fwrite(esexe.listing_unit,
               "(//,5X,'LIGNE',I5,' DEMANDEE AU-DELA DES',I5,' DEGRES DE LIBERTE DE L ELEMENT',/,5X,'SOUS PROGRAMME RIG33')",
               f * ndly, ndle);
        stop_at_once({});
    }
    const std::vector<double> a = first_record(unit, packed_count(ndle), "RIG33");
    for (rgny.kdly = 1; rgny.kdly <= ndly; ++rgny.kdly)
        ligni(b.at(int64_t{rgny.kdly - 1} * ndle + 1), a, (f - 1) * ndly + rgny.kdly, ndle);
    if (rgny.ical != 1) return;
    const double omega = kernel_parts::two_pi * dynf.f;
    const char letter = eletyp.name[3];
    const double factor = letter == 'M' ? -omega * omega : letter == 'A' ? omega : 1.0;
    if (factor != 1.0)
        for (int64_t k = 1; k <= int64_t{ndle} * ndly; ++k) b(k) *= factor;
}

void calf33(FView<double> xs, FView<double> xs2, FView<double> vfe, FView<int32_t> kprop, FView<double> vprop) {
    const int32_t ndly = rgny.ndly, nps = rgny.nps;
    for (int32_t r = 1; r <= ndly; ++r) vfe(r) = 0.0;
    FArray<int32_t> is(std::max(nps, 4));
    for (int32_t i = 1; i <= is.size(); ++i) is(i) = i <= std::min(nps, 4) ? 1 : 0;
    FArray<double> x(3), vn(100);
    libnoy(kprop, vprop, xs, xs2, x.view(), vn.view(), vfe, is.view());
}

void fg33(FView<double> xs, FView<double> xs2, FView<double> vfe, FView<int32_t> kprop, FView<double> vprop,
          FView<int32_t> ranks) {
    const int32_t ndly = rgny.ndly, ndle = rgdt.ndle;
    for (int32_t r = 1; r <= ndly; ++r) vfe(r) = 0.0;
    const int32_t f = kernel_node(ranks);
    if (f == 0) return;
    if (kprop(1) != 0) {
        calf33(xs, xs2, vfe, kprop, vprop);
        return;
    }
    if (int64_t{f} * ndly > ndle) {
        fwrite(esexe.listing_unit,
               "(//,5X,'LIGNE',I5,' DEMANDEE AU-DELA DES',I5,' DEGRES DE LIBERTE DE L ELEMENT',/,5X,'SOUS PROGRAMME FG33')",
               f * ndly, ndle);
        stop_at_once({});
    }
    const std::vector<double> v = first_record(kprop(2), ndle, "FG33");
    for (int32_t r = 1; r <= ndly; ++r) vfe(r) = v[static_cast<size_t>((f - 1) * ndly + r - 1)];
}

void elem33(ElementCall &c) {
    const int32_t icod = c.icod, ndle = rgdt.ndle, ndly = rgny.ndly, ndim = codl.ndim;
    const char letter = eletyp.name[3], part = eletyp.name[4];
    const FView<int32_t> ranks = c.kloce.at(2 * ndle + 1);
    const FView<double> xs = c.vcore.at(ndim * elem.nnel + 1);
    const FView<double> xs2 = c.vcore.at(ndim * (elem.nnel + noya.nnny) + 1);
    if (icod == 1) {
        pint.npg = 0;
        return;
    }
    if (icod == 3) {
        for (int32_t k = 1; k <= ndim; ++k) c.vdle(k) = 0.0;
        return;
    }
    if (icod == 2 || (icod >= 20 && icod <= 29)) {
        const bool g = icod > 24;
        if (((letter == 'R' || letter == 'M') && g) || (letter == 'A' && !g) || (part == 'R' && g) ||
            (part == 'I' && !g))
            return;
        if (letter == 'K' || letter == 'R' || letter == 'M' || letter == 'A') {
            rgny.ical = 1;
            rig33(c.vke, c.kprop, ranks);
            rgny.ical = 2;
            rig33(c.vke.at(int64_t{ndle} * ndly + 1), c.kprop, ranks);
        } else if (letter == 'F' && (icod == 2 || icod == 25)) {
            rgny.ical = icod == 25 ? 41 : 4;
            fg33(xs, xs2, c.vfe, c.kprop, c.vprel, ranks);
        }
        return;
    }
    if (icod == 6 || (icod >= 60 && icod <= 69)) {
        if ((icod > 64 && part == 'R') || (icod <= 64 && part == 'I')) return;
        if (letter == 'F' && (icod == 6 || icod == 65) && c.kprop(1) != 0) {
            rgny.ical = icod == 65 ? 41 : 4;
            calf33(xs, xs2, c.vfe, c.kprop, c.vprel);
        }
        return;
    }
    fwrite(esexe.listing_unit, "(//,5X,'VALEUR DE ICOD NON ENCORE PREVUE , ICOD =',I3,/,5X,'SOUS PROGRAMME ELEM33')",
           icod);
    stop_at_once({});
}

} // namespace voran
