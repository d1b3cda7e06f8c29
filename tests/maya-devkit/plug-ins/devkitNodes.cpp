// Dependency nodes in the devkit's usual style: outputs written through the references that the
// data handles return, status checks with the code on either side, plain entry points.
#include <maya/MIOStream.h>
#include <math.h>

#include <maya/MDataBlock.h>
#include <maya/MDataHandle.h>
#include <maya/MFloatVector.h>
#include <maya/MFnNumericAttribute.h>
#include <maya/MFnPlugin.h>
#include <maya/MFnStringData.h>
#include <maya/MFnTypedAttribute.h>
#include <maya/MPlug.h>
#include <maya/MPxCommand.h>
#include <maya/MPxNode.h>
#include <maya/MString.h>
#include <maya/MStringArray.h>
#include <maya/MTypeId.h>

// Supplies two node types and a command that reads back connection events. Maya asks scaleNode's
// compute for one plug, and the branch that matches reads its inputs from the data block, writes
// the result and marks it clean. Which changes make a plug dirty is decided separately, by the
// attributeAffects calls in initialize, so a new input read in compute needs a matching call
// there. connectionLog is changed by the connection methods and emptied by scaleNodeConnections;
// compute stays away from it.
static MStringArray connectionLog;

// output = input * gain; tint = colour * gain; label = prefix + "!"; steps = floor(input).
class scaleNode : public MPxNode {
 public:
  scaleNode() {}
  ~scaleNode() override {}
  MStatus compute(const MPlug& plug, MDataBlock& data) override;
  // Set here and not in the constructor, because the Maya side of the node does not exist yet
  // while the constructor runs.
  void postConstructor() override { setMPSafe(true); }
  // Lets Maya compute several scaleNodes at once, so compute must keep to its data block and not
  // touch shared changing data such as connectionLog.
  SchedulingType schedulingType() const override { return kParallel; }
  MStatus connectionMade(const MPlug& plug, const MPlug& otherPlug, bool asSrc) override {
    // asSrc tells which end this node is: output feeding another node logs "made out to" and that
    // plug's name, while a connection into input logs "made in from".
    connectionLog.append("made " + plug.partialName() + (asSrc ? " to " : " from ") + otherPlug.name());
    return MPxNode::connectionMade(plug, otherPlug, asSrc);
  }
  MStatus connectionBroken(const MPlug& plug, const MPlug& otherPlug, bool asSrc) override {
    connectionLog.append("broken " + plug.partialName() + (asSrc ? " to " : " from ") + otherPlug.name());
    return MPxNode::connectionBroken(plug, otherPlug, asSrc);
  }
  static void* creator() { return new scaleNode(); }
  static MStatus initialize();

  static MTypeId id;
  static MObject input, gain, colour, prefix;
  static MObject output, tint, label, steps;
};

// Binary scene files identify a node type by this number, so it must stay unchanged and differ
// from scratchNode's.
MTypeId scaleNode::id(0x7F200);
MObject scaleNode::input, scaleNode::gain, scaleNode::colour, scaleNode::prefix;
MObject scaleNode::output, scaleNode::tint, scaleNode::label, scaleNode::steps;

MStatus scaleNode::compute(const MPlug& plug, MDataBlock& data) {
  MStatus returnStatus;
  // output and steps both depend on input, so one request fills both. With input 2.7 and gain 2,
  // output is 5.4 and steps is 2.
  if (plug == output || plug == steps) {
    MDataHandle inputData = data.inputValue(input, &returnStatus);
    if (MS::kSuccess != returnStatus) {
      cerr << "ERROR getting data" << endl;
      return returnStatus;
    }
    float in = inputData.asFloat();
    float g = data.inputValue(gain).asFloat();
    MDataHandle outputHandle = data.outputValue(output);
    float& result = outputHandle.asFloat();
    result = in * g;
    outputHandle.setClean();
    MDataHandle stepsHandle = data.outputValue(steps);
    // floorf comes before the cast because a cast alone drops the fraction toward zero: -1.5 gives
    // -2 here, not -1.
    stepsHandle.asInt() = static_cast<int>(floorf(in));
    data.setClean(plug);
    return MS::kSuccess;
  }
  // A request may name one channel of tint; it is mapped to the whole colour, and all three
  // channels are written together. The defaults give (0.25, 0.5, 1) * 2 = (0.5, 1, 2), with no
  // clamping.
  MPlug top = plug.isChild() ? plug.parent() : plug;
  if (top == tint) {
    MFloatVector& c = data.inputValue(colour).asFloatVector();
    float g = data.inputValue(gain).asFloat();
    MDataHandle tintHandle = data.outputValue(tint, &returnStatus);
    CHECK_MSTATUS_AND_RETURN_IT(returnStatus);
    MFloatVector& out = tintHandle.asFloatVector();
    out = c * g;
    tintHandle.setClean();
    return MS::kSuccess;
  }
  if (plug == label) {
    MString& text = data.inputValue(prefix).asString();
    MDataHandle labelHandle = data.outputValue(label);
    labelHandle.asString() = text + "!";
    labelHandle.setClean();
    return MS::kSuccess;
  }
  // Tells Maya that this plug is not computed here, as for attributes inherited from MPxNode.
  return MS::kUnknownParameter;
}

