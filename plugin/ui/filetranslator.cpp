/*
 * Lets Maya open or import archive files through a read-only translator. identifyFile claims a
 * file by its suffix, and reader passes the resolved full path to a MEL command that does the
 * actual loading. Both resolve the file through the same helper, so they look for it in the same
 * way.
 */
#include "ui/filetranslator.h"

#include "core/melstring.h"

#include <maya/MGlobal.h>

namespace Qor {
namespace Maya {
namespace UI {

namespace {

const MString ArchiveSuffix = ".mvnar";

// The file as given, resolved exactly, through directory mapping, against the workspace and by base name.
MFileObject resolvable(const MFileObject& file) {
  // The resolve method is set on a copy, as Maya's file object arrives const.
  MFileObject object(file);
  object.setResolveMethod(static_cast<MFileObject::MFileResolveMethod>(MFileObject::kExact | MFileObject::kDirMap |
                                                                       MFileObject::kRelative |
                                                                       MFileObject::kBaseName));
  return object;
}

}  // namespace

void* FileTranslator::creator() { return new FileTranslator; }
FileTranslator::~FileTranslator() = default;

MStatus FileTranslator::reader(const MFileObject& file, const MString&, FileAccessMode) {
  MString command;
  command.format("morvaneUtilityCreateAndLoad ^1s;", Core::melStringLiteral(resolvable(file).resolvedFullName()));
  // The command's status becomes the result of the read; it is neither echoed nor undoable.
  return MGlobal::executeCommand(command, false, false);
}

bool FileTranslator::haveReadMethod() const { return true; }
bool FileTranslator::haveWriteMethod() const { return false; }
MString FileTranslator::defaultExtension() const { return "mvnar"; }
MString FileTranslator::filter() const { return "*.mvnar"; }

MPxFileTranslator::MFileKind FileTranslator::identifyFile(const MFileObject& file, const char*, short) const {
  const MString name = resolvable(file).resolvedName();
  const int length = static_cast<int>(name.length());
  const int suffixLength = static_cast<int>(ArchiveSuffix.length());
  if (length <= suffixLength) return kNotMyFileType;
  // substring includes both ends: "scene.mvnar" has length 11, so characters 5 to 10 are compared,
  // ignoring case. The file's contents play no part.
  return name.substring(length - suffixLength, length - 1).toLowerCase() == ArchiveSuffix ? kIsMyFileType
                                                                                          : kNotMyFileType;
}

}  // namespace UI
}  // namespace Maya
}  // namespace Qor
