// Syntax creators shared by the commands that act on one node.
#pragma once

#include <maya/MSyntax.h>

namespace Qor {
namespace Maya {
namespace Commands {
namespace Details {

// node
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
