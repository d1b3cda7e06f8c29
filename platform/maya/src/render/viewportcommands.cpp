/*
 * Runs the two viewport commands through the viewport's shading node draws. Both first drop the
 * draws of removed nodes, then prepare a draw for a node and update it; the snapshot goes on to
 * render that draw into float pixels and write them as an image file. Each call asks viewport()
 * afresh and keeps nothing for the next one. Without a viewport the snapshot fails, while refresh
 * succeeds and does nothing.
 */
#include "render/viewportcommands.h"

#include "commands/helpers.h"
#include "image/imagefile.h"
#include "render/snapshot.h"
#include "render/viewport.h"
#include "system/session.h"

#include <maya/MArgDatabase.h>
#include <maya/MPxCommand.h>
#include <maya/MSyntax.h>

namespace mimpl {
namespace render {

namespace {

// viewportSnapshot -node NAME -file PATH [-size N]
class ViewportSnapshotCommand : public MPxCommand {
 public:
  static void* creator() { return new ViewportSnapshotCommand; }
  static MSyntax syntax() {
    MSyntax s;
    s.addFlag("-n", "-node", MSyntax::kString);
    s.addFlag("-f", "-file", MSyntax::kString);
    s.addFlag("-s", "-size", MSyntax::kLong);
    return s;
  }
  MStatus doIt(const MArgList& args) override {
    MStatus status;
    // The same syntax() is handed to the registry below, so a flag added there is known to both.
    MArgDatabase db(syntax(), args, &status);
    if (!status) return status;
    Session& session = Session::get();
    MString nodeName, path;
    int size = 128;
    db.getFlagArgument("-n", 0, nodeName);
    db.getFlagArgument("-f", 0, path);
    db.getFlagArgument("-s", 0, size);
    if (nodeName.length() == 0 || path.length() == 0) {
      session.log.error("viewportSnapshot: -node and -file are required.");
      return MStatus::kFailure;
    }
    // Checked while the size is still signed: -1 would turn into 4294967295 in the cast below. At
    // the upper bound the image has 4096 x 4096 x 4 floats, which is 256 MiB.
    if (size < 1 || size > 4096) {
      session.log.error("viewportSnapshot: the size must be from 1 to 4096.");
      return MStatus::kFailure;
    }
    Viewport* view = viewport();
    if (!view) {
      session.log.error("viewportSnapshot: there is no viewport in batch mode.");
      return MStatus::kFailure;
    }
    NodePtr node = findNode(nodeName.asChar());
    if (!node) return MStatus::kFailure;
    view->draws().dropRemovedNodes();
    std::string error;
    ShadingNodeDraw* draw = view->draws().prepare(node, view->drawAPI(), view->fragments(), error);
    if (!draw) {
      session.log.error("viewportSnapshot: " + error + ".");
      return MStatus::kFailure;
    }
    ShadingNodeDraws::update(*draw);
    auto unsignedSize = static_cast<unsigned int>(size);
    std::vector<float> pixels = drawSquare(*draw, unsignedSize);
    // The extension of the path picks the format; the size serves as both width and height, with
    // four floats to a pixel.
    if (!writeImageFile(path.asChar(), fileExtension(path.asChar()), unsignedSize, unsignedSize, 4, pixels.data(), true,
                        error)) {
      session.log.error(std::string("viewportSnapshot: cannot write \"") + path.asChar() + "\": " + error + ".");
      return MStatus::kFailure;
    }
    setResult(path);
    return MStatus::kSuccess;
  }
};

// refresh [-f]: one viewport update of every drawn shading node; nothing in batch mode.
class RefreshCommand : public MPxCommand {
 public:
  static void* creator() { return new RefreshCommand; }
  static MSyntax syntax() {
    MSyntax s;
    s.addFlag("-f", "-force");
    s.addFlag("-cv", "-currentView");
    return s;
  }
  MStatus doIt(const MArgList& args) override {
    MStatus status;
    MArgDatabase db(syntax(), args, &status);
    if (!status) return status;
    Viewport* view = viewport();
    // Success, so that a script calling refresh also runs through in batch mode.
    if (!view) return MStatus::kSuccess;
    view->draws().dropRemovedNodes();
    // The loop walks its own copy of the list, so a change to the scene's list cannot invalidate
    // it. The alive and inScene tests are made only when a node is reached.
    std::vector<NodePtr> nodes = Session::get().scene.nodes();
    for (auto& node : nodes) {
      if (!node->alive || !node->inScene || !ShadingNodeDraws::drawable(*node)) continue;
      std::string error;
      ShadingNodeDraw* draw = view->draws().prepare(node, view->drawAPI(), view->fragments(), error);
      // A node that cannot be prepared costs a warning and the loop goes on, so it does not keep
      // the others from being updated.
      if (draw) ShadingNodeDraws::update(*draw);
      else Session::get().log.warning("refresh: " + error + ".");
    }
    return MStatus::kSuccess;
  }
};

}  // namespace

void registerViewportCommands(CommandRegistry& registry) {
  registry.add({"viewportSnapshot", ViewportSnapshotCommand::creator, ViewportSnapshotCommand::syntax, ""});
  registry.add({"refresh", RefreshCommand::creator, RefreshCommand::syntax, ""});
}

}  // namespace render
}  // namespace mimpl