MStatus scaleNode::initialize() {
  MFnNumericAttribute nAttr;
  MFnTypedAttribute tAttr;
  MStatus stat;

  // nAttr works on the attribute it created last, so the set calls for one attribute must come
  // before the next create.
  input = nAttr.create("input", "in", MFnNumericData::kFloat, 0.0, &stat);
  if (stat != MS::kSuccess) return stat;
  nAttr.setStorable(true);
  nAttr.setKeyable(true);
  gain = nAttr.create("gain", "g", MFnNumericData::kFloat, 2.0);
  nAttr.setKeyable(true);
  colour = nAttr.createColor("colour", "col");
  nAttr.setDefault(0.25f, 0.5f, 1.0f);
  MFnStringData stringData;
  prefix = tAttr.create("prefix", "pre", MFnData::kString, stringData.create("hello"));

  output = nAttr.create("output", "out", MFnNumericData::kFloat, 0.0);
  nAttr.setWritable(false);
  nAttr.setStorable(false);
  steps = nAttr.create("steps", "st", MFnNumericData::kInt, 0);
  nAttr.setWritable(false);
  nAttr.setStorable(false);
  tint = nAttr.createColor("tint", "ti");
  nAttr.setWritable(false);
  nAttr.setStorable(false);
  label = tAttr.create("label", "lb", MFnData::kString);
  tAttr.setWritable(false);
  tAttr.setStorable(false);

  // The array copies the objects, so it is built after the last create. Attributes must also be
  // added before attributeAffects can relate them.
  MObject all[] = {input, gain, colour, prefix, output, steps, tint, label};
  for (const MObject& attribute : all) {
    stat = addAttribute(attribute);
    if (!stat) {
      stat.perror("addAttribute");
      return stat;
    }
  }
  attributeAffects(input, output);
  attributeAffects(gain, output);
  // steps does not use gain, so gain is not declared to affect it.
  attributeAffects(input, steps);
  attributeAffects(colour, tint);
  attributeAffects(gain, tint);
  attributeAffects(prefix, label);
  return MS::kSuccess;
}

// A helper node that scene files never keep.
class scratchNode : public MPxNode {
 public:
  void postConstructor() override { setDoNotWrite(true); }
  static void* creator() { return new scratchNode(); }
  static MStatus initialize() { return MS::kSuccess; }
  static MTypeId id;
};
MTypeId scratchNode::id(0x7F201);

// scaleNodeConnections: the connections the scale nodes were told about since the last call.
class scaleNodeConnections : public MPxCommand {
 public:
  MStatus doIt(const MArgList&) override {
    setResult(connectionLog);
    connectionLog.clear();
    return MS::kSuccess;
  }
  static void* creator() { return new scaleNodeConnections; }
};

MStatus initializePlugin(MObject obj) {
  MStatus status;
  MFnPlugin plugin(obj, "Devkit Tests", "1.0", "Any");
  status = plugin.registerNode("scaleNode", scaleNode::id, scaleNode::creator, scaleNode::initialize);
  if (MStatus::kSuccess != status) {
    status.perror("registerNode");
    return status;
  }
  status = plugin.registerNode("scratchNode", scratchNode::id, scratchNode::creator, scratchNode::initialize);
  CHECK_MSTATUS_AND_RETURN_IT(status);
  return plugin.registerCommand("scaleNodeConnections", scaleNodeConnections::creator);
}

MStatus uninitializePlugin(MObject obj) {
  MFnPlugin plugin(obj);
  plugin.deregisterCommand("scaleNodeConnections");
  plugin.deregisterNode(scratchNode::id);
  MStatus status = plugin.deregisterNode(scaleNode::id);
  if (MS::kSuccess != status) status.perror("deregisterNode");
  return status;
}
