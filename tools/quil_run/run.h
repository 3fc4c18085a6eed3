// One headless run: load FILE, execute, report.
#pragma once

#include "options.h"

namespace quil::run {

// Returns the process exit code: 0 after a run, 2 when FILE cannot be loaded or a file cannot
// be written (with a one-line message on stderr).
int Run(const RunOptions& options);

}  // namespace quil::run
