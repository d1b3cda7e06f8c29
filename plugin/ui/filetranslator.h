// The file translator "Morvane": opening or importing a ".mvnar" file loads it into a new shading network.
#pragma once

#include <maya/MFileObject.h>
#include <maya/MPxFileTranslator.h>
#include <maya/MStatus.h>
#include <maya/MString.h>

namespace Qor {
namespace Maya {
namespace UI {

class FileTranslator : public MPxFileTranslator {
public:
  static void* creator();

  ~FileTranslator() override;
  // Open and import alike: runs morvaneUtilityCreateAndLoad on the file and returns its status.
  MStatus reader(const MFileObject& file, const MString& optionsString, FileAccessMode mode) override;
  bool haveReadMethod() const override;
  bool haveWriteMethod() const override;
  MString defaultExtension() const override;
  MString filter() const override;
  // By extension, whatever its case.
  MFileKind identifyFile(const MFileObject& file, const char* buffer, short bufferLength) const override;
};

}  // namespace UI
}  // namespace Maya
}  // namespace Qor
