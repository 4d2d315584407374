#pragma once
// Control names come from layout descriptions and end up in file names
// (state files, structure dumps): made safe here, in one place.

#include "base/ZString.h"

// The name with every '/' and NUL turned into '_', so that the file it
// names stays in the folder it is written to.
ZString SafeFileNamePart(const ZString& name);
