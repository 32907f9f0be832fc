// The function-curve record group of the sequential results file, written
// by module FONC and by the DEPGMS curves of option GMS.
#include "output/function_curves.hpp"

#include "fe/nodal_print.hpp"
#include "kernel/fortio/units.hpp"
#include "records/kernel.hpp"

namespace voran {

void sofonc(std::string_view modul, std::string_view absc, std::string_view ordo, int32_t n, const FArray<double> &vx,
            const FArray<double> &vy) {
    if (n < 1) return;
    BigEndianWriter w;
    w.put_text("FONC", 4);
    w.put_text(etumo.model(), 80);
    resu_record(w.bytes());
    w.clear();
    w.put_text(modul, 4);
    w.put_text(absc, 10);
    w.put_text(ordo, 10);
    resu_record(w.bytes());
    w.clear();
    w.put_i4(n);
    resu_record(w.bytes());
    w.clear();
    for (int32_t i = 1; i <= n; ++i) w.put_r4(static_cast<float>(vx(i)));
    resu_record(w.bytes());
    w.clear();
    for (int32_t i = 1; i <= n; ++i) w.put_r4(static_cast<float>(vy(i)));
    resu_record(w.bytes());
}

} // namespace voran
