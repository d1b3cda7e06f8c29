// The subcommands of the mvnar tool. Each takes the arguments that follow its name, writes to `out`
// and `err`, and returns the exit status: 0 success, 1 failure, 2 bad usage.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace mvn::mvnar {

using Arguments = std::vector<std::string>;

int runPack(const Arguments& args, std::ostream& out, std::ostream& err);
int runInfo(const Arguments& args, std::ostream& out, std::ostream& err);
int runOps(const Arguments& args, std::ostream& out, std::ostream& err);

}  // namespace mvn::mvnar
