// The law of each material model of the diffusion families 21 and 22, and
// the loops that evaluate it over the integration points of an element.
//
//   IMOD      conductivity (derivative)          capacity (derivative)
//   -3        aknl (atknl)                        cnl (ctnl)
//   -4        aknlt (atknlt), temperature t       -
//   3         aknls (atknls), table of V10        cnls (ctnls)
//   4         aknsat (atnsat)                     cnsat (ctnsat)
//   41, 42    aknst1 (atnst1)                     cnsat1 (ctnst1)
//   43        aknst2, mode 0 (1)                  cteta2, mode 1 (2)
//   40, 44    aknsts (atnsts), tables of V10,     cnsts (ctnsts)
//             V(k + 9)
#include "families/diffusion/diffusion_models.hpp"

#include "kernel/stop.hpp"
#include "laws/diffusion/diffusion_laws.hpp"
#include "records/fe.hpp"
#include "records/model.hpp"
#include "records/model_arrays.hpp"

#include <array>
#include <cmath>
#include <string>

namespace voran {

namespace {

// Counts the upper triangle with its diagonal: ndim 2 gives 2 * 3 / 2 = 3 words, ndim 3 gives 3 *
// 4 / 2 = 6. One of the two factors is even, so the integer division is exact.
int32_t tensor_words(int32_t ndim) { return ndim * (ndim + 1) / 2; }

// The five columns of a model's table and what its laws take with them.
struct Table {
    // Windows into vprop, not copies: a Table owns no data and must not outlive the property array
    // it was built on.
    FView<double> x, conductivity, capacity, conductivity_slopes, capacity_slopes;
    double c0;
    int32_t flag;

