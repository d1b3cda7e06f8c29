// The two conversion commands: one legacy graph node by name, or every legacy graph node of the scene.
// Neither can be undone, so neither enters the undo queue.
#pragma once

#include <maya/MDGModifier.h>
#include <maya/MPxCommand.h>
#include <maya/MSyntax.h>

namespace Qor {
namespace Maya {
namespace Reflection {

class CmdReflectGraphNode : public MPxCommand {
 public:
  static const char* const name;  // "morvaneReflectionConvertGraphNode"
  static void* creator();
  static MSyntax newSyntax();

  ~CmdReflectGraphNode() override;
  MStatus doIt(const MArgList& arguments) override;
  bool isUndoable() const override;

 private:
  MDGModifier mModifier;
};

class CmdReflectScene : public MPxCommand {
 public:
  static const char* const name;  // "morvaneReflectionConvertScene"
  static void* creator();
  static MSyntax newSyntax();

  ~CmdReflectScene() override;
  MStatus doIt(const MArgList& arguments) override;
  bool isUndoable() const override;
};

}  // namespace Reflection
}  // namespace Maya
}  // namespace Qor
