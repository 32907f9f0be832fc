// A module header that includes only downward: the check lets it pass.
#pragma once

#include "kernel/array.hpp"
#include "records/kernel.hpp"
