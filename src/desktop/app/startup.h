// The desktop program from start to exit.
#pragma once

namespace quil {

// Runs Quil: start-up, the event loop, shut-down. Returns the process exit code.
int RunQuil(int& argc, char** argv);

}  // namespace quil
