#pragma once
// How much memory the results table may take before a search has to stop:
// half the machine's physical memory leaves the rest of the system room, so
// a search with endless matches ends with its rows instead of being killed.

#include <QtGlobal>

// Half the physical memory, or no bound when the system does not say.
qint64 DefaultMemoryBudget();
