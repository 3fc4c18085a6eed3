// quil-run: runs a cartridge or a raw memory image without a window, for automation and tests.
#include <cstdio>
#include <string>

#include "runner/headless_run.h"
#include "runner/run_options.h"
#include "shell/version.h"

int main(int argc, char** argv) {
    quil::run::RunOptions options;
    std::string error;
    if (!quil::run::ParseOptions(argc, argv, options, error)) {
        std::fprintf(stderr, "quil-run: %s (see --help)\n", error.c_str());
        return quil::run::kExitError;
    }
    if (options.version) {
        std::printf("quil-run %s (%s)\n", quil::kVersionShort, quil::kVersionFull);
        return quil::run::kExitOk;
    }
    if (options.help) {
        std::fputs(quil::run::UsageText(), stdout);
        return quil::run::kExitOk;
    }
    return quil::run::Run(options, stdout, stderr);
}
