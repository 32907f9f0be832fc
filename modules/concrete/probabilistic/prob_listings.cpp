// Listing prints of module PROB: its data (improb), the statistics of the
// interface tensile strengths per thermal step (distmp), the convergence
// report (fimcnv), the results of an increment (fimres) and those of the
// interface elements (prprob).
//
// Interface results of an FDQ6 at its three points, the node pairs (N1, N2)
// = (1, 4), (5, 6), (2, 3), (NX, NY) the point's normal:
//   DUN = du NX + dv NY,  DUT = du NY - dv NX  with (du, dv) = u(N2) - u(N1).
#include "modules/concrete/probabilistic/prob.hpp"

#include "fe/family_dispatch.hpp"
#include "fe/family_routines.hpp"
#include "fe/localisation.hpp"
#include "fe/nodal_print.hpp"
#include "kernel/stop.hpp"
#include "kernel/fortio/format.hpp"
#include "kernel/fortio/listio.hpp"
#include "laws/concrete/hydrating_concrete.hpp"
#include "laws/concrete/probabilistic_concrete.hpp"
#include "output/group_index.hpp"
#include "records/kernel.hpp"
#include "records/model.hpp"
#include "records/model_arrays.hpp"
#include "records/modules.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace voran {

namespace {

// The multipliers of increment i for the n cases of a table of nincr rows.
void multipliers(int lu, std::string_view fmt, FView<double> v, int32_t nincr, int32_t i, int32_t n) {
    // The table is stored by columns, one column of nincr values per case, so row i is read with a
    // stride of nincr. With nincr = 3 and i = 2 the second case is v(2 + 3) = v(5).
    FItems items;
    for (int32_t j = 1; j <= n; ++j) items.emplace_back(v(i + int64_t{j - 1} * nincr));
    fwrite_items(lu, fmt, items);
}

} // namespace

// Prints the run's control values, then up to two tables of multipliers, each walked increment by
// increment through multipliers(). VFT has a column per load case and VCT a column per set of
// prescribed displacements; a table is left out when the model has nothing of its kind.
void improb(int32_t nincr, int32_t niter, double tol, int32_t, int32_t knp, int32_t knd, int32_t knf,
            FView<double> vft, FView<double> vct) {
    const int lu = esexe.listing_unit;
    fwrite(lu, "(////,10X,'Nombre d increments.................................:',I3)", nincr);
    fwrite(lu, "(10X,'Nombre maximum d iterations par increment...........:',I3)", niter);
    fwrite(lu, "(10X,'Tolerance relative sur la convergence...............:',E11.4)", tol);
    fwrite(lu, "(///,10X,'Calcul avec application de la totalite du chargement')");
    fwrite(lu, "(///,10X,'Test sur le critere de non-interpenetration.........:',I3)", knp);
    fwrite(lu, "(10X,'Test sur le critere de resistance a la traction.....:',I3)", knd);
    fwrite(lu, "(10X,'Test sur le critere de frottement...................:',I3)", knf);
    if (cchar.nchar > 0) {
        fwrite(lu, "(///,10X,'Definition de la sollicitation pour chaque increment',' de chargement')");
        fwrite(lu, "(10X,'(Donnee des coefficients multiplicateurs par cas de charge)')");
        for (int32_t i = 1; i <= nincr; ++i) {
            fwrite(lu, "(/,10X,'Increment numero........:',I3)", i);
            multipliers(lu, "(  10X,'Coefficients (VFT)......:',8E12.5)", vft, nincr, i, cchar.nchar);
        }
    }
    // The guard and the width come from two different counters: nclnz decides whether the table is
    // printed, nset how many columns a row has.
    if (cond.nclnz >= 1) {
        fwrite(lu, "(///,10X,'Definition de la sollicitation pour chaque increment')");
        fwrite(lu, "(10X,'(Donnee des coefficients multiplicateurs par cas de Dep. IMP)')");
        for (int32_t i = 1; i <= nincr; ++i) {
            fwrite(lu, "(/,10X,'Increment numero........:',I3)", i);
            multipliers(lu, "(  10X,'Coefficients (VCT)......:',8E12.5)", vct, nincr, i, condt.nset);
        }
    }
}

