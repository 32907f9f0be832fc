// Fluxes of the non-linear exchange conditions of the transient diffusion
// modules (option ENL): over each exchange element (EB edges of 2D models, ET
// faces of 3D models) of a listed group,
//   F_i = int h(T) N_i E dS,
// T the current field and E the control value interpolated at the point
// from the nodal values, h the group's exchange law (-3 echnl, -4 echnlt, 3
// echnls, the constant H of laws 1 and 2), assembled by equation number.
#include "modules/diffusion/diffusion_services.hpp"

#include "fe/element_vectors.hpp"
#include "fe/localisation.hpp"
#include "fe/shapes/integration.hpp"
#include "kernel/fortio/format.hpp"
#include "laws/diffusion/diffusion_laws.hpp"
#include "records/fe.hpp"
#include "records/kernel.hpp"
#include "records/model.hpp"
#include "records/model_arrays.hpp"

#include <cmath>
#include <string>
#include <vector>

namespace voran {

namespace {

// The exchange coefficient of law imod at t for node slot i; false for a
// law without one.  The constant coefficient H of laws 1 and 2 exchanges
// with the function's outside value as the other laws do: the exchange
// matrix of the step holds H, and without its flux the face would exchange
// with an outside at 0.
bool exchange_law(int32_t imod, double t, FView<int32_t> kprop, FView<double> vprop, int32_t i, double &h) {
    switch (imod) {
    case 1:
    case 2: h = vprop(1); return true;
    case -3: h = echnl(t, 0.0, 0.0, 0.0, vprop); return true;
    case -4: h = echnlt(t, 0.0, 0.0, 0.0, vprop); return true;
    case 3: {
        const int32_t nc = kprop(3);
        h = echnls(t, 0.0, 0.0, 0.0, vprop(1), vprop.at(2), vprop.at(2 + int64_t{nc}), vprop.at(2 + 2 * int64_t{nc}),
                   nc, i);
        return true;
    }
    default: return false;
    }
}

// The flux of an edge (ndim 2) or a face (ndim 3).
void side_flux(int32_t ndim, FView<double> vfe, FView<double> vcore, FView<double> vdle, FView<double> ve,
               FView<int32_t> kprop, FView<double> vprop, FView<double> w, FView<double> vn, FView<double> vdn,
               int32_t npi, int32_t nnel) {
    const bool axisymmetric = ndim == 2 && kprop(2) == 2;
    for (int32_t p = 1; p <= npi; ++p) {
        const int64_t first = int64_t{p - 1} * nnel;
        const auto x = [&](int32_t k, int32_t c) { return vcore(int64_t{k - 1} * ndim + c); };
        double measure = 0.0;
        if (ndim == 2) {
            double tx = 0.0, ty = 0.0, r = 0.0;
            for (int32_t k = 1; k <= nnel; ++k) {
                tx += vdn(first + k) * x(k, 1);
                ty += vdn(first + k) * x(k, 2);
                r += vn(first + k) * x(k, 1);
            }
            // 2 pi as the single-precision constant of the exchange fluxes.
            const double c = axisymmetric ? 6.2831854820251465 * r : 1.0;
            measure = std::sqrt(tx * tx + ty * ty) * w(p) * c;
        } else {
            double t1[3] = {0.0, 0.0, 0.0}, t2[3] = {0.0, 0.0, 0.0};
            for (int32_t k = 1; k <= nnel; ++k)
                for (int32_t c = 0; c < 3; ++c) {
                    t1[c] += vdn(2 * (first + k) - 1) * x(k, c + 1);
                    t2[c] += vdn(2 * (first + k)) * x(k, c + 1);
                }
            const double n[3] = {t1[1] * t2[2] - t1[2] * t2[1], t1[2] * t2[0] - t1[0] * t2[2],
                                 t1[0] * t2[1] - t1[1] * t2[0]};
            measure = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]) * w(p);
        }
        double t = 0.0, e = 0.0;
        for (int32_t k = 1; k <= nnel; ++k) {
            t += vn(first + k) * vdle(k);
            e += vn(first + k) * ve(k);
        }
        for (int32_t i = 1; i <= nnel; ++i) {
            double h = 0.0;
            if (!exchange_law(kprop(1), t, kprop, vprop, i, h)) continue;
            vfe(i) += h * vn(first + i) * e * measure;
        }
    }
}

