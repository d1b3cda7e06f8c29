// Graph inputs and outputs as dynamic Maya attributes of the graph node: naming, creation, keeping saved
// attributes on reload, value transfer in both directions, and the output node network of image outputs.
#pragma once

#include <maya/MDGModifier.h>
#include <maya/MObject.h>
#include <maya/MPlug.h>
#include <maya/MString.h>

#include "morvane/framework/graph.h"
#include "morvane/framework/input.h"
#include "morvane/framework/output.h"

namespace Qor {
namespace Maya {
namespace Nodes {

// Categories that mark the dynamic attributes.
extern const char* const InputCategory;        // "morvane_input"
extern const char* const ImageOutputCategory;  // "morvane_output"
extern const char* const ValueOutputCategory;  // "morvane_output_value"

// Input identifier to attribute name ("$randomseed" -> "input_randomseed", "$outputsize" -> "outputsize", ...).
MString inputAttributeName(const MorvaneAir::string& identifier);
// Attribute name to input identifier ("input_" attributes and the fixed names); empty otherwise.
MorvaneAir::string inputIdentifierOfAttribute(const MString& attributeName);
MString outputAttributeName(const MorvaneAir::OutputDesc& desc);

// Input kind shown to the MEL interface: "boolean", "combobox", "color", "vec4", "vector", "slider",
// "string", "image" or "".
MString inputTypeName(const MorvaneAir::InputInstanceBase& input);

bool isAttributeCompatible(unsigned int type, const MPlug& plug);

// Inputs.
void syncInputAttributes(MDGModifier& modifier, const MObject& node, MorvaneAir::GraphInstance* instance,
                         bool rebuild);
// The attribute object for an input (null for kinds without one); not added to any node.
MObject makeInputAttribute(const MorvaneAir::InputInstanceBase& input);
void createInputAttribute(const MObject& node, MDGModifier& modifier, const MorvaneAir::InputInstanceBase& input);
bool transferInputValue(const MPlug& plug, MorvaneAir::InputInstanceBase& input, bool toAttribute);
bool transferImageInput(const MPlug& plug, MorvaneAir::InputInstanceImage& input, bool toAttribute);

// Outputs.
void syncOutputAttributes(MDGModifier& modifier, const MObject& node, MorvaneAir::GraphInstance* instance);
// The value attribute for a numerical output (null for images, strings and unknown types).
MObject makeValueOutputAttribute(const MorvaneAir::OutputInstance& output);
bool createValueOutputAttribute(const MObject& node, MDGModifier& modifier, const MorvaneAir::OutputInstance& output);
bool writeValueOutput(const MPlug& plug, MorvaneAir::OutputInstance& output);
MObject makeImageOutputAttribute(const MorvaneAir::OutputInstance& output);
bool createOutputNode(const MObject& node, MDGModifier& modifier, MorvaneAir::OutputInstance& output);
MObject createFileNode(MDGModifier& modifier, bool raw, bool luminance, bool height);
void attachOutputToNode(const MPlug& plug, MorvaneAir::OutputInstance& output);
void deleteOutputNetwork(const MPlug& plug, MDGModifier& modifier);

// First usage name of the output, "UNKNOWN" when it lists none.
MString outputUsageText(const MorvaneAir::OutputDesc& desc);
// The effective pixel format of an output: the instance's override when set, else the description's.
int effectivePixelFormat(const MorvaneAir::OutputInstance& output);

}  // namespace Nodes
}  // namespace Maya
}  // namespace Qor
