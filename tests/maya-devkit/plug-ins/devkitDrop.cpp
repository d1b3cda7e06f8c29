// External drop callbacks in the devkit's usual style: one that handles ".dvk" files and one of
// higher priority that only watches, so it is asked first and passes every drop on.
#include <maya/MExternalDropCallback.h>
#include <maya/MExternalDropData.h>
#include <maya/MFnPlugin.h>
#include <maya/MGlobal.h>
#include <maya/MPxCommand.h>
#include <maya/MString.h>
#include <maya/MStringArray.h>

static MStringArray dropLog;

class dvkDropCallback : public MExternalDropCallback {
 public:
  MExternalDropStatus externalDropCallback(bool doDrop, const MString& controlName,
                                           const MExternalDropData& data) override {
    if (!data.hasUrls()) return kMayaDefault;
    MStringArray urls = data.urls();
    MString url = urls[0];
    if (url.length() < 4 || url.substring(url.length() - 4, url.length() - 1) != ".dvk") return kMayaDefault;
    if (doDrop) dropLog.append("handled " + controlName);
    return kNoMayaDefaultAndAccept;
  }
};

class watchingDropCallback : public MExternalDropCallback {
 public:
  MExternalDropStatus externalDropCallback(bool doDrop, const MString&, const MExternalDropData& data) override {
    if (doDrop) dropLog.append(MString("seen ") + (data.hasUrls() ? "urls" : "text"));
    return kMayaDefault;
  }
};

// One callback lives on the heap, the other is a static object destroyed only when the library goes.
static dvkDropCallback* handler = nullptr;
static watchingDropCallback watcher;

class dropLogCommand : public MPxCommand {
 public:
  MStatus doIt(const MArgList&) override {
    setResult(dropLog);
    dropLog.clear();
    return MS::kSuccess;
  }
  static void* creator() { return new dropLogCommand; }
};

MStatus initializePlugin(MObject obj) {
  MFnPlugin plugin(obj, "Devkit Tests", "1.0", "Any");
  handler = new dvkDropCallback;
  MStatus status = MExternalDropCallback::addCallback(handler);
  if (MS::kSuccess != status) return status;
  status = MExternalDropCallback::addCallback(&watcher, 10);
  if (MS::kSuccess != status) return status;
  return plugin.registerCommand("dvkDropLog", dropLogCommand::creator);
}

MStatus uninitializePlugin(MObject obj) {
  MFnPlugin plugin(obj);
  MExternalDropCallback::removeCallback(handler);
  MExternalDropCallback::removeCallback(&watcher);
  delete handler;
  handler = nullptr;
  return plugin.deregisterCommand("dvkDropLog");
}
