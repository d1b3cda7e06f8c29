/*
 * Reads an output node's name, a path and an optional extension from MEL and lets the node write
 * its image. The arguments are read first and tested together, then the node is looked up, and the
 * result of bakeImage becomes the command's status.
 */
#include "commands/outputbakeimage.h"

#include "commands/commandarguments.h"
#include "nodes/nodelookup.h"
#include "nodes/outputnode.h"

#include <maya/MArgDatabase.h>

namespace Qor {
namespace Maya {
namespace Commands {
namespace Details {

namespace {
const char* const ExtensionFlag = "-fe";
const char* const ExtensionFlagLong = "fileExt";
}  // namespace

void* CmdOutputBakeImage::creator() { return new CmdOutputBakeImage; }

MSyntax CmdOutputBakeImage::createSyntax() {
  MSyntax syntax;
  // Argument 0 is the node and argument 1 the path; doIt reads them by these positions.
  syntax.addArg(MSyntax::kString);
  syntax.addArg(MSyntax::kString);
  syntax.addFlag(ExtensionFlag, ExtensionFlagLong, MSyntax::kString);
  return syntax;
}

CmdOutputBakeImage::~CmdOutputBakeImage() = default;

MStatus CmdOutputBakeImage::doIt(const MArgList& argumentList) {
  const MArgDatabase arguments(syntax(), argumentList);
  MString name;
  MString path;
  const bool nameRead = readString(arguments, 0, name);
  const bool pathRead = readString(arguments, 1, path);
  // The extension is optional; a flag whose value does not parse leaves it empty.
  MString extension;
  if (arguments.isFlagSet(ExtensionFlagLong)) extension = arguments.flagArgumentString(ExtensionFlagLong, 0);
  // Tested before the lookup, so findOutputNode is not called with a name that could not be read.
  if (!nameRead || !pathRead) return MStatus::kFailure;
  Nodes::OutputNode* node = Nodes::findOutputNode(name);
  if (node == nullptr) return MStatus::kFailure;
  return node->bakeImage(path, extension, false) ? MStatus::kSuccess : MStatus::kFailure;
}

bool CmdOutputBakeImage::isUndoable() const { return true; }

}  // namespace Details
}  // namespace Commands
}  // namespace Maya
}  // namespace Qor
