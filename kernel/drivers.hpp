// The module drivers called by the module loop: one per keyword, "bl"
// followed by the keyword in lower case, no arguments.  Each owner folder
// defines its own; a driver whose module is not built yet calls rnsvor.
#pragma once

#include <string_view>

namespace voran {

using ModuleDriver = void (*)();

// What of the model must exist before a module runs: the nodes (COOR has
// run) or the nodes and the element groups (ELEM has run, after COOR).
enum class ModelStage { None, Nodes, Elements };

struct ModuleEntry {
    std::string_view keyword;
    ModuleDriver driver;
    ModelStage needs;
};

// The table entry of a four-letter keyword, nullptr for an unknown keyword.
// STOP is not in the table: the loop handles it.
const ModuleEntry *find_module(std::string_view keyword);
ModuleDriver find_module_driver(std::string_view keyword);

// Stops the run (status 1001) when the model data that `needs` names has not
// been read yet, naming the module that must come before `keyword`.
void require_model_stage(std::string_view keyword, ModelStage needs);

// Refuses a keyword that has no module in this program (status 502).
[[noreturn]] void rnsvor(std::string_view keyword);

// model definition and loads (model/)
void blcoor();
void blelem();
void blcond();
void blfonc();
void blimpr();
void blcomt();
void blddbg();
void blfdbg();
void blgefi();
void blilig();
void blopti();
void blchar();

// results output (output/)
void blexpo();

// analysis modules (modules/)
void blline();
void blvevu();
void bllinh();
void blaxif();
void bldeco();
void blmcnl();
void blvisc();
void bltact();
void bltcnl();
void bldtli();
void bldtnl();
void bldtth();
void blgels();
void bllixi();
void blcsli();
void blcsnl();
void bldmge();
void blmpli();
void blmpnl();
void blmpvf();
void blnapp();
void blnsat();
void blsurf();
void bldyni();
void bllinc();
void bleole();
void blmode();
void blflam();
void blsumo();
void blsstr();
void blgdef();
void blgtep();
void bllimi();
void bldevo();
void blmexo();
void blmccb();
void blalka();
void blrgib();
void blbfeu();
void blcvcr();
void blmcci();
void blmecr();
void blprob();

// boundary elements (boundary/)
void blequa();

// keywords recognised without a module (kernel/)
void blppor();
void bllico();
void blcsns();

// What modules keep from one module to the next in a run (the place where
// the next MECR's data scan starts, the crack state, the units an analysis
// module left open for the next to close, the module whose header the
// results file holds, GDEF's curve file), back at its start values: the
// start of a run calls them with the fresh shared records.  Each owner
// folder defines its own.
void fresh_fracture_records();
void fresh_linear_records();
void fresh_results_file_records();
void fresh_large_strain_records();

// What the element loops keep from one call to the next (the integration
// block and the element-state page held): forgotten at the start of every
// module, which reads afresh what it needs, so that no module takes
// another's (a work file that has this one's unit and records) for its
// own.  The owner folder (fe/) defines it.
void forget_element_caches();

} // namespace voran
