// The function-curve record group of the sequential results file, written
// by module FONC and by the DEPGMS curves of option GMS.
#include "output/function_curves.hpp"

#include "kernel/fortio/units.hpp"
#include "records/kernel.hpp"
#include "records/output.hpp"

namespace voran {

void sofonc(std::string_view modul, std::string_view absc, std::string_view ordo, int32_t n, const FArray<double> &vx,
            const FArray<double> &vy) {
    if (n < 1) return;
    const int32_t unit = fresu.unit;
    BigEndianWriter w;
    w.put_text("FONC", 4);
    w.put_text(etumo.model(), 80);
    io_write_record(unit, w.bytes());
    w.clear();
    w.put_text(modul, 4);
    w.put_text(absc, 10);
    w.put_text(ordo, 10);
    io_write_record(unit, w.bytes());
    w.clear();
    w.put_i4(n);
    io_write_record(unit, w.bytes());
    w.clear();
    for (int32_t i = 1; i <= n; ++i) w.put_r4(static_cast<float>(vx(i)));
    io_write_record(unit, w.bytes());
    w.clear();
    for (int32_t i = 1; i <= n; ++i) w.put_r4(static_cast<float>(vy(i)));
    io_write_record(unit, w.bytes());
}

} // namespace voran
