/*
 * Builds the longer syntaxes from the shorter ones, so the node always comes first. addArg
 * appends, which makes the order of the calls the argument positions that readString and readIndex
 * later ask for.
 */
#include "commands/commandsyntaxes.h"

namespace Qor {
namespace Maya {
namespace Commands {
namespace Details {

MSyntax noArgumentSyntax() {
  MSyntax syntax;
  syntax.addArg(MSyntax::kNoArg);
  return syntax;
}

MSyntax nodeSyntax() {
  MSyntax syntax;
  syntax.addArg(MSyntax::kString);
  return syntax;
}

MSyntax nodeIndexSyntax() {
  MSyntax syntax = nodeSyntax();
  syntax.addArg(MSyntax::kUnsigned);
  return syntax;
}

MSyntax nodeTwoIndicesSyntax() {
  MSyntax syntax = nodeIndexSyntax();
  syntax.addArg(MSyntax::kUnsigned);
  return syntax;
}

MSyntax nodeTextSyntax() {
  MSyntax syntax = nodeSyntax();
  syntax.addArg(MSyntax::kString);
  return syntax;
}

}  // namespace Details
}  // namespace Commands
}  // namespace Maya
}  // namespace Qor
