#pragma once
// The plug-in's MEL commands: the live-link library's version, the launcher library's version, and
// starting the desktop launcher. Each takes no argument and always succeeds; the result carries the
// outcome.
#include <maya/MPxCommand.h>
#include <maya/MSyntax.h>

namespace Qor::Maya::Link::Details {

class CmdGetMorvaneLinkVersion : public MPxCommand {
 public:
  static void* creator();
  static MSyntax newSyntax();
  MStatus doIt(const MArgList& arguments) override;
  bool isUndoable() const override;
};

class CmdOpenLauncher : public MPxCommand {
 public:
  static void* creator();
  static MSyntax newSyntax();
  MStatus doIt(const MArgList& arguments) override;
  bool isUndoable() const override;
};

class CmdGetPortalCliVersion : public MPxCommand {
 public:
  static void* creator();
  static MSyntax newSyntax();
  MStatus doIt(const MArgList& arguments) override;
  bool isUndoable() const override;
};

}  // namespace Qor::Maya::Link::Details
