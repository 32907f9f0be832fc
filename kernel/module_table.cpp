#include "kernel/drivers.hpp"

#include <array>
#include <utility>

namespace voran {

namespace {
constexpr std::array<std::pair<std::string_view, ModuleDriver>, 60> kModules = {{
    {"COOR", &blcoor},
    {"ELEM", &blelem},
    {"COND", &blcond},
    {"FONC", &blfonc},
    {"IMPR", &blimpr},
    {"COMT", &blcomt},
    {"DDBG", &blddbg},
    {"FDBG", &blfdbg},
    {"GEFI", &blgefi},
    {"ILIG", &blilig},
    {"OPTI", &blopti},
    {"CHAR", &blchar},
    {"EXPO", &blexpo},
    {"LINE", &blline},
    {"VEVU", &blvevu},
    {"LINH", &bllinh},
    {"AXIF", &blaxif},
    {"DECO", &bldeco},
    {"DUVU", &blduvu},
    {"VISC", &blvisc},
    {"TACT", &bltact},
    {"TCNL", &bltcnl},
    {"DTLI", &bldtli},
    {"VIZU", &blvizu},
    {"DTTH", &bldtth},
    {"GELS", &blgels},
    {"VIZO", &blvizo},
    {"CSLI", &blcsli},
    {"VUDI", &blvudi},
    {"DMGE", &bldmge},
    {"MPLI", &blmpli},
    {"MPNL", &blmpnl},
    {"MPVF", &blmpvf},
    {"NAPP", &blnapp},
    {"RARA", &blrara},
    {"SURF", &blsurf},
    {"DYNI", &bldyni},
    {"LINC", &bllinc},
    {"ZEZE", &blzeze},
    {"MODE", &blmode},
    {"FLAM", &blflam},
    {"SUMO", &blsumo},
    {"SSTR", &blsstr},
    {"GDEF", &blgdef},
    {"GTEP", &blgtep},
    {"LIMI", &bllimi},
    {"DEVO", &bldevo},
    {"VOVA", &blvova},
    {"MCCB", &blmccb},
    {"ALKA", &blalka},
    {"RGIB", &blrgib},
    {"BFEU", &blbfeu},
    {"CVCR", &blcvcr},
    {"RODO", &blrodo},
    {"MECR", &blmecr},
    {"PROB", &blprob},
    {"EQUA", &blequa},
    {"PPOR", &blppor},
    {"LICO", &bllico},
    {"CSNS", &blcsns},
}};
} // namespace

ModuleDriver find_module_driver(std::string_view keyword) {
    for (const auto &[name, driver] : kModules)
        if (name == keyword) return driver;
    return nullptr;
}

} // namespace voran
