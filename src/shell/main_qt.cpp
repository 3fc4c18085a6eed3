// Quil, the desktop program.
#include "shell/startup_qt.h"

int main(int argc, char** argv) {
    return quil::RunQuil(argc, argv);
}
