// A header of the run-time layer that reaches up into an analysis module:
// the include-order check must refuse it.
#pragma once

#include "kernel/array.hpp"
#include "modules/linear/line.hpp"
