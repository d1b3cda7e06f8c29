#pragma once
// Shade fragments and fragment graphs of Viewport 2.0, read from their XML descriptions.
#include <maya/MString.h>
#include <maya/MViewport2Renderer.h>

namespace mimpl {
namespace render {
class FragmentLibrary;
}
}  // namespace mimpl

OPENMAYA_NAMESPACE_OPEN
namespace MHWRender {

class MFragmentManager {
 public:
  // Registers the fragment a file describes and returns its name; an empty name (with an error
  // shown) when the file is missing, malformed or names a fragment that exists already.
  MString addShadeFragmentFromFile(const MString& fileName, bool hidden);
  MString addShadeFragmentFromBuffer(const char* buffer, bool hidden);
  // Registers a fragment graph; every fragment it uses must be registered before.
  MString addFragmentGraphFromFile(const MString& fileName);
  MString addFragmentGraphFromBuffer(const char* buffer);
  bool hasFragment(const MString& fragmentName) const;
  bool removeFragment(const MString& fragmentName);

  // Internal.
  explicit MFragmentManager(mimpl::render::FragmentLibrary& library);

 private:
  mimpl::render::FragmentLibrary& mLibrary;
};

}  // namespace MHWRender
OPENMAYA_NAMESPACE_CLOSE
