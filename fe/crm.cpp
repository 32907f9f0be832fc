// The CRM correction matrix of module DUVU and the multilayer-shell check
// of the running module.
#include "fe/elasticity.hpp"
#include "kernel/lineio.hpp"
#include "kernel/messages.hpp"
#include "kernel/stop.hpp"
#include "records/families.hpp"
#include "records/kernel.hpp"

#include <string>

namespace voran {

void cali1(double value, int32_t inat, FView<double> d, FView<double> blocks, int32_t &stride, int32_t ndim,
           int32_t npi) {
    if (inat == 2) stop_at_once({"ERREUR ROUTINE CALI1 - OPTION CRM"});
    for (int32_t k = 1; k <= 36; ++k) d(k) = 0.0;
    stride = 0;
    d(1) = value;
    if (ndim == 2) {
        for (int32_t k = 1; k <= 16; ++k) blocks(k) = 0.0;
        blocks(1) = value;
    } else if (ndim == 3) {
        for (int64_t k = 1; k <= int64_t(81) * npi; ++k) blocks(k) = 0.0;
        for (int32_t p = 1; p <= npi; ++p) blocks(1 + int64_t(81) * (p - 1)) = value;
    }
}

void cmnoli(int32_t &flag) {
    if (gescoq.nnode == 0) return;
    const std::string key = modex.keyword.substr(0, 4);
    const std::string prefix = " Module " + key + " : ";
    if (key == "DUVU" || key == "TCNL" || key == "RODO") {
        flag = 1;
    } else if (key == "CHAR") {
        flag = 0;
    } else if (key == "LINE" || key == "LINH" || key == "FLAM" || key == "DYNI" || key == "MODE") {
        // LINH, the undamped harmonic response, needs only the elastic
        // stiffness and the mass, as MODE and DYNI do.
        flag = 0;
        if (gescoq.nonlinear == 1) {
            wlig("e", " ");
            wlig("e", prefix + "Comportement NON LINEAIRE INTERDIT pour les elements");
            wlig("e", "               de COQUE MULTICOUCHES");
            wlig("e", "         --->  Voir donnees de ELEM");
            wlig("e", " ");
            gsterr("CMNOLI", 9999, 1);
        }
    } else {
        wlig("e", prefix + "Elements de COQUE multicouches NON PREVUS");
        wlig("e", " ");
        gsterr("CMNOLI", 9999, 1);
    }
}

} // namespace voran
