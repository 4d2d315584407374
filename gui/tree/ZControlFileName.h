#pragma once
// Control names come from layout data, yet some become parts of file names
// (the state files, the structure dumps). Joined through this helper no
// name reaches outside the folder it is joined to.

#include "base/ZString.h"

// The name with every '/' and NUL replaced by '_'.
ZString ControlNameForFile(const ZString& name);
