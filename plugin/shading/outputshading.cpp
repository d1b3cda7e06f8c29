/*
 * Connects output nodes to the viewport by loading their shade fragments from XML files and
 * registering the creator of OutputShader. Registration loads the two fragments before the graph,
 * and deregistration goes through the same three names. Without a fragment manager both skip the
 * fragments and handle the creator alone.
 */
#include "shading/outputshading.h"

#include "core/settings.h"
#include "shading/outputshader.h"

#include <maya/MDrawRegistry.h>
#include <maya/MFragmentManager.h>
#include <maya/MString.h>
#include <maya/MViewport2Renderer.h>

namespace Qor {
namespace Maya {
namespace Shading {

namespace {

// Maya picks the override for nodes whose classification contains this string. Registration and
// deregistration must pass the same string and registrant id.
const char* const OverrideClassification = "drawdb/shader/texture/2d/morvaneOutputNode";
const char* const OverrideRegistrantId = "morvaneOutputNodePlugin";
const char* const BodyFragment = "morvaneOutputFragmentBody";
const char* const OutputFragment = "morvaneOutputFragmentOutput";
// Relative to the plug-in folder.
const char* const ResourcesFolder = "/../resources/";

MHWRender::MFragmentManager* fragmentManager() {
  MHWRender::MRenderer* renderer = MHWRender::MRenderer::theRenderer();
  return renderer != nullptr ? renderer->getFragmentManager() : nullptr;
}

MString resourceFile(const char* fragment) {
  return MString(Core::Settings::instance().mPluginPath.c_str()) + ResourcesFolder + fragment + ".xml";
}

// The two shade fragments, then the graph that joins them; a wrong returned name stops the sequence.
void loadFragments(MHWRender::MFragmentManager& manager) {
  // The fragment's name serves both as the file's base name and as the name expected back, so the
  // XML file and the fragment declared in it must be named alike.
  if (manager.addShadeFragmentFromFile(resourceFile(BodyFragment), false) != BodyFragment) return;
  if (manager.addShadeFragmentFromFile(resourceFile(OutputFragment), false) != OutputFragment) return;
  manager.addFragmentGraphFromFile(resourceFile(OutputShader::fragmentGraphName));
}

}  // namespace

MStatus registerOutputShading() {
  MHWRender::MFragmentManager* manager = fragmentManager();
  if (manager != nullptr && !manager->hasFragment(OutputShader::fragmentGraphName)) loadFragments(*manager);
  MHWRender::MDrawRegistry::registerShadingNodeOverrideCreator(OverrideClassification, OverrideRegistrantId,
                                                               &OutputShader::creator);
  return MStatus::kSuccess;
}

MStatus deregisterOutputShading() {
  if (MHWRender::MFragmentManager* manager = fragmentManager()) {
    for (const char* fragment : {BodyFragment, OutputFragment, OutputShader::fragmentGraphName}) {
      // A fragment that is not registered is passed over, so a partly loaded set can be taken out
      // too. A failed removal ends only this loop; the creator is still deregistered.
      if (manager->hasFragment(fragment) && !manager->removeFragment(fragment)) break;
    }
  }
  MHWRender::MDrawRegistry::deregisterShadingNodeOverrideCreator(OverrideClassification, OverrideRegistrantId);
  return MStatus::kSuccess;
}

}  // namespace Shading
}  // namespace Maya
}  // namespace Qor