// Lists the moduli behind the interface stiffnesses: for a solid (MB) element the value at every
// integration point, where yngele gives their mean, and for an interface the stiffness held by its
// group. That stiffness is the value calyng writes, so calyng has to run first for the listing to
// show the current one. An element of another type gets its heading lines alone.
void impyng(FView<std::string> ktype, FView<int32_t> kpgre, FView<int32_t> kprop, FView<double> vprop,
            FView<int32_t> kinte, FView<double> valpg) {
    const int lu = esexe.listing_unit;
    for (int32_t ie = 1; ie <= elem.nelt; ++ie) {
        const int32_t g = kpgre(ie);
        // Integer and real properties are packed group after group with different strides: ncg for
        // kprop, ncm + nprel for vprop. With ncm = 20 and nprel = 5, group 2 starts at vprop(26).
        const FView<int32_t> kp = kprop.at(int64_t{g - 1} * elem.ncg + 1);
        const FView<double> vp = vprop.at(int64_t{g - 1} * (elem.ncm + elem.nprel) + 1);
        lwrite(lu, "-------------------------------------");
        lwrite(lu, "  **** Element IE : ", ie);
        lwrite(lu, "       TYPE       : ", ktype(ie));
        if (ktype(ie).compare(0, 2, "MB") == 0) {
            const int32_t npi = kinte(2 * ie);
            const double e = vp(2);
            const bool ages = !unaged108(kp);
            const double alp0 = ages ? alp0_108(kp, vp) : 0.0;
            // Hydration degrees are stored with a fixed stride of npg_max per element, whatever
            // its own number of points. With npg_max = 9, point 2 of element 3 is valpg(2 * 9 + 2)
            // = valpg(20).
            for (int32_t k = 1; k <= npi; ++k)
                lwrite(lu, "      IPINT =", k, "   YOUNG =",
                       ages ? e * fyoung(e, valpg(int64_t{ie - 1} * pint.npg_max + k), alp0) : e);
            // A side effect on the shared record: after the loop pint.npg holds the point count of
            // the last solid element listed.
            pint.npg = npi;
        } else if (ktype(ie).compare(0, 2, "FD") == 0) {
            // The stiffness belongs to the group, so interfaces sharing a group show the same
            // number.
            lwrite(lu, "                         YOUNG =", vp(1));
        }
    }
    lwrite(lu, "  ");
    lwrite(lu, "  ");
}

