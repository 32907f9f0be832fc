// The module loop: walks the data file keyword by keyword and calls each
// module's driver.
#pragma once

namespace voran {

void rpvora();

} // namespace voran
