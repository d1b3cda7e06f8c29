// mvnar: packs graph sources into archives, shows what archives hold and renders them.
#include <iostream>

#include "mvnar/commands.h"
#include "mvnar/render_command.h"

namespace {

// One row of the command table: usage() prints the name and summary, and main() returns what run
// gives back as the exit status.
struct Subcommand {
  const char* name;
  const char* summary;
  int (*run)(const mvn::mvnar::Arguments&, std::ostream&, std::ostream&);
};

// Add a subcommand by adding a row.
const Subcommand subcommands[] = {
    {"pack", "compile a graph source (or --raw description and assembly) into an archive", mvn::mvnar::runPack},
    {"info", "list the graphs, inputs, outputs, presets and files of an archive", mvn::mvnar::runInfo},
    {"ops", "list the engine operations with their parameters and image inputs", mvn::mvnar::runOps},
    {"render", "render outputs of an archive's graphs into image files", mvn::mvnar::runRender},
};

// Lists the table on the error stream and returns 2, so main() can end with it directly.
int usage() {
  std::cerr << "usage: mvnar COMMAND [ARGUMENTS]\n";
  for (const auto& command : subcommands) std::cerr << "  " << command.name << "  " << command.summary << '\n';
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return usage();
  std::string name = argv[1];
  // Names must match exactly. The list handed on starts after the subcommand, so "mvnar info FILE"
  // passes just FILE, and "mvnar ops" passes an empty list.
  for (const auto& command : subcommands)
    if (name == command.name) return command.run(mvn::mvnar::Arguments(argv + 2, argv + argc), std::cout, std::cerr);
  return usage();
}