// Prints one row of statistics per call. It reads the activity flags and the current strengths
// that calvpr sets, so calvpr must have run for the same step. The sample is taken by element: a
// group with two active interfaces counts twice.
void distmp(FView<int32_t> kpgre, FView<std::string> ktype, FView<int32_t> kactif, FView<double> vpr01,
            int32_t step) {
    const int lu = esexe.listing_unit;
    // The column headings come with step 1 alone; later calls add their row beneath them.
    if (step == 1) {
        fwrite(lu, "(////,5X,'********************************************************')");
        fwrite(lu, "(5X,'* CARACTERISTIQUES DE LA DISTRIBUTION PAR PAS DE TEMPS *')");
        fwrite(lu, "(5X,'********************************************************')");
        fwrite(lu, "(//,5X,'PAS DE TEMPS  RT-MOYENNE  RT-MIN  RT-MAX  ECART TYPE')");
        fwrite(lu, "(//)");
    }
    int32_t n = 0;
    double sum = 0.0, lo = 0.0, hi = 0.0;
    // Inactive interfaces are left out because calvpr gives them a strength of 0, which would pull
    // down the mean and the minimum. Both passes below share this test, so that the deviations are
    // summed over the same n values as the mean.
    auto counted = [&](int32_t ie) { return ktype(ie).compare(0, 2, "FD") == 0 && kactif(ie) == 1; };
    for (int32_t ie = 1; ie <= elem.nelt; ++ie) {
        if (!counted(ie)) continue;
        const double x = vpr01(2 * kpgre(ie) - 1);
        // The first counted value replaces the initial 0; otherwise the minimum of positive
        // strengths would stay at 0. With no active interface the row is printed with zeros.
        lo = n == 0 ? x : std::min(lo, x);
        hi = n == 0 ? x : std::max(hi, x);
        sum += x;
        ++n;
    }
    const double mean = n > 0 ? sum / n : 0.0;
    double dev = 0.0;
    // Sample deviation, with n - 1 as divisor, hence the need for two values. Strengths 2, 3 and 4
    // give a mean of 3, s2 = 2 and a deviation of sqrt(2 / 2) = 1; a single value gives 0.
    if (n >= 2) {
        double s2 = 0.0;
        for (int32_t ie = 1; ie <= elem.nelt; ++ie)
            if (counted(ie)) s2 += std::pow(vpr01(2 * kpgre(ie) - 1) - mean, 2);
        dev = std::sqrt(s2 / (n - 1));
    }
    fwrite(lu, "(5X,I4,2X,F12.4,2X,F12.4,2X,F12.4,2X,F12.4)", step, mean, lo, hi, dev);
}

// Has two layouts, chosen by mexe: below 2 a self-contained summary, otherwise one table row per
// call, with the heading drawn at iteration 1 and the bottom rule by the row that has converged. A
// nonzero iauto silences both.
void fimcnv(int32_t iauto, int32_t stiffness_iterations, int32_t force_iterations, double displacement,
            double residual, double work, int32_t iteration, int32_t converged) {
    if (iauto != 0) return;
    const int lu = esexe.listing_unit;
    if (esexe.mexe < 2) {
        fwrite(lu, "(10X,'CARACTERISTIQUES DU PROCESSUS DE RESOLUTION')");
        fwrite(lu, "(10X,'-------------------------------------------')");
        fwrite(lu, "(//,10X,'Nombre d iterations de rigidite..................:',I3)", stiffness_iterations);
        fwrite(lu, "(10X,'Nombre d iterations de force.....................:',I3)", force_iterations);
        fwrite(lu, "(10X,'Tolerance relative sur le residu.................:',E10.3)", residual);
        fwrite(lu, "(10X,'Tolerance relative sur le travail................:',E10.3)", work);
        fwrite(lu, "(10X,'Tolerance relative sur le deplacement............:',E10.3,///)", displacement);
        fwrite(lu, converged == 1 ? "(1X,'Convergence')" : "(1X,'Non-convergence')");
        return;
    }
    if (iteration == 1) {
        fwrite(lu, "(/,19X,'CARACTERISTIQUES DU PROCESSUS ITERATIF DE RESOLUTION')");
        fwrite(lu, "(19X,52('-'))");
        fwrite(lu, "(//,5X,81('-'))");
        fwrite(lu, "(5X,'!  Numero   ! Iterations !',' Iterations !  Tolerance  !  Tolerance  !  Tolerance  !')");
        fwrite(lu, "(5X,'! iteration ! de rigidite!','  de force  !   residu    !   travail   ! deplacement !')");
        fwrite(lu, "(5X,81('-'))");
    }
    // The columns run residual, work, displacement, whereas the parameters start with the
    // displacement; all three are doubles, so a swap would compile unnoticed.
    fwrite(lu,
           "(5X,'!',3X,I4,4X,'!',5X,I2,5X,'!',4X,I3,5X,'!',"
           "E11.4,2X,'!',E11.4,2X,'!',E11.4,2X,'!')",
           iteration, stiffness_iterations, force_iterations, residual, work, displacement);
    if (converged == 1) fwrite(lu, "(5X,81('-'),///)");
}

