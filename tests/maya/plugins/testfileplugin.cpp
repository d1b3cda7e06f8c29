// Receives files the two ways a plug-in can: a file translator for "*.tst" files (or files that
// start with "TESTFORMAT") that creates the nodes the file lists, and a drop callback. Both record
// what they were given for the tests (testFileLog).
#include <maya/MExternalDropCallback.h>
#include <maya/MFnPlugin.h>
#include <maya/MGlobal.h>
#include <maya/MPxCommand.h>
#include <maya/MPxFileTranslator.h>
#include <maya/MStringArray.h>

#include <cstring>
#include <fstream>
#include <string>

namespace {

MStringArray gLog;

const char* modeName(MPxFileTranslator::FileAccessMode mode) {
  switch (mode) {
    case MPxFileTranslator::kOpenAccessMode: return "open";
    case MPxFileTranslator::kImportAccessMode: return "import";
    default: return "other";
  }
}

// Each line "NAME" of the file becomes a place2dTexture node of that name.
class TestTranslator : public MPxFileTranslator {
 public:
  static void* creator() { return new TestTranslator; }
  MStatus reader(const MFileObject& file, const MString& options, FileAccessMode mode) override {
    gLog.append(MString("read ") + modeName(mode) + " " + modeName(fileAccessMode()) + " " + file.rawFullName() +
                " [" + options + "]");
    std::ifstream in(file.resolvedFullName().asChar());
    std::string line;
    std::getline(in, line);  // the format line
    while (std::getline(in, line)) {
      if (line == "fail") return MStatus::kFailure;
      if (!line.empty()) MGlobal::executeCommand(("createNode place2dTexture -n " + line).c_str());
    }
    return MStatus::kSuccess;
  }
  bool haveReadMethod() const override { return true; }
  MString defaultExtension() const override { return "tst"; }
  MString filter() const override { return "*.tst"; }
  MFileKind identifyFile(const MFileObject& file, const char* buffer, short size) const override {
    MString name = file.resolvedFullName();
    std::string path = name.asChar();
    bool byName = path.size() > 4 && MString(path.substr(path.size() - 4).c_str()).toLowerCase() == ".tst";
    bool byContent = size >= 10 && std::strncmp(buffer, "TESTFORMAT", 10) == 0;
    return byName || byContent ? kIsMyFileType : kNotMyFileType;
  }
};

// Claims nothing for sure: only "maybe" files, and it cannot read them itself.
class MaybeTranslator : public MPxFileTranslator {
 public:
  static void* creator() { return new MaybeTranslator; }
  bool haveReadMethod() const override { return true; }
  MStatus reader(const MFileObject& file, const MString&, FileAccessMode mode) override {
    gLog.append(MString("maybe ") + modeName(mode) + " " + file.rawFullName());
    return MStatus::kSuccess;
  }
  MFileKind identifyFile(const MFileObject& file, const char*, short) const override {
    std::string path = file.rawFullName().asChar();
    return path.size() > 6 && path.substr(path.size() - 6) == ".maybe" ? kCouldBeMyFileType : kNotMyFileType;
  }
};

// Accepts drops on the outliner, refuses them on the script editor, leaves the rest to the host.
class TestDropCallback : public MExternalDropCallback {
 public:
  MExternalDropStatus externalDropCallback(bool doDrop, const MString& control, const MExternalDropData& data) override {
    MString entry = MString(doDrop ? "drop " : "drag ") + control;
    MStringArray urls = data.urls();
    for (unsigned int i = 0; i < urls.length(); ++i) entry += MString(" ") + urls[i];
    if (data.hasText()) entry += MString(" text:") + data.text();
    gLog.append(entry);
    if (control == "outlinerPanel1") return kNoMayaDefaultAndAccept;
    if (control == "scriptEditorPanel1") return kNoMayaDefaultAndNoAccept;
    return kMayaDefault;
  }
};
TestDropCallback gDropCallback;

// testFileLeaveDropCallback: the next unload forgets to remove the drop callback.
bool gLeaveDropCallback = false;
class LeaveCommand : public MPxCommand {
 public:
  static void* creator() { return new LeaveCommand; }
  MStatus doIt(const MArgList&) override {
    gLeaveDropCallback = true;
    return MStatus::kSuccess;
  }
};

class LogCommand : public MPxCommand {
 public:
  static void* creator() { return new LogCommand; }
  MStatus doIt(const MArgList& args) override {
    setResult(gLog);
    if (args.length() > 0) gLog.clear();
    return MStatus::kSuccess;
  }
};

}  // namespace

PLUGIN_EXPORT MStatus initializePlugin(MObject obj) {
  MFnPlugin plugin(obj, "Tests", "1.0");
  plugin.registerCommand("testFileLog", LogCommand::creator);
  plugin.registerCommand("testFileLeaveDropCallback", LeaveCommand::creator);
  plugin.registerFileTranslator("testFormat", nullptr, TestTranslator::creator, nullptr, "defaults=1", true);
  plugin.registerFileTranslator("testMaybe", nullptr, MaybeTranslator::creator);
  MExternalDropCallback::addCallback(&gDropCallback);
  return MStatus::kSuccess;
}

PLUGIN_EXPORT MStatus uninitializePlugin(MObject obj) {
  MFnPlugin plugin(obj);
  if (!gLeaveDropCallback) MExternalDropCallback::removeCallback(&gDropCallback);
  plugin.deregisterFileTranslator("testFormat");
  plugin.deregisterFileTranslator("testMaybe");
  plugin.deregisterCommand("testFileLog");
  plugin.deregisterCommand("testFileLeaveDropCallback");
  return MStatus::kSuccess;
}
