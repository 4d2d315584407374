#pragma once
// The window fixture with the test style over the textured base, for the
// tests of gui/styles and the folders above it.

#include "tests/gui/windows/WindowFixture.h"
#include "tests/support/ZTexturedTestStyle.h"

namespace windowtest {

using TexturedWindowTest = WindowTestWith<ZTexturedTestStyle>;

} // namespace windowtest
