// A file translator in the devkit's usual style: a text format whose lines name nodes to create,
// recognised by its extension or its first line.
#include <maya/MFStream.h>

#include <maya/MFileObject.h>
#include <maya/MFnPlugin.h>
#include <maya/MGlobal.h>
#include <maya/MPxFileTranslator.h>
#include <maya/MString.h>
#include <maya/MStringArray.h>

#include <string.h>

#include <string>

// Reads a text scene format into Maya. Maya calls identifyFile to decide whether a file belongs
// here and reader to load it. reader requires a first line of exactly DVT1, then runs one
// createNode command for each later line of two words, such as "transform ball", and skips the
// other lines. Opening and importing differ only in the message at the end.
class dvtTranslator : public MPxFileTranslator {
 public:
  dvtTranslator() {}
  ~dvtTranslator() override {}
  static void* creator() { return new dvtTranslator; }

  MStatus reader(const MFileObject& file, const MString& options, FileAccessMode mode) override {
    ifstream in(file.fullName().asChar());
    if (!in) {
      MGlobal::displayError("dvtTranslator: cannot read " + file.resolvedFullName());
      return MS::kFailure;
    }
    std::string line;
    std::getline(in, line);
    if (line != "DVT1") return MS::kFailure;
    MString prefix = mode == kImportAccessMode ? "import" : "open";
    while (std::getline(in, line)) {
      MStringArray words;
      MString(line.c_str()).split(' ', words);
      if (words.length() != 2) continue;
      MStatus status = MGlobal::executeCommand("createNode " + words[0] + " -n " + words[1]);
      if (MS::kSuccess != status) return status;
    }
    MGlobal::displayInfo("dvtTranslator: " + prefix + " " + options);
    return MS::kSuccess;
  }
  bool haveReadMethod() const override { return true; }
  bool haveWriteMethod() const override { return false; }
  MString defaultExtension() const override { return "dvt"; }
  MString filter() const override { return "*.dvt"; }
  MFileKind identifyFile(const MFileObject& file, const char* buffer, short size) const override {
    MString name = file.resolvedName();
    int length = name.length();
    // ball.dvt has length 8, so characters 4 to 7 are compared. The length must exceed 4, so a
    // bare ".dvt" does not match.
    if (length > 4 && name.substring(length - 4, length - 1) == ".dvt") return kIsMyFileType;
    // size is tested first because the buffer may hold fewer than four characters. The weaker
    // answer leaves room for another translator to claim the file.
    if (size >= 4 && strncmp(buffer, "DVT1", 4) == 0) return kCouldBeMyFileType;
    return kNotMyFileType;
  }
};

MStatus initializePlugin(MObject obj) {
  MFnPlugin plugin(obj, "Devkit Tests", "1.0", "Any");
  // The last argument is the default options string; reader prints the options it is given.
  MStatus status = plugin.registerFileTranslator("dvtText", "none", dvtTranslator::creator, nullptr, "quiet=1");
  if (MS::kSuccess != status) status.perror("registerFileTranslator");
  return status;
}

MStatus uninitializePlugin(MObject obj) {
  MFnPlugin plugin(obj);
  return plugin.deregisterFileTranslator("dvtText");
}
