/*
 * Maps the four-character keywords of the data file to the driver that runs each module and to the
 * part of the model that must exist first. The module loop looks a keyword up here, checks the
 * stage through require_model_stage, resets the shared state and then calls the driver. The table
 * is constant, so lookups share no state and may come in any order. STOP has no entry because the
 * loop handles it before the lookup.
 */
#include "kernel/drivers.hpp"

#include <array>

namespace voran {

namespace {
// Keywords are compared whole, so an entry must have exactly the four characters that the loop
// reads with "(A4)". The array size must follow the list: with fewer entries than 60 the rest
// would be filled with an empty keyword and a null driver. PPOR, LICO and CSNS have drivers that
// only stop with code 502; they need no model stage, so that this message comes out even before
// COOR or ELEM has run.
constexpr std::array<ModuleEntry, 60> kModules = {{
    {"COOR", &blcoor, ModelStage::None},
    {"ELEM", &blelem, ModelStage::Nodes},
    {"COND", &blcond, ModelStage::Elements},
    {"FONC", &blfonc, ModelStage::None},
    {"IMPR", &blimpr, ModelStage::Elements},
    {"COMT", &blcomt, ModelStage::None},
    {"DDBG", &blddbg, ModelStage::None},
    {"FDBG", &blfdbg, ModelStage::None},
    {"GEFI", &blgefi, ModelStage::None},
    {"ILIG", &blilig, ModelStage::None},
    {"OPTI", &blopti, ModelStage::None},
    {"CHAR", &blchar, ModelStage::Elements},
    {"EXPO", &blexpo, ModelStage::None},
    {"LINE", &blline, ModelStage::Elements},
    {"VEVU", &blvevu, ModelStage::Elements},
    {"LINH", &bllinh, ModelStage::Elements},
    {"AXIF", &blaxif, ModelStage::Elements},
    {"DECO", &bldeco, ModelStage::Elements},
    {"DUVU", &blmcnl, ModelStage::Elements},
    {"VISC", &blvisc, ModelStage::Elements},
    {"TACT", &bltact, ModelStage::Elements},
    {"TCNL", &bltcnl, ModelStage::Elements},
    {"DTLI", &bldtli, ModelStage::Elements},
    {"VIZU", &bldtnl, ModelStage::Elements},
    {"DTTH", &bldtth, ModelStage::Elements},
    {"GELS", &blgels, ModelStage::Elements},
    {"VIZO", &bllixi, ModelStage::Elements},
    {"CSLI", &blcsli, ModelStage::Elements},
    {"VUDI", &blcsnl, ModelStage::Elements},
    {"DMGE", &bldmge, ModelStage::Elements},
    {"MPLI", &blmpli, ModelStage::Elements},
    {"MPNL", &blmpnl, ModelStage::Elements},
    {"MPVF", &blmpvf, ModelStage::Elements},
    {"NAPP", &blnapp, ModelStage::Elements},
    {"RARA", &blnsat, ModelStage::Elements},
    {"SURF", &blsurf, ModelStage::Elements},
    {"DYNI", &bldyni, ModelStage::Elements},
    {"LINC", &bllinc, ModelStage::Elements},
    {"ZEZE", &bleole, ModelStage::Elements},
    {"MODE", &blmode, ModelStage::Elements},
    {"FLAM", &blflam, ModelStage::Elements},
    {"SUMO", &blsumo, ModelStage::Elements},
    {"SSTR", &blsstr, ModelStage::Elements},
    {"GDEF", &blgdef, ModelStage::Elements},
    {"GTEP", &blgtep, ModelStage::Elements},
    {"LIMI", &bllimi, ModelStage::Elements},
    {"DEVO", &bldevo, ModelStage::Elements},
    {"VOVA", &blmexo, ModelStage::Elements},
    {"MCCB", &blmccb, ModelStage::Elements},
    {"ALKA", &blalka, ModelStage::Elements},
    {"RGIB", &blrgib, ModelStage::Elements},
    {"BFEU", &blbfeu, ModelStage::Elements},
    {"CVCR", &blcvcr, ModelStage::Elements},
    {"RODO", &blmcci, ModelStage::Elements},
    {"MECR", &blmecr, ModelStage::Elements},
    {"PROB", &blprob, ModelStage::Elements},
    {"EQUA", &blequa, ModelStage::Elements},
    {"PPOR", &blppor, ModelStage::None},
    {"LICO", &bllico, ModelStage::None},
    {"CSNS", &blcsns, ModelStage::None},
}};
} // namespace

// Returns a pointer into the static table, valid for the whole run and not to be freed, or null
// for an unknown keyword, which rpvora turns into msg500.
const ModuleEntry *find_module(std::string_view keyword) {
    for (const ModuleEntry &entry : kModules)
        if (entry.keyword == keyword) return &entry;
    return nullptr;
}

// Gives the driver alone, without the stage it needs; a caller that uses it has to check the model
// order itself.
ModuleDriver find_module_driver(std::string_view keyword) {
    const ModuleEntry *entry = find_module(keyword);
    return entry == nullptr ? nullptr : entry->driver;
}

} // namespace voran
