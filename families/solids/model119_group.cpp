// Group data of material model 119 (young fibre-reinforced concrete) in the
// solid families: the reader lec119 and the printer imp119 that prel01 and
// prel02 call.  The stored layout is in laws/concrete/fibre_concrete.hpp.
#include "families/solids/solid_groups.hpp"

#include "kernel/fortio/format.hpp"
#include "kernel/fortio/units.hpp"
#include "kernel/messages.hpp"
#include "laws/concrete/fibre_concrete.hpp"
#include "laws/concrete/hydrating_concrete.hpp"
#include "laws/classical/classical.hpp"
#include "model/data_records.hpp"
#include "records/kernel.hpp"
#include "records/model.hpp"

#include <string>

namespace voran {

namespace {

// Number of reals that lec119 reads after IMOD and INAT. check_values scans the same range for its
// all-zero test, so the two loops must keep one count.
constexpr int32_t kValues = 17;

// The law divides by f_Mc + f_Mt, 2 f_Mb - f_Mc, f_Fc + f_Ft and f_Mt, and
// needs a matrix stiffness: a record that is not all zero must have
// admissible values (v: the values as read).
void check_values(FView<double> v, int32_t ndim, int32_t inat, int32_t igr) {
    // A record with all 17 reals at zero is accepted without any further test, the one on INAT
    // included. One nonzero value, even one not tested below, brings in the whole set of
    // conditions.
    bool zero = true;
    for (int32_t k = 1; k <= kValues; ++k)
        if (v(k) != 0.0) zero = false;
    if (zero) return;
    const double nu = v(2), em = v(3), ef = v(4);
    const double fmt = v(6), fmtcr = v(7), fmc = v(8), fmb = v(9), fft = v(10), ffc = v(11);
    // Each bound is written as a negated condition, because every comparison with a NaN is false:
    // a NaN read from the record is refused as well.
    if (!(nu > -1.0 && nu < 0.5)) refuse_group_value("LEC119", igr, "P0", nu);
    if (!(em > 0.0)) refuse_group_value("LEC119", igr, "CM", em);
    if (!(ef >= 0.0)) refuse_group_value("LEC119", igr, "CF", ef);
    if (!(fmt > 0.0)) refuse_group_value("LEC119", igr, "sigmaMt", fmt);
    if (!(fmtcr >= 0.0)) refuse_group_value("LEC119", igr, "sigmaMtCR", fmtcr);
    if (!(fmc > 0.0)) refuse_group_value("LEC119", igr, "sigmaMc", fmc);
    // The bound is strict, since 2 f_Mb - f_Mc is a divisor. With f_Mc = 30, f_Mb = 15 gives 30 >
    // 30 and is refused, while 16 passes.
    if (!(2.0 * fmb > fmc)) refuse_group_value("LEC119", igr, "sigmaMb", fmb);
    if (!(fft > 0.0)) refuse_group_value("LEC119", igr, "sigmaFt", fft);
    if (!(ffc > 0.0)) refuse_group_value("LEC119", igr, "sigmaFc", ffc);
    // The elastic matrix exists for plane strain, axisymmetry and plane stress.
    if (ndim == 2 && (inat < 1 || inat > 3)) refuse_group_value("LEC119", igr, "INAT", inat);
}

// The 1P scale puts one digit before the decimal point: 0.03 is printed as 3.00000E-02.
void value_line(std::string_view label, double value) {
    fwrite(esexe.listing_unit, "(15X,A,1PE12.5)", std::string(label), value);
}

} // namespace

// Works in two passes over one record: the leading integers first, then the whole record into
// kprop and vprop. The checks, the conversion and the thickness follow in that order.
void lec119(FView<int32_t> kprop, FView<double> vprop, int32_t ndim, int32_t igr) {
    const RecordPlace place{"ELEM", "PROP", igr};
    int32_t imod = 0, inat = 0;
    if (ndim == 2)
        read_values(place, "IMOD,INAT", imod, inat);
    else
        read_values(place, "IMOD", imod);
    // The same record is read again, whole, below.
    io_backspace(esexe.data_unit);
    // The references must stand in the order of the values on the record. In 3D there is no INAT,
    // so kprop(2) is not filled here.
    FRefs refs{kprop(1)};
    if (ndim == 2) refs.emplace_back(kprop(2));
    for (int32_t k = 1; k <= kValues; ++k) refs.emplace_back(vprop(k));
    read_record(place, ndim == 2 ? "IMOD,INAT,VPROP(1..NCT)" : "IMOD,VPROP(1..NCT)", refs);
    // Last slot of the strengths in the stored layout. imp119 takes it as nct: it prints slots 8
    // to 13 as strengths and starts the dilatation values at slot 14.
    kprop(5) = 13;
    // Must come before convproeahc, as the checks use the positions of the record: Poisson's ratio
    // is in slot 2 here, but imp119 prints it from slot 3.
    check_values(vprop, ndim, ndim == 2 ? kprop(2) : 0, igr);
    convproeahc(vprop);
    // The thickness goes just behind the group's ncm reals, where imp119 finds it again.
    if (ndim == 2 && inat == 3) read_values(place, "EPAISSEUR", vprop(elem.ncm + 1));
}

// Expects the layout left by lec119, after the conversion, and prints nothing when mexe is 0.
void imp119(FView<int32_t> kprop, FView<double> vprop, int32_t ndim) {
    if (esexe.mexe == 0) return;
    const int lu = esexe.listing_unit;
    fwrite(lu, "(5X,'MECHANICAL CHARACTERISTICS',/,5X,27('-'),//)");
    fwrite(lu, "(10X,'* *  H P 2 C  * *')");
    fwrite(lu, "(////,25X,'Stiffness Characteristics',/)");
    static const char *const stiffness[] = {
        "Density...............................(RHO)=", "Total Stiffness.........................(E)=",
        "Poissons Ratio.........................(P0)=", "Fiber Stiffness........................(CF)=",
        "Matrix Stiffness.......................(CM)=", "Volumetric Coupling Modulus............(Mv)=",
        "Deviotoric Coupling Modulus............(Md)="};
    for (int32_t k = 1; k <= 7; ++k) value_line(stiffness[k - 1], vprop(k));
    fwrite(lu, "(////,25X,'Strength Characteristics',/)");
    static const char *const strength[] = {
        "Matrix: Init. Tensile Str.........(sigmaMt)=", "Matrix: Post. Tensile Str.......(sigmaMtCR)=",
        "Matrix: Init. Un. Ax. Comp. Str...(sigmaMc)=", "Matrix: Init. Bi. Ax. Comp. Str...(sigmaMb)=",
        "Fiber : Tensile Str...............(sigmaFt)=", "Fiber : Comp. Str.................(sigmaFc)="};
    const int32_t nct = kprop(5);
    // With nct = 13 the index k - 8 runs from 0 to 5 and each value has its label. The test keeps
    // a larger nct from reading past the table and prints those values without a label.
    for (int32_t k = 8; k <= nct; ++k) value_line(k - 8 < 6 ? strength[k - 8] : "", vprop(k));
    const int32_t criterion = kprop(3);
    // The zero criterion is tested first, so jmexo is not called for it.
    if (criterion != 0 && jmexo(criterion) != 0) impcri(criterion, 8, jmexo(criterion), vprop);
    fwrite(lu, "(////,25X,'Dilatation Characteristics',/)");
    static const char *const dilatation[] = {
        "Coefficient de dilatation thermique....(ALPHA)=", "Coefficient de retrait.....................(R)=",
        "Seuil du materiau durci.................(ALP0)=", "Degre d Hydratation Initial..............(HYD)=",
        "Fiber: thermal dilatation coefficient.(alphaF)=", "Fiber: chemical dilatation coefficient.(betaF)="};
    // For nct = 13 these are slots 14 to 19.
    for (int32_t k = 1; k <= 6; ++k) value_line(dilatation[k - 1], vprop(nct + k));
    // ndim is tested first because kprop(2) holds INAT only for 2D groups.
    if (ndim == 2 && kprop(2) == 3) {
        value_line("Epaisseur.................................(EP)=", vprop(elem.ncm + 1));
        fwrite(lu, "(1X)");
    }
}

} // namespace voran
