/*
 * Keeps one raw path string and finds the existing file it stands for on demand. The raw name and
 * raw path are not stored separately but cut from that string at the last slash, so each setter
 * rebuilds the whole from the half it keeps. The resolved queries all end in getResolvedFullName,
 * which expands the string, lists candidates using the session's workspace and files, and takes
 * the first one on disk. Nothing is cached, so the answer can change with the session or the file
 * system.
 */
#include "system/session.h"

#include <maya/MFileObject.h>

#include <sys/stat.h>

OPENMAYA_NAMESPACE_OPEN

namespace {
bool exists(const std::string& path) {
  // stat succeeds for folders too, so a folder counts as existing.
  struct stat st {};
  return !path.empty() && stat(path.c_str(), &st) == 0;
}
std::string folderOf(const std::string& path) {
  // The slash is kept so that folder plus name gives the path back: "/a/b.ma" yields "/a/", and
  // "b.ma" yields an empty string.
  size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}
std::string join(const std::string& folder, const std::string& rest) {
  if (folder.empty()) return rest;
  return folder.back() == '/' ? folder + rest : folder + "/" + rest;
}
}  // namespace

MFileObject::MFileObject() : mMethod(kDefault) {}
MFileObject::MFileObject(const MFileObject& other) = default;
MFileObject& MFileObject::operator=(const MFileObject& other) = default;
MFileObject::~MFileObject() = default;

MStatus MFileObject::setRawFullName(const MString& fullName) {
  mRawFullName = fullName;
  return MStatus::kSuccess;
}
MStatus MFileObject::setRawName(const MString& name) {
  mRawFullName = rawPath() + name;
  return MStatus::kSuccess;
}
MStatus MFileObject::setRawPath(const MString& path) {
  MString p = path;
  // Without the slash, "tex" and "a.png" would merge into "texa.png". An empty path gets none, as
  // that would turn a bare name into an absolute one.
  if (p.length() && p.asChar()[p.length() - 1] != '/') p += "/";
  // rawName still reads the old string here, which is how the name survives the change of folder.
  mRawFullName = p + rawName();
  return MStatus::kSuccess;
}
MStatus MFileObject::setResolveMethod(MFileResolveMethod method) {
  mMethod = method;
  return MStatus::kSuccess;
}
MFileObject::MFileResolveMethod MFileObject::resolveMethod() const { return mMethod; }

MString MFileObject::rawFullName() const { return mRawFullName; }
MString MFileObject::rawName() const {
  std::string raw = mRawFullName.asChar();
  // With no slash, find_last_of returns npos and adding 1 wraps to 0, so the whole string is the
  // name.
  return MString(raw.substr(raw.find_last_of('/') + 1).c_str());
}
MString MFileObject::rawPath() const { return MString(folderOf(mRawFullName.asChar()).c_str()); }
MString MFileObject::fullName(MStatus* status) const {
  if (status) *status = MStatus::kSuccess;
  return resolvedFullName();
}
MString MFileObject::expandedFullName() const { return mRawFullName.expandEnvironmentVariablesAndTilde(); }

MString MFileObject::resolvedFullName() const {
  bool found = false;
  return getResolvedFullName(mRawFullName, found, mMethod);
}
MString MFileObject::resolvedName() const {
  std::string full = resolvedFullName().asChar();
  return MString(full.substr(full.find_last_of('/') + 1).c_str());
}
MString MFileObject::resolvedPath() const { return MString(folderOf(resolvedFullName().asChar()).c_str()); }
bool MFileObject::exists() const { return resolvedFullName().length() > 0; }
bool MFileObject::isSet() const { return mRawFullName.length() > 0; }
bool MFileObject::isAbsolutePath(const MString& path) { return path.length() && path.asChar()[0] == '/'; }

MString MFileObject::getResolvedFullName(const MString& rawName, bool& found, MFileResolveMethod method) {
  found = false;
  std::string raw = rawName.expandEnvironmentVariablesAndTilde().asChar();
  if (raw.empty()) return MString();
  const mimpl::Session& session = mimpl::Session::get();
  // While a file is being read its folder takes precedence over that of the open scene.
  std::string scene = !session.readingFile.empty() ? session.readingFile : session.sceneFile;
  std::string base = raw.substr(raw.find_last_of('/') + 1);
  bool relative = raw[0] != '/';
  std::vector<std::string> candidates;
  // The method is a set of bits, and the order of these pushes is the order of preference. With
  // only kBaseName set, raw "tex/a.png", scene "/p/s.ma" and workspace "/w", the candidates are
  // "/p/tex/a.png", "/p/a.png" and "/w/a.png".
  if (method & kExact) candidates.push_back(raw);
  if ((method & kRelative) && relative && !session.workspaceRoot.empty()) candidates.push_back(join(session.workspaceRoot, raw));
  if ((method & kInputFile) && relative && !session.readingFile.empty())
    candidates.push_back(join(folderOf(session.readingFile), raw));
  if ((method & kBaseName) && !scene.empty()) {
    if (relative) candidates.push_back(join(folderOf(scene), raw));
    candidates.push_back(join(folderOf(scene), base));
  }
  if ((method & kBaseName) && !session.workspaceRoot.empty()) candidates.push_back(join(session.workspaceRoot, base));
  for (auto& c : candidates) {
    // The leading :: selects the file check above; a plain exists would name the member function.
    if (::exists(c)) {
      found = true;
      return MString(c.c_str());
    }
  }
  return MString();
}

OPENMAYA_NAMESPACE_CLOSE
