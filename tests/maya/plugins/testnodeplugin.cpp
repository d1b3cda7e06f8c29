// A small plug-in that exercises the host: a node with static and dynamic attributes, computed
// outputs and extra dirty plugs, internal data copied by duplicate, its label reported as a file it
// uses, and commands with syntax, results and undo.
#include <maya/MArgDatabase.h>
#include <maya/MDGModifier.h>
#include <maya/MFnCompoundAttribute.h>
#include <maya/MDataBlock.h>
#include <maya/MExternalContentInfoTable.h>
#include <maya/MExternalContentLocationTable.h>
#include <maya/MSelectionList.h>
#include <maya/MFnDependencyNode.h>
#include <maya/MFnNumericAttribute.h>
#include <maya/MFnPlugin.h>
#include <maya/MFnTypedAttribute.h>
#include <maya/MPlugArray.h>
#include <maya/MPxCommand.h>
#include <maya/MPxNode.h>
#include <maya/MSyntax.h>

namespace {

// Registers a node type that computes a product and an area, and commands that add numbers, build
// such nodes, and read their notes or the compute count. The host pulls the node's outputs through
// compute, which raises this counter for each outValue it works out; extraOut and testComputeCount
// both report it. The counter belongs to the library, not to a node, so every testNode adds to the
// same total. initializePlugin must run first, since the attribute handles that compute and the
// commands rely on are filled in during node registration.
int gComputeCount = 0;

class TestNode : public MPxNode {
 public:
  // Registration, deregistration and testMakeNode's createNode all find the type by this id, so
  // they must keep using the same one.
  static const MTypeId id;
  // Shared by all nodes of the type: initialize fills these handles once, and compute compares the
  // requested plug with them.
  static MObject inValue, factor, outValue, label, extraOut, size, sizeW, sizeH, area;
  static void* creator() { return new TestNode; }
  // One function set creates several attributes, and each setter acts on the one created last. A
  // setKeyable or setWritable moved below the next create would therefore change the wrong
  // attribute.
  static MStatus initialize() {
    MFnNumericAttribute n;
    inValue = n.create("inValue", "iv", MFnNumericData::kFloat, 1.0);
    n.setKeyable(true);
    factor = n.create("factor", "fa", MFnNumericData::kFloat, 2.0);
    outValue = n.create("outValue", "ov", MFnNumericData::kFloat, 0.0);
    n.setWritable(false);
    n.setStorable(false);
    extraOut = n.create("extraOut", "xo", MFnNumericData::kInt, 0);
    n.setWritable(false);
    MFnTypedAttribute t;
    label = t.create("label", "lb", MFnData::kString);
    sizeW = n.create("sizeW", "sw", MFnNumericData::kInt, 1);
    sizeH = n.create("sizeH", "sh", MFnNumericData::kInt, 1);
    MFnCompoundAttribute c;
    size = c.create("size", "sz");
    c.addChild(sizeW);
    c.addChild(sizeH);
    area = n.create("area", "ar", MFnNumericData::kInt, 0);
    n.setWritable(false);
    n.setStorable(false);
    // sizeW and sizeH are absent because adding the compound size brings its children along.
    for (MObject* a : {&inValue, &factor, &outValue, &extraOut, &label, &size, &area}) addAttribute(*a);
    // Both ends must already be added to the node before they can be linked. extraOut has no link
    // here; setDependentsDirty dirties it instead.
    attributeAffects(inValue, outValue);
    attributeAffects(factor, outValue);
    attributeAffects(sizeW, area);
    attributeAffects(sizeH, area);
    return MStatus::kSuccess;
  }
  // Handles one output per call and returns kUnknownParameter for any other plug, which tells Maya
  // that this node does not compute it. With the default inputs outValue is 1.0 * 2.0 = 2 and area
  // is 1 * 1 = 1.
  MStatus compute(const MPlug& plug, MDataBlock& data) override {
    if (plug == outValue) {
      // Counting only in this branch means that reading area or extraOut leaves the total alone,
      // so a test can tell whether outValue was recomputed or served from the cache.
      ++gComputeCount;
      float v = data.inputValue(inValue).asFloat() * data.inputValue(factor).asFloat();
      MDataHandle out = data.outputValue(outValue);
      out.set(v);
      out.setClean();
      return MStatus::kSuccess;
    }
    if (plug == area) {
      // References into child handles of temporaries, as plug-ins commonly write them: they must stay
      // valid for the whole compute.
      const int& w = data.inputValue(size).child(sizeW).asInt();
      const int& h = data.inputValue(size).child(sizeH).asInt();
      MDataHandle out = data.outputValue(area);
      out.set(w * h);
      out.setClean();
      return MStatus::kSuccess;
    }
    if (plug == extraOut) {
      MDataHandle out = data.outputValue(extraOut);
      // Gives the count as it stands now; it does not pull outValue first, so a pending recompute
      // is not included.
      out.set(gComputeCount);
      out.setClean();
      return MStatus::kSuccess;
    }
    return MStatus::kUnknownParameter;
  }
  // Internal data that no attribute holds: duplicate copies it through copyInternalData.
  MString note;
  // The cast relies on the source being a node of this same type. A note "a" becomes "a (copy)",
  // and a copy of that copy "a (copy) (copy)".
  void copyInternalData(MPxNode* source) override { note = static_cast<TestNode*>(source)->note + " (copy)"; }
  // The label names a file the node uses.
  MStatus getFilesToArchive(MStringArray& files, bool, bool, bool) const override {
    // Reads the label through a plug, since no data block is passed in here. An empty label adds
    // no file and still counts as success.
    MString file = MPlug(thisMObject(), label).asString();
    if (file.length()) files.append(file);
    return MStatus::kSuccess;
  }
  // Must name the same attribute as setExternalContent, so that a location reported here can be
  // written back to the label.
  void getExternalContent(MExternalContentInfoTable& table) const override {
    addExternalContentForFileAttr(table, label);
  }
  void setExternalContent(const MExternalContentLocationTable& table) override {
    setExternalContentForFileAttr(label, table);
  }
  // Any change, including to dynamic attributes, also dirties extraOut.
  MStatus setDependentsDirty(const MPlug& plug, MPlugArray& affected) override {
    // The test keeps extraOut from being listed as its own dependent when it is the plug being
    // dirtied.
    if (plug != extraOut) affected.append(MPlug(thisMObject(), extraOut));
    return MStatus::kSuccess;
  }
};
const MTypeId TestNode::id(0x7F001);
MObject TestNode::inValue, TestNode::factor, TestNode::outValue, TestNode::label, TestNode::extraOut, TestNode::size,
    TestNode::sizeW, TestNode::sizeH, TestNode::area;

// testAdd A B [-scale S]: the sum, as a double.
class AddCommand : public MPxCommand {
 public:
  static void* creator() { return new AddCommand; }
  // Used twice: the host gets it at registration, and doIt parses with it. Two kDouble arguments
  // make exactly two numbers required.
  static MSyntax syntax() {
    MSyntax s;
    s.addFlag("-s", "-scale", MSyntax::kDouble);
    s.addArg(MSyntax::kDouble);
    s.addArg(MSyntax::kDouble);
    return s;
  }
  MStatus doIt(const MArgList& args) override {
    MStatus status;
    MArgDatabase db(syntax(), args, &status);
    // Leaves before any argument is read when parsing failed; the parse status becomes the
    // command's result.
    if (!status) return status;
    // Stays 1 when the flag is absent, so testAdd 1 2 gives 3.
    double scale = 1.0;
    if (db.isFlagSet("-s")) db.getFlagArgument("-s", 0, scale);
    setResult((db.commandArgumentDouble(0) + db.commandArgumentDouble(1)) * scale);
    return MStatus::kSuccess;
  }
};

// testMakeNode NAME -tag T (multi-use): creates a testNode named NAME with one dynamic string
// attribute per tag; undoable through its modifier.
class MakeNodeCommand : public MPxCommand {
 public:
  static void* creator() { return new MakeNodeCommand; }
  static MSyntax syntax() {
    MSyntax s;
    s.addFlag("-t", "-tag", MSyntax::kString);
    // Without this a second -t would be refused, and a node could get just one tag.
    s.makeFlagMultiUse("-t");
    s.addArg(MSyntax::kString);
    return s;
  }
  // Returning true makes Maya keep this instance after doIt and call undoIt and redoIt on it.
  bool isUndoable() const override { return true; }
  MStatus doIt(const MArgList& args) override {
    MStatus status;
    MArgDatabase db(syntax(), args, &status);
    if (!status) return status;
    // The modifier queues the creation, the rename and the added attributes; they take effect
    // together at doIt below, so one undo reverts them all.
    MObject node = mModifier.createNode(TestNode::id, &status);
    if (!status) return status;
    mModifier.renameNode(node, db.commandArgumentString(0));
    for (unsigned int i = 0; i < db.numberOfFlagUses("-t"); ++i) {
      MArgList use;
      db.getFlagArgumentList("-t", i, use);
      MFnTypedAttribute t;
      // The tag serves as both long and short name: -t a -t b adds the string attributes a and b.
      MObject a = t.create(use.asString(0), use.asString(0), MFnData::kString);
      t.addToCategory("test_tag");
      mModifier.addAttribute(node, a);
    }
    status = mModifier.doIt();
    // Read back after doIt because Maya may change a name that is taken, for example foo to foo1.
    setResult(MFnDependencyNode(node).name());
    return status;
  }
  MStatus undoIt() override { return mModifier.undoIt(); }
  MStatus redoIt() override { return mModifier.doIt(); }

