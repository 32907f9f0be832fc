// Drivers of the analysis modules not built yet: each refuses its keyword until its
// module arrives.
#include "kernel/drivers.hpp"

namespace voran {

void blgdef() { rnsvor("GDEF"); }
void blgtep() { rnsvor("GTEP"); }
void bllimi() { rnsvor("LIMI"); }
void bldevo() { rnsvor("DEVO"); }
void blvova() { rnsvor("VOVA"); }
void blmccb() { rnsvor("MCCB"); }
void blalka() { rnsvor("ALKA"); }
void blrgib() { rnsvor("RGIB"); }
void blbfeu() { rnsvor("BFEU"); }
void blcvcr() { rnsvor("CVCR"); }
void blrodo() { rnsvor("RODO"); }
void blmecr() { rnsvor("MECR"); }
void blprob() { rnsvor("PROB"); }

} // namespace voran
