#pragma once
// Reading a float table along a ramp of positions (InterpolateTableCubicBlock
// and InterpolateTableLinearBlock) lives with the other table readers.

#include "dsp/ZTableReaders.h"

using ZTableRampFKernel = ZTableBlockKernel;