    // The dimension comes from record codl, not from an argument, so codl.ndim must already agree
    // with the ndim given to the point loops; otherwise C0 and the columns of model 44 are read
    // from the wrong words.
    Table(int32_t imod, FView<double> vprop, int32_t nc) {
        const int32_t k = tensor_words(codl.ndim);
        // Model 44 starts at word 12 in 2D (3 + 9) and at word 15 in 3D (6 + 9).
        const int64_t start = imod == 44 ? k + 9 : 10;
        x = vprop.at(start);
        conductivity = vprop.at(start + nc);
        // Widening nc before the product keeps the offset in 64 bits. With start = 10 and nc = 5
        // the five columns begin at words 10, 15, 20, 25 and 30.
        capacity = vprop.at(start + 2 * int64_t{nc});
        conductivity_slopes = vprop.at(start + 3 * int64_t{nc});
        capacity_slopes = vprop.at(start + 4 * int64_t{nc});
        c0 = vprop(k + 1);
        flag = imod == 40 ? formulation_flag(vprop(9)) : 0;
    }
    // The integer part of V9 (0 as the readers leave it); a value past any
    // formulation is no formulation.
    static int32_t formulation_flag(double v9) { return std::fabs(v9) < 1.0e9 ? static_cast<int32_t>(v9) : -1; }
};

} // namespace

// Keep this list in step with the cases of capacity_law and capacity_derivative: a code added here
// alone would silently get a capacity of 0.
bool has_capacity_law(int32_t imod) { return imod == -3 || imod == 3 || imod == 4 || (imod >= 40 && imod <= 44); }
bool has_conductivity_law(int32_t imod) { return imod == -4 || has_capacity_law(imod); }

// n must begin at the point's own first shape value. The field t stays 0 here; point_tensors adds
// it afterwards for model -4.
LawPoint point_values(FView<double> n, FView<double> vdle, FView<double> vcore, int32_t nnel, int32_t ndim,
                      int32_t i) {
    LawPoint p;
    p.i = i;
    for (int32_t k = 1; k <= nnel; ++k) {
        // Words that precede node k in vcore: node 3 of a 3D element has c = 6, hence coordinates
        // at words 7, 8 and 9.
        const int64_t c = int64_t{k - 1} * ndim;
        p.u += n(k) * vdle(k);
        p.x += n(k) * vcore(c + 1);
        p.y += n(k) * vcore(c + 2);
        // In 2D word c + 3 is already the next node's x, and for the last node it lies past the
        // coordinates.
        if (ndim == 3) p.z += n(k) * vcore(c + 3);
    }
    return p;
}

// No interpolation is needed at a node, so its values are copied directly. The point number
// becomes k, so the tabulated laws keep their state under the node number; t stays 0.
LawPoint node_values(FView<double> vdle, FView<double> vcore, int32_t ndim, int32_t k) {
    const int64_t c = int64_t{k - 1} * ndim;
    LawPoint p;
    p.i = k;
    p.u = vdle(k);
    p.x = vcore(c + 1);
    p.y = vcore(c + 2);
    if (ndim == 3) p.z = vcore(c + 3);
    return p;
}

void conductivity_law(int32_t imod, const LawPoint &p, FView<double> tensor, FView<double> vprop, int32_t nc,
                      int32_t icod) {
    switch (imod) {
    case -3: aknl(p.u, p.x, p.y, p.z, tensor, vprop); return;
    case -4: aknlt(p.u, p.t, p.x, p.y, p.z, tensor, vprop); return;
    case 3: {
        const Table t(imod, vprop, nc);
        aknls(p.u, p.x, p.y, p.z, tensor, vprop, t.x, t.conductivity, t.conductivity_slopes, nc, p.i);
        return;
    }
    case 40:
    case 44: {
        const Table t(imod, vprop, nc);
        aknsts(p.u, p.x, p.y, p.z, tensor, vprop, t.x, t.conductivity, t.conductivity_slopes, nc, p.i, t.flag, icod);
        return;
    }
    case 4: aknsat(p.u, p.x, p.y, p.z, tensor, vprop); return;
    case 41:
    case 42: aknst1(p.u, p.x, p.y, p.z, tensor, vprop, imod); return;
    case 43: aknst2(p.u, p.x, p.y, p.z, tensor, vprop, imod, 0); return;
    default: return;
    }
}

double capacity_law(int32_t imod, const LawPoint &p, FView<double> vprop, int32_t nc, int32_t icod) {
    double c = 0.0;
    switch (imod) {
    case -3: return cnl(p.u, p.x, p.y, p.z, vprop);
    case 3: {
        const Table t(imod, vprop, nc);
        return cnls(p.u, p.x, p.y, p.z, t.c0, t.x, t.capacity, t.capacity_slopes, nc, p.i);
    }
    case 40:
    case 44: {
        // The capacity takes the interval that the permeability law finds
        // for the point: look it up here, so that a capacity evaluated
        // without the conductivity of the same element (a = 0) does not
        // take another element's interval.
        const Table t(imod, vprop, nc);
        // Nine words hold the largest tensor, 3 x 3. Its contents are dropped: the call is made
        // for the interval it records under p.i, which cnsts then uses, so the two calls must keep
        // this order and the same p.i.
        std::array<double, 9> scratch{};
        aknsts(p.u, p.x, p.y, p.z, FView<double>(scratch.data(), 9), vprop, t.x, t.conductivity,
               t.conductivity_slopes, nc, p.i, t.flag, icod);
        return cnsts(p.u, p.x, p.y, p.z, t.c0, t.x, t.capacity, t.capacity_slopes, nc, p.i, t.flag, icod);
    }
    case 4: return cnsat(p.u, p.x, p.y, p.z, vprop);
    case 41:
    case 42: return cnsat1(p.u, p.x, p.y, p.z, vprop, imod);
    // cteta2 delivers its result through its first argument, hence the local c.
    case 43: cteta2(c, p.u, p.x, p.y, p.z, vprop, imod, 1); return c;
    default: return 0.0;
    }
}

// theta is written on every path, 0 when the result is false, so a caller must test the result to
// tell a missing law from a zero water content.
bool water_content_law(int32_t imod, const LawPoint &p, FView<double> vprop, int32_t nc, double &theta) {
    switch (imod) {
    case 4: theta = cteta(p.u, p.x, p.y, p.z, vprop); return true;
    case 41:
    case 42: theta = cteta1(p.u, p.x, p.y, p.z, vprop, imod); return true;
    case 43: cteta2(theta, p.u, p.x, p.y, p.z, vprop, imod, 0); return true;
    case 40:
    case 44: {
        // The table interval of the point, located afresh (code 77), then
        // the water content of that interval times the scale C0.
        const Table t(imod, vprop, nc);
        std::array<double, 9> scratch{};
        aknsts(p.u, p.x, p.y, p.z, FView<double>(scratch.data(), 9), vprop, t.x, t.conductivity,
               t.conductivity_slopes, nc, p.i, t.flag, 77);
        theta = ctsts(p.u, p.x, p.y, p.z, t.c0, t.x, t.capacity, t.capacity_slopes, nc, p.i, t.flag);
        return true;
    }
    default: theta = 0.0; return false;
    }
}

void conductivity_derivative(int32_t imod, const LawPoint &p, FView<double> tensor, FView<double> vprop, int32_t nc) {
    switch (imod) {
    case -3: atknl(p.u, p.x, p.y, p.z, tensor, vprop); return;
    case -4: atknlt(p.u, p.t, p.x, p.y, p.z, tensor, vprop); return;
    case 3: atknls(p.u, p.x, p.y, p.z, tensor, vprop, Table(imod, vprop, nc).x, nc, p.i); return;
    case 40:
    case 44: {
        const Table t(imod, vprop, nc);
        atnsts(p.u, p.x, p.y, p.z, tensor, vprop, t.x, nc, p.i, t.flag);
        return;
    }
    case 4: atnsat(p.u, p.x, p.y, p.z, tensor, vprop); return;
    case 41:
    case 42: atnst1(p.u, p.x, p.y, p.z, tensor, vprop, imod); return;
    case 43: aknst2(p.u, p.x, p.y, p.z, tensor, vprop, imod, 1); return;
    default: return;
    }
}

double capacity_derivative(int32_t imod, const LawPoint &p, FView<double> vprop, int32_t nc) {
    double c = 0.0;
    switch (imod) {
    case -3: return ctnl(p.u, p.x, p.y, p.z, vprop);
    case 3: {
        const Table t(imod, vprop, nc);
        return ctnls(p.u, p.x, p.y, p.z, t.c0, t.x, nc, p.i);
    }
    case 40:
    case 44: {
        const Table t(imod, vprop, nc);
        return ctnsts(p.u, p.x, p.y, p.z, t.c0, t.x, nc, p.i, t.flag);
    }
    case 4: return ctnsat(p.u, p.x, p.y, p.z, vprop);
    case 41:
    case 42: return ctnst1(p.u, p.x, p.y, p.z, vprop, imod);
    case 43: cteta2(c, p.u, p.x, p.y, p.z, vprop, imod, 2); return c;
    default: return 0.0;
    }
}

void point_tensors(TensorLaw law, FView<double> tensors, int32_t imod, FView<double> vprop, FView<double> vcore,
                   FView<double> s, FView<double> vdle, FView<double> temperatures, int32_t nc, int32_t nnel,
                   int32_t npi, int32_t ndim, int32_t icod) {
    // A field shorter than nnel counts as absent, so the loop below never reads past its end.
    const bool second_field = temperatures.size() >= nnel;
    for (int32_t p = 1; p <= npi; ++p) {
        const FView<double> n = s.at(int64_t{p - 1} * nnel + 1);
        LawPoint point = point_values(n, vdle, vcore, nnel, ndim, p);
        if (imod == -4 && second_field)
            for (int32_t k = 1; k <= nnel; ++k) point.t += n(k) * temperatures(k);
        // Tensors follow one another without gaps: point 3 in 2D starts at word 9, point 2 in 3D
        // at word 10. For a model without a law these words keep their previous contents, so the
        // caller must have set them.
        const FView<double> tensor = tensors.at(int64_t{p - 1} * ndim * ndim + 1);
        if (law == TensorLaw::value)
            conductivity_law(imod, point, tensor, vprop, nc, icod);
        else
            conductivity_derivative(imod, point, tensor, vprop, nc);
    }
}

// Unlike point_tensors, this overwrites each of the npi entries, with 0 when the model has no
// capacity law.
void point_capacities(FView<double> capacities, int32_t imod, FView<double> vprop, FView<double> vcore,
                      FView<double> s, FView<double> vdle, int32_t nc, int32_t nnel, int32_t npi, int32_t ndim,
                      int32_t icod) {
    for (int32_t p = 1; p <= npi; ++p) {
        const LawPoint point = point_values(s.at(int64_t{p - 1} * nnel + 1), vdle, vcore, nnel, ndim, p);
        capacities(p) = capacity_law(imod, point, vprop, nc, icod);
    }
}

void point_capacity_derivatives(FView<double> values, int32_t imod, FView<double> vprop, FView<double> vcore,
                                FView<double> s, FView<double> vdle, FView<double> increment, int32_t nc,
                                int32_t nnel, int32_t npi, int32_t ndim) {
    for (int32_t p = 1; p <= npi; ++p) {
        const FView<double> n = s.at(int64_t{p - 1} * nnel + 1);
        double delta = 0.0;
        // The increment is interpolated with the same shape values as the unknown: two nodes with
        // n = 0.5 and increments 2 and 4 give delta = 3, so the stored value is three times the
        // derivative at the point.
        for (int32_t k = 1; k <= nnel; ++k) delta += n(k) * increment(k);
        values(p) = capacity_derivative(imod, point_values(n, vdle, vcore, nnel, ndim, p), vprop, nc) * delta;
    }
}

void refuse_diffusion_group(std::string_view routine, std::string_view french, std::string_view english) {
    const int32_t e = assmie.element;
    // The allocation test comes first and the bounds before the lookup, so an element outside
    // kpgre prints "?" and the stop message still appears.
    const bool known = model::kpgre.allocated() && e >= model::kpgre.lower() && e <= model::kpgre.upper();
    const std::string group = known ? std::to_string(model::kpgre(e)) : "?";
    const std::string name(routine);
    stop_at_once({" STOP : " + name + " - groupe " + group + " : " + std::string(french),
                  " STOP : " + name + " - group " + group + ": " + std::string(english)});
}

} // namespace voran
