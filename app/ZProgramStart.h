#pragma once
// The program's start-up: the services of the layers below that the
// program wires in before its module runs. `tessaray` calls it first; so
// does everything else that starts the program as it is (a driven window
// under a test display, the start-up benchmark).

// Installs every service the program needs; once, before ZModuleMain.
void InstallProgramServices();
