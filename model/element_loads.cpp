// Element load vectors: the element loop of the loads (assemf, and assemf2
// which hands the local frames to the element routine) and the layout of a
// face's forces by degree of freedom (extvfe); the degree-of-freedom
// localisation of an element (caloch) is in fe/localisation.cpp.  Vectors are indexed by
// degree-of-freedom number, never by equation number.
#include "model/char.hpp"

#include "fe/family_dispatch.hpp"
#include "fe/localisation.hpp"
#include "fe/mesh_queries.hpp"
#include "kernel/display.hpp"
#include "kernel/fortio/format.hpp"
#include "model/listing.hpp"
#include "records/kernel.hpp"
#include "records/model.hpp"

#include <cmath>

namespace voran {

// Each non-zero node has a block of stride values in face_forces, of which only the first d, its
// own number of degrees of freedom, are copied, closed up one after the other. With stride 3 and
// nodes of 2 then 3 degrees of freedom, values 1 to 2 go to places 1 to 2 and values 4 to 6 to
// places 3 to 5. A node with more than stride degrees of freedom would read into the next block.
void extvfe(FView<double> face_forces, const FArray<int32_t> &kdlnc, FView<int32_t> face_nodes,
            FView<double> face_vector, int32_t stride) {
    int32_t block = 0, place = 0;
    for (int32_t s = 1; s <= forep.nnfac; ++s) {
        const int32_t n = face_nodes(s);
        // An empty slot moves neither block nor place, so face_forces must be packed over the
        // non-zero nodes, not over the slots.
        if (n == 0) continue;
        const int32_t d = kdlnc(n + 1) - kdlnc(n);
        for (int32_t k = 1; k <= d; ++k) face_vector(place + k) = face_forces(block + k);
        place += d;
        block += stride;
    }
}

namespace {

// Decides whether an element other than a loaded interface reaches the element routine: its second
// real must be at least 1e-20, or its type must be exempt. EJ is exempt only when the caller asks
// for it, and SP only with an M somewhere in the type name.
bool computed(std::string_view type, double second_real, bool exempt_ej) {
    if (second_real >= 1e-20) return true;
    const std::string_view p = type.substr(0, 2);
    if ((exempt_ej && p == "EJ") || p == "DB" || p == "DT") return true;
    return p == "SP" && type.find('M') != std::string_view::npos;
}

// Plane-beam corrections of a body-force vector F = vfe(1..6) on the beam
// of length L: M = F3, Q = 12 M / L.
void update_beam_table(int32_t ie, FArray<std::string> &ktype, FView<double> vcore, FView<double> vfe,
                       FView<double> vefc) {
    // The beam's rank p gives its row of 9 values in vefc: p = 2 fills places 10 to 18. Place 7 of
    // the row is left as it was.
    int32_t p = 0;
    numpo(ie, p, ktype, 3);
    sigz.ltable = 9 * necty.npb;
    const double dx = vcore(3) - vcore(1), dy = vcore(4) - vcore(2);
    const double l = std::sqrt(dx * dx + dy * dy);
    const double c = dx / l, s = dy / l;
    const double m = vfe(3);
    // For a uniform load w across the beam, M = w L^2 / 12 gives Q = w L, so Q / 2 is the end
    // shear and Q L / 8 the midspan moment. With w = 3 and L = 2: M = 1, Q = 6, and the terms are
    // 3 and 1.5.
    const double q = m * 12.0 / (l * l) * l;
    const int64_t t = 9 * int64_t(p - 1);
    vefc(t + 1) -= c * vfe(1) + s * vfe(2);
    vefc(t + 2) -= q / 2.0;
    vefc(t + 3) -= vfe(3);
    vefc(t + 4) += c * vfe(4) + s * vfe(5);
    vefc(t + 5) += q / 2.0;
    vefc(t + 6) += vfe(6);
    vefc(t + 8) += q / 2.0;
    vefc(t + 9) -= q * l / 8.0;
}

// The work arrays serve one element at a time and are overwritten by the next. vfg is only added
// to, never cleared here, so successive calls accumulate and the caller decides when it starts
// from zero.
void element_loop(FArray<double> &vcorg, FArray<int32_t> &kdlnc, FArray<int32_t> &knte, FArray<int32_t> &kpnte,
                  FArray<std::string> &ktype, FArray<int32_t> &kpgre, FArray<int32_t> &kprop, FArray<double> &vprop,
                  FView<int32_t> kloce, FView<double> vcore, FView<double> vfe, FView<double> vint,
                  FView<int32_t> kinte, FView<double> vfg, FView<double> vcone, FView<double> vfvg,
                  FView<double> vsig, FView<double> vfvg_buffer, const Fint &fint_record, FView<double> vefc,
                  FArray<int32_t> *krepn, FArray<double> *vrepv, int32_t icod, ElementRoutine routine) {
    if (typex.value == 0) return;
    typea.name = std::string(8, ' ');
    if (esexe.mexe > 3) afflbl(2);
    const int32_t ncg = elem.ncg, ncm = elem.ncm, nprel = elem.nprel;
    // Number of values per element in vfvg, which sets both the copy length and the offset: with 3
    // values, element 4 reads places 10 to 12.
    const int32_t ncomp = (four.value == 2 || icod >= 81) ? 1 : (four.value == 1 ? 3 : codl.ndim);
    const int32_t nsig = cont.nsig;
    // assemf hands no frames to the element routine: an empty frame list.
    FArray<int32_t> no_nodes(1);
    FArray<double> no_angles(2);
    for (int32_t ie = 1; ie <= elem.nelt; ++ie) {
        assmie.element = ie;
        const int32_t igr = kpgre(ie);
        const std::string &type = ktype(ie);
        const int64_t ip = int64_t(ncg) * (igr - 1);
        // A group's reals are ncm values followed by nprel values. With ncm = 4 and nprel = 6,
        // group 3 has rp = 20: vprel starts at 21, the second real is at 22 and vpree starts at
        // 25.
        const int64_t rp = int64_t(ncm + nprel) * (igr - 1);
        int32_t nnel = 0, ndle = 0;
        cacore(knte, kpnte, ie, vcorg, vcore, codl.ndim, nnel);
        if (krepn != nullptr)
            cacrep(knte, kpnte, ie, *krepn, *vrepv, cond.nrep, codl.ndim, crep.nrepe, crep.positions.view(),
                   crep.angles.view());
        else
            cacrep(knte, kpnte, ie, no_nodes, no_angles, 0, codl.ndim, crep.nrepe, crep.positions.view(),
                   crep.angles.view());
        caloch(knte, kpnte, ie, kdlnc, kloce, type, ndle);
        if (icod == 9 || icod == 91) {
            for (int32_t k = 1; k <= nsig; ++k) vcone(k) = vsig(int64_t(ie - 1) * nsig + k);
        } else {
            for (int32_t k = 1; k <= ncomp; ++k) vfvg_buffer(k) = vfvg(int64_t(ie - 1) * ncomp + k);
        }
        // An interface carries its initial stresses whatever its second real
        // (its tensile strength), in the frames of its points.
        const bool interface = icod == 9 && type.compare(0, 2, "FD") == 0 && char_m::normal_stride > 0;
        // A skipped element adds nothing to vfg. The null krepn of assemf is what exempts EJ here;
        // through assemf2 an EJ element needs its second real.
        if (!interface && !computed(type, vprop(rp + 2), krepn == nullptr)) continue;
        int32_t npi = 0;
        levint(knte, kpnte, ktype, kpgre, ie, kprop, kinte, fint_record.unit, vint, pint.lpint, npi, routine);
        // vfe still holds the previous element's terms; without this, any that the routine does
        // not overwrite would be added again to vfg.
        for (int32_t k = 1; k <= ndle; ++k) vfe(k) = 0.0;
        ElementCall c;
        c.kprop = kprop.at(ip + 1);
        c.nodes = knte.at(kpnte(ie));
        c.vprel = vprop.at(rp + 1);
        c.vpree = vprop.at(rp + ncm + 1);
        c.vcore = vcore;
        c.kloce = kloce;
        c.vfe = vfe;
        c.vint = vint;
        c.vpts = vcone;
        // With option 9 the loop above fills vcone and not vfvg_buffer, so an interface can
        // receive its own row of vnorm in this slot.
        c.vlong = interface ? char_m::vnorm.at(int64_t(ie - 1) * char_m::normal_stride + 1) : vfvg_buffer;
        call_element(c, routine, ie, nnel, ndle, type, npi, icod);
        if (icod == 8) {
            sumo.body = 1;
            // This must follow the element call, since it reads the end forces the call has just
            // put in vfe; it changes vefc only, so the assembly below is unaffected.
            if (type.compare(0, 2, "PB") == 0) update_beam_table(ie, ktype, vcore, vfe, vefc);
        }
        if (esexe.mexe > 3) {
            fwrite(esexe.listing_unit, "(//10X,A,1X,I6,'  (ICOD=',I3,')',/)", vocabulary_text("VECTFORELE"), ie,
                   icod);
            FItems values;
            for (int32_t k = 1; k <= ndle; ++k) values.emplace_back(vfe(k));
            if (!values.empty()) fwrite_items(esexe.listing_unit, "(5X,1P,10E12.4)", values);
        }
        // kloce turns local term k into a degree-of-freedom number; terms of elements that share a
        // node add up there.
        for (int32_t k = 1; k <= ndle; ++k) vfg(kloce(k)) += vfe(k);
    }
}

} // namespace

void assemf(FArray<double> &vcorg, FArray<int32_t> &kdlnc, FArray<int32_t> &knte, FArray<int32_t> &kpnte,
            FArray<std::string> &ktype, FArray<int32_t> &kpgre, FArray<int32_t> &kprop, FArray<double> &vprop,
            FView<int32_t> kloce, FView<double> vcore, FView<double> vfe, FView<double> vint, FView<int32_t> kinte,
            FView<double> vfg, FView<double> vcone, FView<double> vfvg, FView<double> vsig,
            FView<double> vfvg_buffer, const Fint &fint_record, FView<double> vefc, int32_t icod,
            ElementRoutine routine) {
    element_loop(vcorg, kdlnc, knte, kpnte, ktype, kpgre, kprop, vprop, kloce, vcore, vfe, vint, kinte, vfg, vcone,
                 vfvg, vsig, vfvg_buffer, fint_record, vefc, nullptr, nullptr, icod, routine);
}

void assemf2(FArray<double> &vcorg, FArray<int32_t> &kdlnc, FArray<int32_t> &knte, FArray<int32_t> &kpnte,
             FArray<std::string> &ktype, FArray<int32_t> &kpgre, FArray<int32_t> &kprop, FArray<double> &vprop,
             FView<int32_t> kloce, FView<double> vcore, FView<double> vfe, FView<double> vint, FView<int32_t> kinte,
             FView<double> vfg, FView<double> vcone, FView<double> vfvg, FView<double> vsig,
             FView<double> vfvg_buffer, const Fint &fint_record, FView<double> vefc, FArray<int32_t> &krepn,
             FArray<double> &vrepv, int32_t icod, ElementRoutine routine) {
    element_loop(vcorg, kdlnc, knte, kpnte, ktype, kpgre, kprop, vprop, kloce, vcore, vfe, vint, kinte, vfg, vcone,
                 vfvg, vsig, vfvg_buffer, fint_record, vefc, &krepn, &vrepv, icod, routine);
}

} // namespace voran