// Does more than print: it also stores the relative displacements of each interface point in vdut.
// Outside the plane case it returns at once and leaves vdut as it was.
void prprob(FArray<int32_t> &knte, FArray<int32_t> &kpnte, FView<std::string> ktype, FArray<int32_t> &kdlnc,
            FArray<int32_t> &kneq, FView<int32_t> kloce, FView<int32_t> ktac, FView<double> vpte, FView<double> vsig,
            FView<double> vutc, FView<double> vdim1, FView<double> vdut, FView<double> vdle, const Codl &codl_rec) {
    if (codl_rec.ndim != 2) return;
    const int lu = esexe.listing_unit;
    fwrite(lu, "(////,10X,'RESULTATS DANS LES ELEMENTS DE CONTACT')");
    fwrite(lu, "(10X,38('-'))");
    fwrite(lu, "(/,15X,'NOTATIONS :')");
    fwrite(lu, "(15X,11('-'))");
    fwrite(lu, "(/,10X,'N1    : Noeud de la face inferieure               ')");
    for (const char *legend : {"N2    : Noeud de la face superieure               ",
                               "DUN   : Deplacement relatif normal     (N2-N1)    ",
                               "DUT   : Deplacement relatif tangentiel (N2-N1)    ",
                               "SIGN  : Contrainte normale a l interface          ",
                               "SIGT  : Contrainte de cisaillement a l interface  ",
                               "JPROC : 0 (decolle) , 1 (contact) , 3 ou 4 (glissement)"})
        fwrite(lu, "(10X,A)", legend);
    fwrite(lu, "(//,5X,'ELEMENT     N1     N2         DUN         DUT',"
               "'           SIGN        SIGT       JPROC')");
    const int32_t npc = tact2.word(1), nsc = tact2.word(2), nfd = tact2.word(12);
    constexpr int32_t pairs[3][2] = {{1, 4}, {5, 6}, {2, 3}};
    int32_t k = 0;
    for (int32_t ie = 1; ie <= elem.nelt; ++ie) {
        if (ktype(ie).compare(0, 2, "FD") != 0) continue;
        // The rank k among the interfaces, not the element number, addresses vdut, vsig and ktac,
        // so it must advance for every FD element; vpte alone is addressed by ie.
        ++k;
        int32_t iprescribed = 0, nnel = 0, ndle = 0;
        // This call comes before dlelem, which needs the ndle set here to gather the element's
        // displacements in vdle.
        caloce(knte, kpnte, ie, kdlnc, kneq, kloce, iprescribed, ktype(ie), codl_rec.ndln, nnel, ndle);
        dlelem(kloce, vutc, vdim1, vdle, ndle);
        for (int32_t p = 1; p <= 3; ++p) {
            const int32_t a = pairs[p - 1][0], b = pairs[p - 1][1];
            // Local node n has its two displacements at vdle(2n - 1) and vdle(2n). For the middle
            // point, nodes 5 and 6, du = vdle(11) - vdle(9) and dv = vdle(12) - vdle(10).
            const double du = vdle(2 * b - 1) - vdle(2 * a - 1), dv = vdle(2 * b) - vdle(2 * a);
            // Two normal components per point, npc points per element. With npc = 3, point 2 of
            // element 4 has at = 18 + 2 = 20, hence vpte(21) and vpte(22).
            const int64_t at = int64_t{ie - 1} * 2 * npc + 2 * (p - 1);
            const double nx = vpte(at + 1), ny = vpte(at + 2);
            // The tangent is (NY, -NX): for a normal (0, 1), dun = dv and dut = du.
            const double dun = du * nx + dv * ny, dut = du * ny - dv * nx;
            const int64_t q = int64_t{k - 1} * npc + p;
            // The tangential part is stored first and the normal one second, the reverse of the
            // printed order.
            vdut(2 * q - 1) = dut;
            vdut(2 * q) = dun;
            // Four stress values per point, the normal stress second and the shear third. Point 2
            // gives offsets 6 and 7 in the block, the places dangm reads when ndim is 2.
            const int64_t s = int64_t{k - 1} * nsc + 4 * (p - 1);
            const int32_t n1 = knte(kpnte(ie) + a - 1), n2 = knte(kpnte(ie) + b - 1);
            // The state is read beyond the first nfd * npc entries of ktac. With nfd = 10 and npc
            // = 3, point 1 of the second interface has q = 4 and is ktac(34).
            const int32_t jproc = ktac(int64_t{nfd} * npc + q);
            if (p == 1)
                fwrite(lu, "(/,I10,2X,2I7,E15.4,E12.4,E15.4,E12.4,I7)", ie, n1, n2, dun, dut, vsig(s + 2), vsig(s + 3),
                       jproc);
            else
                fwrite(lu, "(     12X,2I7,E15.4,E12.4,E15.4,E12.4,I7)", n1, n2, dun, dut, vsig(s + 2), vsig(s + 3),
                       jproc);
        }
    }
}

