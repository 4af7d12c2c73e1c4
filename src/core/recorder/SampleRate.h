#pragma once

// The recorder's sample rates. The table itself lives with the ADL codes, so that the
// formats below the recorder's layer read the same one.
#include "adl/SampleRates.h"
