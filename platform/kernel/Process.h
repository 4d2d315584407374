#pragma once
// Facts about the running program.

#include <string>

namespace platform {

// The absolute path of the running executable; empty when the system cannot
// tell.
std::string GetExecutablePath();

} // namespace platform
