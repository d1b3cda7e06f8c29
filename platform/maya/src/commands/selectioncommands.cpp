// select.
#include "commands/builtins.h"
#include "commands/helpers.h"
#include "system/session.h"

#include <maya/MArgDatabase.h>
#include <maya/MGlobal.h>
#include <maya/MSyntax.h>

namespace mimpl {

namespace {

// Resolves the given names first, then combines them with the active selection according to one
// mode flag, and passes the finished list to a SelectionChange. That member carries the state from
// doIt to undoIt and redoIt, which take no arguments and so depend on doIt having run.
class SelectCommand : public MPxCommand {
 public:
  static void* creator() { return new SelectCommand; }
  static MSyntax syntax() {
    MSyntax s;
    s.addFlag("-r", "-replace");
    s.addFlag("-add", "-add");
    s.addFlag("-d", "-deselect");
    s.addFlag("-tgl", "-toggle");
    s.addFlag("-cl", "-clear");
    s.addFlag("-ne", "-noExpand");
    s.setObjectType(MSyntax::kStringObjects, 0);
    return s;
  }
  bool isUndoable() const override { return true; }
  MStatus doIt(const MArgList& args) override {
    MStatus status;
    MArgDatabase db(syntax(), args, &status);
    if (!status) return status;
    MStringArray names;
    db.getObjects(names);
    MSelectionList named;
    for (unsigned int i = 0; i < names.length(); ++i) {
      if (!named.add(names[i])) {
        Session::get().log.error(std::string("No object matches name: ") + names[i].asChar());
        leaveNoSceneTarget();
        return MStatus::kFailure;
      }
    }
    MSelectionList after;
    MGlobal::getActiveSelectionList(after);
    // The first flag found in this order decides: -clear wins over the others even when names are
    // given, and -add wins over -deselect. -replace has no branch because replacing is the
    // fallback, so a call with neither names nor flags leaves an empty selection.
    if (db.isFlagSet("-cl")) {
      after.clear();
    } else if (db.isFlagSet("-add")) {
      after.merge(named);
    } else if (db.isFlagSet("-d")) {
      after.merge(named, MSelectionList::kRemoveFromList);
    } else if (db.isFlagSet("-tgl")) {
      after.merge(named, MSelectionList::kXORWithList);
    } else {
      after = named;
    }
    mChange.apply(after);
    return MStatus::kSuccess;
  }
  MStatus undoIt() override {
    mChange.undo();
    return MStatus::kSuccess;
  }
  MStatus redoIt() override {
    mChange.redo();
    return MStatus::kSuccess;
  }

 private:
  SelectionChange mChange;
};

}  // namespace

void registerSelectionCommands(CommandRegistry& registry) {
  registry.add({"select", SelectCommand::creator, SelectCommand::syntax, ""});
}

}  // namespace mimpl
