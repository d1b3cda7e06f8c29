// The render subcommand: renders outputs of an archive's graph into image files through the framework's
// renderer and the engine library of the build.
#pragma once

#include "mvnar/commands.h"

namespace mvn::mvnar {

// mvnar render ARCHIVE [--graph N] [--output ID]... [--set IDENTIFIER=VALUE]... [--preset LABEL]
//              [--size WxH] [-o DIR]
int runRender(const Arguments& args, std::ostream& out, std::ostream& err);

}  // namespace mvn::mvnar
