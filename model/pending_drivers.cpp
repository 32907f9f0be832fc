// Drivers of the model and load modules not built yet: each refuses its keyword until its
// module arrives.
#include "kernel/drivers.hpp"

namespace voran {

void blcoor() { rnsvor("COOR"); }
void blelem() { rnsvor("ELEM"); }
void blcond() { rnsvor("COND"); }
void blfonc() { rnsvor("FONC"); }
void blimpr() { rnsvor("IMPR"); }
void blcomt() { rnsvor("COMT"); }
void blddbg() { rnsvor("DDBG"); }
void blfdbg() { rnsvor("FDBG"); }
void blgefi() { rnsvor("GEFI"); }
void blilig() { rnsvor("ILIG"); }
void blopti() { rnsvor("OPTI"); }
void blchar() { rnsvor("CHAR"); }

} // namespace voran
