#pragma once

namespace citeweld {

/// Runs the program's command line when it has arguments (`--help`,
/// `--version`, `survey`, `convert`); returns the exit status.
int RunCommandLine(int argc, char** argv);

}  // namespace citeweld
