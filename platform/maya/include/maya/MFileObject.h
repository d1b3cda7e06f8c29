#pragma once
// A file path with the resolution rules of the application (workspace, scene folder).
#include <maya/MStatus.h>
#include <maya/MString.h>

OPENMAYA_NAMESPACE_OPEN

class MFileObject {
 public:
  // Ways of finding a file, combined as bits: kExact the path as given, kRelative against the workspace
  // root, kBaseName the path and its base name in the folder of the scene being read (or the current
  // scene), kInputFile relative to the scene being read.
  enum MFileResolveMethod {
    kNone = 0,
    kExact = 1 << 1,
    kDirMap = 1 << 2,
    kReferenceMapping = 1 << 3,
    kRelative = 1 << 4,
    kBaseName = 1 << 5,
    kInputFile = 1 << 6,
    kStrict = kExact | kDirMap | kReferenceMapping,
    kDefault = kExact | kDirMap | kReferenceMapping | kRelative | kBaseName
  };

  MFileObject();
  MFileObject(const MFileObject& other);
  MFileObject& operator=(const MFileObject& other);
  ~MFileObject();

  MStatus setRawFullName(const MString& fullName);
  MStatus setRawName(const MString& name);
  MStatus setRawPath(const MString& path);
  MStatus setResolveMethod(MFileResolveMethod method);
  MFileResolveMethod resolveMethod() const;

  MString rawFullName() const;
  MString rawName() const;
  MString rawPath() const;
  // The existing file the raw name resolves to, or an empty string.
  MString resolvedFullName() const;
  MString resolvedName() const;
  MString resolvedPath() const;
  MString expandedFullName() const;
  // The resolved full name, as resolvedFullName (the older name of the same call).
  MString fullName(MStatus* status = nullptr) const;
  bool exists() const;
  bool isSet() const;

  static bool isAbsolutePath(const MString& path);
  static MString getResolvedFullName(const MString& rawName, bool& exists,
                                     MFileResolveMethod method = kDefault);

 private:
  MString mRawFullName;
  MFileResolveMethod mMethod;
};

OPENMAYA_NAMESPACE_CLOSE
