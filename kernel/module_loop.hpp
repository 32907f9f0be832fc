// The module loop: walks the data file keyword by keyword and calls each
// module's driver.
#pragma once

namespace voran {

void rpvora();

// What every module starts from, whatever the module before it left: the
// module loop's start of each module.
void clean_module_start();

} // namespace voran
