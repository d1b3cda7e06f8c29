// Syntax creators shared by the command groups.
#pragma once

#include <maya/MSyntax.h>

namespace Qor {
namespace Maya {
namespace Commands {
namespace Details {

// no argument at all: a call with one is refused before the command runs
MSyntax noArgumentSyntax();
// node (or, for the commands that take one string, that string)
MSyntax nodeSyntax();
// node, index (declared unsigned, read as an int so that negative values arrive out of range)
MSyntax nodeIndexSyntax();
// node, index, sub-index
MSyntax nodeTwoIndicesSyntax();
// node, text (an archive path or a file stem)
MSyntax nodeTextSyntax();

}  // namespace Details
}  // namespace Commands
}  // namespace Maya
}  // namespace Qor
