// morvaneOutputBakeImage: writes an output node's current image to a file.
#pragma once

#include <maya/MArgList.h>
#include <maya/MPxCommand.h>
#include <maya/MStatus.h>
#include <maya/MSyntax.h>

namespace Qor {
namespace Maya {
namespace Commands {
namespace Details {

class CmdOutputBakeImage : public MPxCommand {
public:
  static void* creator();
  // output node, path without extension; "-fe"/"fileExt" with the extension.
  static MSyntax createSyntax();

  ~CmdOutputBakeImage() override;
  MStatus doIt(const MArgList& argumentList) override;
  bool isUndoable() const override;
};

}  // namespace Details
}  // namespace Commands
}  // namespace Maya
}  // namespace Qor
