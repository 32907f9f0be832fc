// Services that the diffusion modules call between their element loops:
// element increments and blended values (cvdel), the exchange values of the
// step (cvflu), the convective velocities (cdvit), the prescribed values in
// time (himp), the convergence measure (norm) and the switches of an
// indicator (dcbin).  Field vectors are indexed by node number, element
// vectors by blocks per element in element order.
#include "modules/diffusion/diffusion_services.hpp"

#include "kernel/fortio/units.hpp"
#include "model/cond.hpp"
#include "records/model.hpp"
#include "records/model_arrays.hpp"

#include <cmath>
#include <cstdlib>
#include <initializer_list>
#include <limits>
#include <string>
#include <string_view>

namespace voran {

namespace {

bool has_prefix(const std::string &type, std::initializer_list<std::string_view> prefixes) {
    for (std::string_view p : prefixes)
        if (type.compare(0, 2, p) == 0) return true;
    return false;
}

// Calls f(j, q) for each node slot j of element e holding a node q.
template <class F> void for_each_node(int32_t e, F &&f) {
    const int64_t first = model::kpnte(e), next = model::kpnte(e + 1);
    for (int64_t k = first; k < next; ++k) {
        const int32_t q = model::knte(k);
        if (q > 0) f(static_cast<int32_t>(k - first + 1), q);
    }
}

} // namespace

void cvdel(FView<double> vdelm, FView<double> vdela, double a, FView<double> start, FView<double> current,
           int32_t l) {
    const int64_t nnelmax = elem.nnel;
    for (int32_t e = 1; e <= elem.nelt; ++e) {
        if (!has_prefix(model::ktype(e), {"DB", "DT", "EB", "ET", "CD"})) continue;
        for_each_node(e, [&](int32_t j, int32_t q) {
            vdelm(int64_t{e - 1} * nnelmax + j) = current(q) - start(q);
            if (l > 0) vdela(int64_t{e - 1} * l + j) = current(q) - start(q) * (1.0 - a);
        });
    }
}

void cvflu(FView<int32_t> kflu, FView<double> vdela, double c, FView<double> vft, int32_t step, int32_t ld, double t1,
           double t2, double t, int32_t m, int32_t nflu) {
    const int64_t block = std::abs(int64_t{m});
    for (int32_t i = 1; i <= nflu; ++i) {
        const int64_t column = int64_t{cchar.nchar + i - 1} * ld;
        // F(step) only enters the interpolation: at step 0 (the steady
        // ramp) it does not exist.
        const double after = vft(column + step + 1);
        const double v = m <= 0 ? ((t - t1) * after + (t2 - t) * vft(column + step)) / (t2 - t1) : after * c;
        for (int32_t e = 1; e <= elem.nelt; ++e) {
            if (model::kpgre(e) != kflu(i) || !has_prefix(model::ktype(e), {"EB", "ET"})) continue;
            const int64_t nodes = int64_t{model::kpnte(e + 1)} - model::kpnte(e);
            for (int64_t j = 1; j <= nodes; ++j) vdela(int64_t{e - 1} * block + elem.nnel + j) = v;
        }
    }
}

void cdvit(FView<double> vdela, FView<double> current, FView<double> vvit, int32_t l, int32_t mode) {
    if (mode != 1 && mode != 2) return;
    const int32_t ndim = codl.ndim;
    for (int32_t e = 1; e <= elem.nelt; ++e) {
        if (!has_prefix(model::ktype(e), {"DB", "DT"})) continue;
        for_each_node(e, [&](int32_t j, int32_t q) {
            for (int32_t c = 1; c <= ndim; ++c) {
                const int64_t within = int64_t{j - 1} * ndim + c;
                const double s = vdela(int64_t{e - 1} * l + within);
                const int64_t r = int64_t{e - 1} * cont.nsig + within;
                vvit(r) = mode == 1 ? s : vvit(r) + current(q) * s;
            }
        });
    }
}

void himp(FView<double> current, FView<double> start, FView<double> multiplier, FView<int32_t> flag,
          FView<double> values, FView<int32_t> numbers, double h) {
    if (condt.nset == 0) return;
    io_rewind(fcond.unit);
    ConditionSet set;
    for (int32_t i = 1; i <= condt.nset; ++i) {
        // A set with local frames carries its frame records too.
        if (!read_condition_set(set) || set.nclt > numbers.size() || set.nclt > values.size())
            conditions_file_unreadable();
        for (int32_t j = 1; j <= set.nclt; ++j) {
            const int32_t d = set.dofs[static_cast<std::size_t>(j - 1)];
            if (d < 1 || d > current.size() || d > start.size()) conditions_file_unreadable();
            numbers(j) = d;
            values(j) = set.values[static_cast<std::size_t>(j - 1)];
        }
        if (flag(i) != 1) continue;
        for (int32_t j = 1; j <= set.nclt; ++j) {
            const int32_t d = numbers(j);
            current(d) = multiplier(i) * values(j) * h + (1.0 - h) * start(d);
        }
    }
}

void norm(FView<double> u0, FView<double> u1, int32_t n, double &r) {
    r = 0.0;
    if (n > 0) {
        for (int32_t i = 1; i <= n; ++i) {
            const double d = u1(i) - u0(i);
            if (std::fabs(d) > std::fabs(r)) r = d;
        }
    } else {
        for (int32_t i = 1; i <= -n; ++i) {
            const double x = std::isnan(u1(i)) ? std::numeric_limits<double>::max() : u1(i);
            if (std::fabs(x) > std::fabs(r)) r = x;
        }
    }
}

void dcbin(int32_t indicator, FView<int32_t> digits, int32_t nb) {
    for (int32_t i = 1; i <= nb; ++i) digits(i) = 0;
    for (int32_t i = 1; i <= nb && indicator != 0; ++i) {
        digits(i) = indicator % 2;
        indicator /= 2;
    }
}

} // namespace voran