 private:
  // Holds the queued operations between doIt, undoIt and redoIt, so it must live as long as the
  // command and not be local to doIt.
  MDGModifier mModifier;
};

// testNote NODE [TEXT]: sets or gives a testNode's internal note.
class NoteCommand : public MPxCommand {
 public:
  static void* creator() { return new NoteCommand; }
  MStatus doIt(const MArgList& args) override {
    MSelectionList list;
    MObject node;
    // An unknown name fails at add, and an item that is not a dependency node at getDependNode;
    // either ends the command.
    if (!list.add(args.asString(0)) || !list.getDependNode(0, node)) return MStatus::kFailure;
    // Gives null for Maya's built-in nodes, which have no user node, and for nodes of other
    // plug-in classes, so note is touched only on a TestNode.
    auto* user = dynamic_cast<TestNode*>(MFnDependencyNode(node).userNode());
    if (!user) return MStatus::kFailure;
    // With one argument the note is only read; with two it is replaced first, so testNote n hi
    // returns hi.
    if (args.length() > 1) user->note = args.asString(1);
    setResult(user->note);
    return MStatus::kSuccess;
  }
};

class ComputeCountCommand : public MPxCommand {
 public:
  static void* creator() { return new ComputeCountCommand; }
  static MSyntax syntax() {
    MSyntax s;
    s.addArg(MSyntax::kNoArg);
    return s;
  }
  MStatus doIt(const MArgList&) override {
    // Reports the total without causing a compute, so asking does not change the answer.
    setResult(gComputeCount);
    return MStatus::kSuccess;
  }
};

}  // namespace

// The node type comes first: if it cannot be registered, the load fails before any command is
// added.
PLUGIN_EXPORT MStatus initializePlugin(MObject object) {
  MFnPlugin plugin(object, "Tests", "1.0", "Any");
  MStatus status = plugin.registerNode("testNode", TestNode::id, TestNode::creator, TestNode::initialize);
  if (!status) return status;
  plugin.registerCommand("testAdd", AddCommand::creator, AddCommand::syntax);
  plugin.registerCommand("testMakeNode", MakeNodeCommand::creator, MakeNodeCommand::syntax);
  plugin.registerCommand("testComputeCount", ComputeCountCommand::creator, ComputeCountCommand::syntax);
  plugin.registerCommand("testNote", NoteCommand::creator);
  return MStatus::kSuccess;
}

// Names and id must match those registered above, since an entry left behind would point into an
// unloaded library. The node type goes last and its status decides the result.
PLUGIN_EXPORT MStatus uninitializePlugin(MObject object) {
  MFnPlugin plugin(object);
  plugin.deregisterCommand("testAdd");
  plugin.deregisterCommand("testMakeNode");
  plugin.deregisterCommand("testComputeCount");
  plugin.deregisterCommand("testNote");
  return plugin.deregisterNode(TestNode::id);
}
