#pragma once
// Base class of file translators: readers (and writers) of file formats that the file command
// and the file dialogs offer beside the application's own scene files.
#include <maya/MFileObject.h>
#include <maya/MStatus.h>
#include <maya/MString.h>

OPENMAYA_NAMESPACE_OPEN

class MPxFileTranslator {
 public:
  enum FileAccessMode {
    kUnknownAccessMode,
    kOpenAccessMode,
    kReferenceAccessMode,
    kImportAccessMode,
    kSaveAccessMode,
    kExportAccessMode,
    kExportActiveAccessMode
  };
  enum MFileKind { kIsMyFileType, kCouldBeMyFileType, kNotMyFileType };

  MPxFileTranslator();
  virtual ~MPxFileTranslator();

  virtual MStatus reader(const MFileObject& file, const MString& optionsString, FileAccessMode mode);
  virtual MStatus writer(const MFileObject& file, const MString& optionsString, FileAccessMode mode);
  virtual bool haveReadMethod() const;
  virtual bool haveWriteMethod() const;
  virtual bool haveNamespaceSupport() const;
  virtual bool haveReferenceMethod() const;
  virtual bool allowMultipleFileOptimization() const;
  virtual MString defaultExtension() const;
  virtual MString filter() const;
  virtual bool canBeOpened() const;
  // Whether the file is of this translator's format, from its name and its first bytes.
  virtual MFileKind identifyFile(const MFileObject& file, const char* buffer, short bufferLen) const;

  // The access mode of the file operation in progress (kUnknownAccessMode outside one).
  static FileAccessMode fileAccessMode();

 private:
  MPxFileTranslator(const MPxFileTranslator&) = delete;
  MPxFileTranslator& operator=(const MPxFileTranslator&) = delete;
};

OPENMAYA_NAMESPACE_CLOSE
