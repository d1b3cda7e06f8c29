/*
 * Registers and removes the creators of shading node overrides, each identified by draw
 * classification and registrant together. The creators are kept in the shared OverrideCreators,
 * and the calls here turn its answer into an MStatus.
 */
#include "render/overridecreators.h"
#include "render/viewport.h"
#include "system/session.h"

#include <maya/MDrawRegistry.h>

OPENMAYA_NAMESPACE_OPEN
namespace MHWRender {

MStatus MDrawRegistry::registerShadingNodeOverrideCreator(const MString& drawClassification,
                                                          const MString& registrantId,
                                                          ShadingNodeOverrideCreator creator) {
  mimpl::Session& session = mimpl::Session::get();
  // Records which plug-in is current during the call; the name is empty when there is none.
  std::string plugin = session.plugins.current ? session.plugins.current->name : "";
  if (!mimpl::render::OverrideCreators::get().add(
          {drawClassification.asChar(), registrantId.asChar(), plugin, creator}))
    return MStatus::kFailure;
  return MStatus::kSuccess;
}

MStatus MDrawRegistry::deregisterShadingNodeOverrideCreator(const MString& drawClassification,
                                                            const MString& registrantId) {
  if (!mimpl::render::OverrideCreators::get().remove(drawClassification.asChar(), registrantId.asChar()))
    return MStatus::kFailure;
  // Done only after the creator is removed, so a failed call leaves the viewport's draws alone.
  // Skipped while no viewport exists.
  if (mimpl::render::Viewport* viewport = mimpl::render::viewport())
    viewport->draws().dropCreatedBy(drawClassification.asChar(), registrantId.asChar());
  return MStatus::kSuccess;
}

}  // namespace MHWRender
OPENMAYA_NAMESPACE_CLOSE