void fimres(FView<int32_t>, FView<int32_t>, FView<std::string> ktype, FView<int32_t> kpgre, FView<int32_t> ktrav,
            FView<int32_t> kprop, FView<int32_t> kimso, FView<int32_t>, FView<int32_t> kdlnc, FView<int32_t> kneq,
            FView<int32_t> kloce, FView<int32_t> ktac, FView<double> vpte, FView<double> vcoel, FView<double> vcont,
            FView<double> vutc, FView<double> vdut, FView<double> vdle, FView<double> vdim2, FView<double> vdim1,
            FView<double> vsig, double value, int32_t ivalue, int32_t, int32_t, int32_t mode, FView<double>) {
    // The prescribed values of the load fraction reached.
    if (cond.nclnz != 0)
        for (int32_t i = 1; i <= cond.nclt; ++i) vdim1(i) = tact1.word(2) * vdim2(i);
    // vdim1 must already hold the scaled values here: this print and prprob both take it for the
    // prescribed degrees of freedom.
    prsol(kdlnc, vdim1, kneq, vutc, kimso, ktrav);
    // prprob takes references to the owning arrays, which the views received here cannot supply,
    // hence the model's own.
    if (tact2.word(12) > 0)
        prprob(model::knte, model::kpnte, ktype, model::kdlnc, model::kneq, kloce, ktac, vpte, vsig, vutc, vdim1, vdut,
               vdle, codl);
    // Nodal and interface results are printed whatever the mode; the element results below need
    // mode 1 or 2 and a nonzero impcon.
    if ((mode != 1 && mode != 2) || impr.impcon == 0) return;
    // Every group of the numbering in force, its family found from its
    // lowest-numbered element (one pass over the mesh for all groups).
    const int32_t ngrpe = elem.ngrpe;
    const GroupIndex index = group_element_index(kpgre, elem.nelt, ngrpe);
    // Holds the single value handed to the printers as a view, so it must outlive the loop.
    FArray<double> extra(1);
    extra(1) = value;
    for (int32_t g = 1; g <= ngrpe; ++g) {
        PrinterCall c;
        // The printers' stress input is vcoel; the parameter vsig holds the interface stresses and
        // goes to prprob.
        c.vsig = vcoel;
        c.vnod = vcont;
        c.vlong = extra.view();
        c.nval = mode == 2 ? ivalue : 0;
        c.kcount = ktrav;
        c.knte = &model::knte;
        c.kpnte = &model::kpnte;
        c.ktype = &model::ktype;
        c.kpgre = &model::kpgre;
        c.kimrc = &model::kimrc;
        c.kprop = kprop.at(int64_t{g - 1} * elem.ncg + 1);
        c.g = g;
        impele_first(c, index.first_element(g));
    }
}

} // namespace voran
