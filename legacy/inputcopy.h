// Copies the values and animation of a legacy graph node's "dyn_" inputs onto the new graph node's
// "input_" attributes.
#pragma once

#include <maya/MDGModifier.h>
#include <maya/MObject.h>
#include <maya/MPlug.h>

namespace Qor {
namespace Maya {
namespace Reflection {

void copyLegacyInputs(const MObject& legacyNode, const MObject& graphNode, MDGModifier& modifier);
// Float, int and string values between attributes of the same kind; anything else is left alone.
void copyPlugValue(const MPlug& source, MPlug& target);
// The curves driving a simple plug, or each animated child of a compound, re-created on the target.
void copyPlugAnimation(const MPlug& source, const MPlug& target, MDGModifier& modifier);
// A new curve on the target with the source curve's keys, tangents and key flags.
bool copyAnimCurve(const MPlug& source, const MPlug& target, MDGModifier& modifier);

}  // namespace Reflection
}  // namespace Maya
}  // namespace Qor