bool exchange_type(const std::string &type) { return type.compare(0, 2, "EB") == 0 || type.compare(0, 2, "ET") == 0; }

} // namespace

void flunl2(FView<double> vfe, FView<double> vcore, FView<double> vdle, FView<double> ve, FView<int32_t> kprop,
            FView<double> vprop, FView<double> w, FView<double> vn, FView<double> vdn, int32_t npi, int32_t nnel) {
    side_flux(2, vfe, vcore, vdle, ve, kprop, vprop, w, vn, vdn, npi, nnel);
}

void flunl3(FView<double> vfe, FView<double> vcore, FView<double> vdle, FView<double> ve, FView<int32_t> kprop,
            FView<double> vprop, FView<double> w, FView<double> vn, FView<double> vdn, int32_t npi, int32_t nnel) {
    side_flux(3, vfe, vcore, vdle, ve, kprop, vprop, w, vn, vdn, npi, nnel);
}

void assfnl(FView<int32_t> kloce, FView<double> vcore, FView<double> vfe, FView<double> vint, FView<int32_t> kinte,
            FView<double> vdela, int32_t nval, FView<double> vfg, FView<double> vumk, FView<double> vdle,
            FView<int32_t> kflu, FView<double> vft, FView<double> vnoli, int32_t step, int32_t ld, int32_t nflu) {
    if (nflu == 0) return;
    for (int32_t k = 1; k <= codl.ndlt; ++k) vfg(k) = 0.0;
    typea.name = std::string(8, ' ');
    const int32_t ndim = codl.ndim, ncg = elem.ncg, nr = elem.ncm + elem.nprel;
    std::vector<double> exchange;
    for (int32_t j = 1; j <= nflu; ++j) {
        const int32_t g = kflu(j);
        const double value = vft(int64_t{cchar.nchar + j - 1} * ld + step + 1);
        for (int32_t e = 1; e <= elem.nelt; ++e) {
            const std::string &type = model::ktype(e);
            if (model::kpgre(e) != g || !exchange_type(type)) continue;
            int32_t nnel = 0, ndle = 0, npi = 0, prescribed = 0;
            cacore(model::knte, model::kpnte, e, model::vcorg, vcore, ndim, nnel);
            caloce(model::knte, model::kpnte, e, model::kdlnc, model::kneq, kloce, prescribed, type, codl.ndln, nnel,
                   ndle);
            levint(model::knte, model::kpnte, model::ktype, model::kpgre, e, model::kprop, kinte, fint.unit, vint,
                   pint.lpint, npi);
            dlelem(kloce, vumk, model::vdimp.view(), vdle, ndle);
            if (nval > 0) lvlong(e, lvec.npage, nval, vnoli, lvec.lbuf, vdela, fvec.unit);
            exchange.assign(static_cast<std::size_t>(nnel), value);
            const FView<double> ve(exchange.data(), static_cast<int64_t>(exchange.size()));
            for (int32_t i = 1; i <= nnel; ++i) vfe(i) = 0.0;
            const FView<int32_t> kprop = model::kprop.at(int64_t{g - 1} * ncg + 1);
            const FView<double> vprop = model::vprop.at(int64_t{g - 1} * nr + 1);
            const FView<double> w = vint, vn = vint.at(int64_t{npi} + 1), vdn = vint.at(int64_t{npi} * (nnel + 1) + 1);
            if (ndim == 2) flunl2(vfe, vcore, vdle, ve, kprop, vprop, w, vn, vdn, npi, nnel);
            if (ndim == 3) flunl3(vfe, vcore, vdle, ve, kprop, vprop, w, vn, vdn, npi, nnel);
            if (esdbg.mdbg > 3) {
                const int32_t lu = esexe.listing_unit;
                fwrite(lu, "(//,10X,'VECTEUR FORCE ELEMENTAIRE, ELEMENT:',I5,'  ICOD=',I3,/)", e, rgdt.icod);
                FItems items;
                for (int32_t m = 1; m <= ndle; ++m) items.emplace_back(vfe(m));
                if (!items.empty()) fwrite_items(lu, "(5X,10E12.5)", items);
            }
            // Every degree of freedom is an equation in these modules; an
            // entry without one adds nowhere.
            for (int32_t m = 1; m <= ndle; ++m)
                if (kloce(m) > 0) vfg(kloce(m)) += vfe(m);
        }
    }
}

} // namespace voran
