/*
 * Turns the first two letters of an element type name into an integer family code and uses that
 * code to pick the reader, the element routine or the printer. Element work goes in three steps:
 * group_element_call sets where the element's nodes and the group's properties start, prepare_call
 * adds the values of this one call, and libele or a routine given by the caller does the
 * computation. Printing takes its family from the group's first element, found by a scan or passed
 * in from an index. Sizes, printing switches and orientation data come from the shared records,
 * which must be filled beforehand. Unknown names go to errtyp, and codes without a case go to
 * msg602.
 */
#include "fe/family_dispatch.hpp"

#include "kernel/fortio/format.hpp"
#include "kernel/messages.hpp"
#include "kernel/numbered_messages.hpp"
#include "kernel/stop.hpp"
#include "kernel/text.hpp"
#include "output/group_index.hpp"
#include "records/kernel.hpp"
#include "records/model.hpp"
#include "records/model_arrays.hpp"

#include <array>

namespace voran {

namespace {

// One row pairs a two-letter prefix with its family code. The prefixes are all different, so row
// order does not change the result of a lookup. A new prefix also needs a branch in jddl, which
// tests the letters itself, and a case in each switch on the code.
struct Prefix {
    const char *mnemo;
    int32_t ic;
};

// The 44 prefixes in lookup order.
constexpr std::array<Prefix, 44> kPrefixes{{
    {"MB", 1},   {"MT", 2},   {"PB", 3},   {"PT", 4},   {"CO", 5},   {"FD", 6},   {"BB", 7},   {"BT", 8},
    {"RL", 9},   {"SP", 10},  {"AX", 11},  {"RB", 12},  {"DB", 21},  {"DT", 22},  {"EB", 23},  {"ET", 24},
    {"SB", 25},  {"FB", 31},  {"FS", 33},  {"CB", 41},  {"CT", 42},  {"NB", 43},  {"OB", 45},  {"OT", 46},
    {"PP", 14},  {"GB", 61},  {"GT", 62},  {"AB", 47},  {"VB", 51},  {"BR", 13},  {"CM", 15},  {"RM", 99},
    {"FT", 32},  {"KB", 431}, {"KT", 432}, {"KL", 433}, {"KS", 434}, {"KR", 435}, {"KP", 436}, {"CD", 27},
    {"SD", 28},  {"EJ", 16},  {"KW", 437}, {"RG", 18},
}};

// Character i (1-based) of a type name, blank past its end.
char at(std::string_view type, std::size_t i) { return i <= type.size() ? type[i - 1] : ' '; }

std::string type8(std::string_view type) { return fixed(type, 8); }

// A digit count read from one character as "(I1)": blank 0, a digit its value.
int32_t digit_at(std::string_view type, std::size_t i) {
    // A name too short to reach position i yields a blank here and so counts as 0, with no error.
    const char c = at(type, i);
    if (c == ' ') return 0;
    if (c >= '0' && c <= '9') return c - '0';
    // No return follows, so this call must not come back. The same holds for the last line of
    // jddl.
    errtyp("Function JDDL", type8(type), 1, 1);
}

bool one_of(int32_t f, std::initializer_list<int32_t> list) {
    for (int32_t v : list)
        if (v == f) return true;
    return false;
}

} // namespace

// For callers that cannot go on without a family: the label names the caller in the message, and
// the type is passed at a fixed width of 8.
int32_t family_or_stop(std::string_view type, std::string_view label) {
    int32_t ifam = 0, ierr = 0;
    family(type, ifam, ierr);
    if (ierr != 0) errtyp(label, type8(type), 1, 1);
    return ifam;
}

// Only the first two characters count and case matters, so "MBQ8" gives 1 while "mbq8" gives ierr
// = 1. On failure ifam keeps the value it had, so callers must test ierr before using it.
void family(std::string_view type, int32_t &ifam, int32_t &ierr) {
    ierr = 0;
    const char c1 = at(type, 1), c2 = at(type, 2);
    for (const Prefix &p : kPrefixes) {
        if (p.mnemo[0] == c1 && p.mnemo[1] == c2) {
            ifam = p.ic;
            return;
        }
    }
    ierr = 1;
}

// Returns 2 or 3 for the listed families and 0 for the rest, such as 6, 16, 99 or 435 to 437,
// whose code alone does not settle the dimension here. Callers must be ready for 0.
int32_t family_dimension(int32_t ifam) {
    // Plane solids, beams, bars, diffusion, exchange, free-surface,
    // consolidation, porous, finite-volume, damage, multiphase reinforced-
    // soil families and the interaction lines; then their 3D counterparts
    // (the interaction faces among them), the shells and the membranes.
    if (one_of(ifam, {1, 3, 7, 11, 12, 21, 23, 25, 31, 41, 45, 47, 51, 61, 431, 433})) return 2;
    if (one_of(ifam, {2, 4, 5, 8, 13, 14, 15, 22, 24, 32, 42, 46, 62, 432, 434})) return 3;
    return 0;
}

// Works on the letters and not on the family code, because some answers depend on later characters
// of the name or on ndim. It has a branch for each prefix of the table.
int32_t jddl(std::string_view type) {
    const std::string p{at(type, 1), at(type, 2)};
    const int32_t ndim = codl.ndim;
    if (p == "MB") return 2;
    if (p == "MT") return 3;
    if (p == "PB") return 3;
    if (p == "PT") return 6;
    if (p == "CO") return 6;
    // The only prefix whose result depends on letters further on: "FDQ6" gives 2, any other FD
    // name gives 3.
    if (p == "FD") return (at(type, 3) == 'Q' && at(type, 4) == '6') ? 2 : 3;
    if (p == "BB") return 2;
    if (p == "BT") return 3;
    if (p == "RL") return 0;
    // The count is written in the name itself: "SP3" gives 3, and "SP" alone gives 0. AB, FB and
    // FT carry theirs in character 8, so their names must keep their full width.
    if (p == "SP") return digit_at(type, 3);
    if (p == "AX") return 3;
    if (p == "RB") return 2;
    if (p == "BR") return 3;
    if (p == "PP") return 7;
    if (p == "CM") return 6;
    if (p == "EJ") return ndim;
    if (p == "RG") return 0;
    if (p == "DB" || p == "DT" || p == "EB" || p == "ET" || p == "SB" || p == "CD" || p == "SD") return 1;
    if (p == "CB") return 3;
    if (p == "CT" || p == "NB" || p == "OB") return 4;
    if (p == "OT") return 5;
    if (p == "AB") return digit_at(type, 8);
    if (p == "GB") return 3;
    if (p == "GT") return 4;
    if (p == "FB" || p == "FT") return digit_at(type, 8);
    if (p == "FS") return digit_at(type, 3);
    if (p == "RM") return 0;
    if (p == "KB") return 3;
    if (p == "KT") return 4;
    if (p == "KL") return 3;
    if (p == "KS") return 4;
    // Gives 4 when ndim is 2 and 7 when it is 3, so codl.ndim must be set before the call.
    if (p == "KR" || p == "KP" || p == "KW") return 3 * ndim - 2;
    if (p == "VB") return 4;
    errtyp("Function JDDL", type8(type), 1, 1);
}

// Sets all three flags to 0 or 1. The porous and damage codes are also in the continuum list, so
// either flag implies continuum = 1, and the two never occur together.
void natele(int32_t ifam, int32_t &continuum, int32_t &porous, int32_t &damage) {
    continuum = one_of(ifam, {1, 2, 41, 42, 45, 46, 47, 48, 51, 61, 62, 63, 64, 431, 432}) ? 1 : 0;
    porous = one_of(ifam, {41, 42, 45, 46, 47, 48}) ? 1 : 0;
    damage = (ifam >= 61 && ifam <= 64) ? 1 : 0;
}

// The flag becomes 1 as soon as one element of a listed family belongs to a group whose second
// integer property is 2. asspre hands it to pres2d for the whole mesh, not element by element.
void siaxi(const FArray<std::string> &ktype, const FArray<int32_t> &kpgre, const FArray<int32_t> &kprop,
           int32_t &flag) {
    flag = 0;
    // With four.value other than 0 or 2 the flag stays 0 and the type names are not checked.
    if (four.value != 0 && four.value != 2) return;
    const int64_t ncg = elem.ncg;
    for (int32_t i = 1; i <= elem.nelt; ++i) {
        const int32_t f = family_or_stop(ktype(i), "SIAXI");
        // Each group owns ncg consecutive integers in kprop, so with ncg = 10 an element of group
        // 3 reads entry (3 - 1) * 10 + 2 = 22. The loop does not stop at the first hit, so unknown
        // names further on are still caught.
        if (one_of(f, {1, 21, 41, 45, 47, 61, 431}) && kprop((kpgre(i) - 1) * ncg + 2) == 2) flag = 1;
    }
}

void nbrelt(const FArray<std::string> &ktype) {
    necty.nq8 = necty.ncont = necty.nbb = necty.nfd = necty.npb = 0;
    for (int32_t i = 1; i <= elem.nelt; ++i) {
        const std::string &name = ktype(i);
        // Tested on the name and not on the family, so one element can raise this counter and a
        // family counter as well.
        if (at(name, 3) == 'Q' && at(name, 4) == '8') ++necty.nq8;
        const int32_t f = family_or_stop(name, "NBRELT");
        if (one_of(f, {1, 11, 21, 25, 41, 45, 51, 61, 431, 432})) ++necty.ncont;
        // beam_face takes the length of its table of fixed-end records, 9 values per beam, from
        // this count.
        if (f == 3 || f == 435) ++necty.npb;
        if (f == 6) ++necty.nfd;
        if (f == 7) ++necty.nbb;
        if (f == 16) ++ejoin.njoint;
    }
}

void lecele(int32_t ifam, GroupReaderCall &c) {
    // Cleared before the switch so that a value left by an earlier group does not reach the reader
    // called now.
    if431.value = 0;
    switch (ifam) {
    case 1: prel01(c); return;
    case 2: prel02(c); return;
    case 3: prel03(c); return;
    case 4: prel04(c); return;
    case 5: prel05(c); return;
    case 6: prel06(c); return;
    case 7: prel07(c); return;
    case 8: prel08(c); return;
    case 9: prel09(c); return;
    case 10: prel10(c); return;
    case 11: prel11(c); return;
    case 12: prel12(c); return;
    case 13: prel13(c); return;
    case 14: prel14(c); return;
    case 15: prel15(c); return;
    case 16: prel16(c); return;
    case 18: prel18(c); return;
    case 21: prel21(c); return;
    case 22: prel22(c); return;
    case 23: prel23(c); return;
    case 24: prel24(c); return;
    case 25: prel25(c); return;
    case 27: prel27(c); return;
    // A valid family with nothing to read: it needs its own case, or it would fall to the message
    // below.
    case 28: return;
    case 31: prel31(c); return;
    case 32: prel32(c); return;
    case 33: prel33(c); return;
    case 41: prel41(c); return;
    case 42: prel42(c); return;
    case 45: prel45(c); return;
    case 46: prel46(c); return;
    case 47: prel47(c); return;
    case 51: prel51(c); return;
    case 61: prel61(c); return;
    case 62: prel62(c); return;
    case 99: prel99(c); return;
    // These seven codes share one reader, whereas libele splits them over four routines.
    case 431: case 432: case 433: case 434: case 435: case 436: case 437: prl43x(c); return;
    default: msg602("LECELE", ifam);
    }
}

// Fills only the parts that depend on the group and on the node list. The remaining fields come
// from prepare_call, so the result is not ready for an element routine yet.
ElementCall group_element_call(FArray<int32_t> &knte, FArray<int32_t> &kpnte, FArray<int32_t> &kprop,
                               FArray<double> &vprop, int32_t ie, int32_t g) {
    ElementCall c;
    c.kprop = kprop.at(int64_t(g - 1) * elem.ncg + 1);
    c.nodes = knte.at(kpnte(ie));
    // Each group holds ncm reals followed by nprel reals. With ncm = 10 and nprel = 20, group 2
    // skips 30 values: vprel starts at 31 and vpree at 41.
    const int64_t reals = int64_t(g - 1) * (elem.ncm + elem.nprel);
    c.vprel = vprop.at(reals + 1);
    c.vpree = vprop.at(reals + elem.ncm + 1);
    return c;
}

// A caller that already knows the routine passes it and saves the family lookup; a null pointer
// means the lookup is done from the type name on each call.
void call_element(ElementCall &c, void (*routine)(ElementCall &), int32_t ie, int32_t inel, int32_t idle,
                  std::string_view type, int32_t npi, int32_t icod) {
    prepare_call(c, ie, inel, idle, type, npi, icod);
    if (routine != nullptr)
        routine(c);
    else
        libele(c);
}

// Must run before libele, which reads c.type. It leaves the node and property fields as they are,
// so one ElementCall can be prepared again for another call.
void prepare_call(ElementCall &c, int32_t ie, int32_t inel, int32_t idle, std::string_view type, int32_t npi,
                  int32_t icod) {
    c.ie = ie;
    c.inel = inel;
    c.idle = idle;
    c.type = std::string(type);
    c.npi = npi;
    c.nrep = crep.nrepe;
    c.krep = crep.positions.view();
    c.vrep = crep.angles.view();
    c.icod = icod;
}

void libele(ElementCall &c) {
    const int32_t ifam = family_or_stop(c.type, "LIBELE");
    switch (ifam) {
    case 1: elem01(c); return;
    case 2: elem02(c); return;
    case 3: elem03(c); return;
    case 4: elem04(c); return;
    case 5: elem05(c); return;
    case 6: elem06(c); return;
    case 7: elem07(c); return;
    case 8: elem08(c); return;
    case 9: elem09(c); return;
    case 10: elem10(c); return;
    case 11: elem11(c); return;
    case 12: elem12(c); return;
    case 13: elem13(c); return;
    case 14: elem14(c); return;
    case 15: elem15(c); return;
    case 16: elem16(c); return;
    case 18: elem18(c); return;
    case 21: elem21(c); return;
    case 22: elem22(c); return;
    case 23: elem23(c); return;
    case 24: elem24(c); return;
    case 25: elem25(c); return;
    case 27: elem27(c); return;
    case 28: return;
    case 31: elem31(c); return;
    // Families 32 and 33 read their option code, counts and type from
    // records rgdt and eletyp.
    case 32: elem32(c); return;
    case 33: elem33(c); return;
    case 41: elem41(c); return;
    case 42: elem42(c); return;
    case 45: elem45(c); return;
    case 46: elem46(c); return;
    case 47: elem47(c); return;
    case 51: elem51(c); return;
    case 61: elem61(c); return;
    case 62: elem62(c); return;
    case 99: elem99(c); return;
    // Codes 431 to 436 go in pairs to a common routine, which has to tell the two families apart
    // from the call data, since the code is not passed on.
    case 431: case 432: elm43x(c); return;
    case 433: case 434: elm43p(c); return;
    case 435: case 436: elm435(c); return;
    case 437: elm437(c); return;
    default: msg602("LIBELE", ifam);
    }
}

namespace {

// impele once the group's lowest-numbered element is known (0: none).
void print_by_first_element(PrinterCall &c, int32_t first) {
    // Must come before the type lookup: elements are numbered from 1, so 0 has no entry in ktype.
    if (first == 0) msg602("IMPELE", 0);
    const int32_t ifam = family_or_stop((*c.ktype)(first), "IMPELE");
    switch (ifam) {
    case 1: impr01(c); return;
    case 2: impr02(c); return;
    case 3: impr03(c); return;
    case 4: impr04(c); return;
    case 5: impr05(c); return;
    case 7: impr07(c); return;
    case 8: impr08(c); return;
    case 10: impr10(c); return;
    case 11: impr11(c); return;
    case 12: impr12(c); return;
    case 13: impr13(c); return;
    case 14: impr14(c); return;
    case 15: impr15(c); return;
    case 16: impr16(c); return;
    // Three families share this printer. Family 24 is not the counterpart of 23 here: it is among
    // those that print nothing.
    case 21: case 23: case 25: impr21(c); return;
    case 22: impr22(c); return;
    case 41: impr41(c); return;
    case 42: impr42(c); return;
    case 45: impr45(c); return;
    case 46: impr46(c); return;
    case 47: impr47(c); return;
    case 51: impr51(); return;
    case 61: impr61(c); return;
    case 62: impr62(c); return;
    case 431: case 432: imp43x(c, rgdt); return;
    // The code is passed along because this printer serves two families.
    case 435: case 436: imp435(c, ifam); return;
    case 437: imp437(c, ifam); return;
    // Families without a printer.
    case 6: case 9: case 18: case 24: case 27: case 28: case 99: case 433: case 434: return;
    default: msg602("IMPELE", ifam);
    }
}

PrinterCall group_printer_call(int32_t g, FView<double> vsig, FView<double> vnod, FView<int32_t> kcount,
                               FView<double> vlong, int32_t nval, FArray<double> &none) {
    PrinterCall c;
    c.vsig = vsig;
    c.vnod = vnod;
    // With no values to show, the view points at the caller's small dummy array instead of vlong.
    // The caller must therefore keep that array alive as long as the call is in use, which is why
    // it is created outside this function.
    c.vlong = nval > 0 ? vlong : none.view();
    c.nval = nval;
    c.kcount = kcount;
    c.knte = &model::knte;
    c.kpnte = &model::kpnte;
    c.ktype = &model::ktype;
    c.kpgre = &model::kpgre;
    c.kimrc = &model::kimrc;
    c.kprop = model::kprop.at(int64_t(g - 1) * elem.ncg + 1);
    c.g = g;
    return c;
}

} // namespace

// Scans the mesh up to the group's first element, which is costly when repeated for many groups;
// impele_first and print_indexed_group take the element number instead.
void impele(PrinterCall &c) {
    if (impr.impcon == 0) return;
    // The family is that of the lowest-numbered element of the group.
    int32_t first = 0;
    // Without a group table, or for a group with no element, first stays 0 and the printer step
    // reports it.
    if (c.kpgre != nullptr)
        for (int32_t e = 1; e <= elem.nelt && first == 0; ++e)
            if ((*c.kpgre)(e) == c.g) first = e;
    print_by_first_element(c, first);
}

// The caller answers for first being the lowest-numbered element of the group: it is not checked
// against c.g, and its type alone selects the printer.
void impele_first(PrinterCall &c, int32_t first) {
    if (impr.impcon == 0) return;
    print_by_first_element(c, first);
}

// Writes the group's element numbers to ktrav in ascending order and returns how many there are.
// ktrav needs room for the whole group; entries past the count keep their old content, and an
// empty group returns 0 and writes nothing.
int32_t list_group_elements(const GroupReaderCall &c) {
    int32_t nel = 0;
    for (int32_t e = 1; e <= elem.nelt; ++e)
        if ((*c.kpgre)(e) == c.g) (*c.ktrav)(++nel) = e;
    return nel;
}

void print_element_group(int32_t g, FView<double> vsig, FView<double> vnod, FView<int32_t> kcount,
                         FView<double> vlong, int32_t nval) {
    FArray<double> none(1);
    PrinterCall c = group_printer_call(g, vsig, vnod, kcount, vlong, nval, none);
    impele(c);
}

void print_indexed_group(int32_t g, int32_t first, FView<double> vsig, FView<double> vnod, FView<int32_t> kcount,
                         FView<double> vlong, int32_t nval) {
    // Tested before the call is built, so a group without elements raises no message while
    // printing is off.
    if (impr.impcon == 0) return;
    FArray<double> none(1);
    PrinterCall c = group_printer_call(g, vsig, vnod, kcount, vlong, nval, none);
    print_by_first_element(c, first);
}

void print_element_groups(FView<double> vsig, FView<double> vnod, FView<int32_t> kcount, FView<double> vlong,
                          int32_t nval) {
    // Leaves before the index is built, so a run without printing does not pay for the pass over
    // the mesh.
    if (impr.impcon == 0) return;
    // The groups' first elements in one pass over the mesh, not one per group.
    const GroupIndex index = group_element_index(model::kpgre.view(), elem.nelt, elem.ngrpe);
    for (int32_t g = 1; g <= elem.ngrpe; ++g)
        print_indexed_group(g, index.first_element(g), vsig, vnod, kcount, vlong, nval);
}

// Ends the run with the same message in French and English. Trailing blanks are cut from the type,
// so a padded "MBQ8    " shows as "MBQ8" inside the parentheses.
void family_routine_not_built(std::string_view routine, std::string_view type) {
    const std::string name(routine);
    const std::string t(trim_right(type));
    stop_at_once({" STOP : " + name + " (element " + t + ") - famille d elements non disponible dans cette version",
                  " STOP : " + name + " (element " + t + ") - element family not available in this version"});
}

} // namespace voran
