/*
 * Each of the three MEL commands makes one library call and hands the returned value to MEL with
 * setResult. Maya reads the empty syntax from newSyntax, gets an object from creator and runs doIt
 * on it. The objects hold no data, so nothing carries over from one call to the next.
 */
#include "maya/commands.h"

#include <morvane_link.h>
#include <morvane_portal_cli.h>

namespace Qor::Maya::Link::Details {

namespace {
// One entry that declares the command takes no argument.
MSyntax noArguments() {
  MSyntax syntax;
  syntax.addArg(MSyntax::kNoArg);
  return syntax;
}
}  // namespace

// Maya takes over the returned object and deletes it when it is done with it.
void* CmdGetMorvaneLinkVersion::creator() { return new CmdGetMorvaneLinkVersion; }
MSyntax CmdGetMorvaneLinkVersion::newSyntax() { return noArguments(); }
bool CmdGetMorvaneLinkVersion::isUndoable() const { return true; }
MStatus CmdGetMorvaneLinkVersion::doIt(const MArgList&) {
  setResult(morvane_link_version());
  return MStatus::kSuccess;
}

void* CmdOpenLauncher::creator() { return new CmdOpenLauncher; }
MSyntax CmdOpenLauncher::newSyntax() { return noArguments(); }
bool CmdOpenLauncher::isUndoable() const { return true; }
MStatus CmdOpenLauncher::doIt(const MArgList&) {
  // The status below is success whatever this call returns, so a script has to look at the result
  // to learn the outcome.
  setResult(morvane_portal_cli_invoke());
  return MStatus::kSuccess;
}

void* CmdGetPortalCliVersion::creator() { return new CmdGetPortalCliVersion; }
MSyntax CmdGetPortalCliVersion::newSyntax() { return noArguments(); }
bool CmdGetPortalCliVersion::isUndoable() const { return true; }
MStatus CmdGetPortalCliVersion::doIt(const MArgList&) {
  setResult(morvane_portal_cli_get_version());
  return MStatus::kSuccess;
}

}  // namespace Qor::Maya::Link::Details
