// tessaray: the program. Its one start-up: the services of the layers below
// that the program wires in, then the application module's run.

#include "app/ZProgramStart.h"
#include "io/ZLibraryState.h"

int main(int argc, char** argv) {
    InstallProgramServices();
    return ZModuleMain(argc, argv);
}
