/*
 * Gives shading node overrides their default behaviour: OpenGL drawing, connections allowed, no
 * custom attribute mappings, an empty output name and no fragment rebuild when a value changes.
 * The update hooks do nothing, so a subclass overrides just the calls it needs.
 */
#include <maya/MPxShadingNodeOverride.h>

OPENMAYA_NAMESPACE_OPEN
namespace MHWRender {

MPxShadingNodeOverride::MPxShadingNodeOverride(const MObject&) {}
MPxShadingNodeOverride::~MPxShadingNodeOverride() = default;
DrawAPI MPxShadingNodeOverride::supportedDrawAPIs() const { return kOpenGL; }
bool MPxShadingNodeOverride::allowConnections() const { return true; }
void MPxShadingNodeOverride::getCustomMappings(MAttributeParameterMappingList&) {}
MString MPxShadingNodeOverride::outputForConnection(const MPlug&, const MPlug&) { return MString(); }
bool MPxShadingNodeOverride::valueChangeRequiresFragmentRebuild(const MPlug*) const { return false; }
void MPxShadingNodeOverride::updateDG() {}
void MPxShadingNodeOverride::updateShader(MShaderInstance&, const MAttributeParameterMappingList&) {}

}  // namespace MHWRender
OPENMAYA_NAMESPACE_CLOSE
