// The dependency graph as plug-ins see it: evaluation, modifiers, names, selection, messages, time.
#include "hostfixture.h"

#include <maya/MDGMessage.h>
#include <maya/MDGModifier.h>
#include <maya/MFnDependencyNode.h>
#include <maya/MFnNumericAttribute.h>
#include <maya/MGlobal.h>
#include <maya/MItSelectionList.h>
#include <maya/MMessage.h>
#include <maya/MNodeMessage.h>
#include <maya/MSelectionList.h>

namespace {

// Neither status is checked here, so the tests call it for nodes they have just created.
MObject nodeNamed(const char* name) {
  MSelectionList list;
  list.add(name);
  MObject node;
  list.getDependNode(0, node);
  return node;
}

// Reads the counter kept by the test plug-in. The laziness test compares it with an earlier
// reading, so its starting value does not matter.
int computeCount() {
  int count = -1;
  MGlobal::executeCommand("testComputeCount", count);
  return count;
}

// Loads the test plug-in before each test, since testNode and the test commands come from it.
class Graph : public HostTest {
 protected:
  void SetUp() override {
    HostTest::SetUp();
    loadTestPlugin();
  }
};

// Counts computes around each step to show when work happens. The node multiplies inValue by a
// factor of 2, so after the change a gives 6 and b gives 12.
TEST_F(Graph, ComputeIsLazyAndConnectionsPropagateDirt) {
  ASSERT_TRUE(run("createNode testNode -n a; createNode testNode -n b; connectAttr a.outValue b.inValue;"));
  int before = computeCount();
  EXPECT_EQ(printed("print `getAttr b.outValue`;"), "4");  // a: 1*2, b: 2*2
  EXPECT_EQ(computeCount(), before + 2);
  EXPECT_EQ(printed("print `getAttr b.outValue`;"), "4");
  EXPECT_EQ(computeCount(), before + 2) << "a clean plug is not computed again";
  ASSERT_TRUE(run("setAttr a.inValue 3;"));
  EXPECT_EQ(computeCount(), before + 2) << "setting a value computes nothing by itself";
  EXPECT_EQ(printed("print `getAttr b.outValue`;"), "12");
  // The change to a dirtied b through the connection, so the last read computed both nodes once
  // more.
  EXPECT_EQ(computeCount(), before + 4);
}

TEST_F(Graph, ComputeReadsCompoundChildrenThroughHandles) {
  ASSERT_TRUE(run("createNode testNode -n a; setAttr a.sizeW 3; setAttr a.sizeH 4;")) << errors();
  EXPECT_EQ(printed("print `getAttr a.area`;"), "12");
  // Only one child changes; width 3 must keep its value for the area to become 15.
  ASSERT_TRUE(run("setAttr a.sizeH 5;"));
  EXPECT_EQ(printed("print `getAttr a.area`;"), "15") << "a child's change dirties what it affects";
}

// extraOut returns the compute count at the moment it is computed, so a different value on the
// second read proves that it was recomputed.
TEST_F(Graph, SetDependentsDirtyAddsPlugsAndUnknownPlugsKeepTheirValue) {
  ASSERT_TRUE(run("createNode testNode -n a;"));
  int first = 0;
  MGlobal::executeCommand("getAttr a.extraOut", first);
  // Reading outValue may raise the count in between; the change to label is what has to make
  // extraOut stale.
  ASSERT_TRUE(run("getAttr a.outValue; setAttr -type \"string\" a.label \"x\";"));
  int second = 0;
  MGlobal::executeCommand("getAttr a.extraOut", second);
  EXPECT_EQ(second, computeCount()) << "a change to label dirtied extraOut through setDependentsDirty";
  EXPECT_NE(first, second);
  // A dynamic attribute the node does not compute keeps whatever was stored.
  ASSERT_TRUE(run("addAttr -ln extra -at float a; setAttr a.extra 5;"));
  EXPECT_EQ(printed("print `getAttr a.extra`;"), "5");
}

// Fills one modifier in two rounds with a doIt after each, then expects one undoIt to take back
// both rounds and one doIt to replay both.
TEST_F(Graph, ModifierUndoRestoresEverythingInReverseAndDoItRedoes) {
  MDGModifier modifier;
  MObject node = modifier.createNode(MTypeId(0x7F001));
  modifier.renameNode(node, "made");
  MFnNumericAttribute fn;
  MObject dynamic = fn.create("weight", "wt", MFnNumericData::kFloat, 0.5);
  modifier.addAttribute(node, dynamic);
  // The node and its new attribute must exist before findPlug can find "wt", so the first round
  // runs here.
  ASSERT_TRUE(modifier.doIt());
  MFnDependencyNode dep(node);
  modifier.newPlugValueFloat(dep.findPlug("wt", true), 4.0f);
  modifier.newPlugValueFloat(dep.findPlug("inValue", true), 7.0f);
  ASSERT_TRUE(modifier.doIt());
  // 14 is the new inValue 7 times the default factor 2.
  EXPECT_EQ(printed("print `getAttr made.weight`; print \" \"; print `getAttr made.outValue`;"), "4 14");
  ASSERT_TRUE(modifier.undoIt());
  EXPECT_EQ(printed("print `objExists made`;"), "0");
  ASSERT_TRUE(modifier.doIt());
  EXPECT_EQ(printed("print `getAttr made.weight`; print \" \"; print `getAttr made.inValue`;"), "4 7");
}

// Three commands are on the queue: the node's creation, the setAttr and the rename.
TEST_F(Graph, UndoQueueRevertsCommandsAndRedoReplaysThem) {
  ASSERT_TRUE(run("testMakeNode tagged -tag first -t second;"));
  EXPECT_EQ(printed("print `listAttr -ct test_tag tagged`;"), "first\nsecond\n");
  ASSERT_TRUE(run("setAttr tagged.inValue 9; rename tagged renamed;"));
  // Takes back the rename and then the setAttr, so the node is called tagged again and inValue is
  // back at its default of 1.
  ASSERT_TRUE(run("undo; undo;"));
  EXPECT_EQ(printed("print `getAttr tagged.inValue`;"), "1");
  ASSERT_TRUE(run("undo;"));
  EXPECT_EQ(printed("print `objExists tagged`;"), "0");
  ASSERT_TRUE(run("redo; redo; redo;"));
  EXPECT_EQ(printed("print `getAttr renamed.inValue`;"), "9");
  // All three commands have been replayed, so nothing is left to redo and the command fails.
  EXPECT_FALSE(run("redo;"));
}

// The cases build on each other, since each node stays in the scene: "wood1" is taken by the
// fourth case, so the fifth gets "wood2".
TEST_F(Graph, NamesAreMadeUniqueAsMayaDoes) {
  struct Case {
    const char* wanted;
    const char* given;
  } cases[] = {{"", "testNode1"}, {"", "testNode2"}, {"wood", "wood"}, {"wood", "wood1"}, {"wood1", "wood2"},
               {"3d", "_3d"},     {"a b", "a_b"},  {"tile#", "tile1"}};
  for (auto& c : cases) {
    MString name;
    // An empty wanted name leaves out the -n flag, so the name is derived from the node type.
    std::string mel = std::string("createNode testNode") + (*c.wanted ? std::string(" -n \"") + c.wanted + "\"" : "");
    ASSERT_TRUE(MGlobal::executeCommand(MString(mel.c_str()), name)) << mel;
    EXPECT_EQ(std::string(name.asChar()), c.given) << mel;
  }
  MFnDependencyNode fn(nodeNamed("wood"));
  // Renaming follows the same rule: wood2 already exists, so the node becomes wood3.
  EXPECT_EQ(std::string(fn.setName("wood2").asChar()), "wood3");
}

// "p*" expands in creation order (pb, pa, pc), not alphabetically, and adding pa again leaves the
// list unchanged, hence q, pb, pa, pc.
TEST_F(Graph, SelectionFollowsMayaOrderWithWildcards) {
  ASSERT_TRUE(run("createNode testNode -n pb; createNode testNode -n pa; createNode file -n pc; createNode testNode -n q;"));
  MSelectionList list;
  list.add("q");
  list.add("p*");
  list.add("pa");
  MStringArray names;
  list.getSelectionStrings(names);
  ASSERT_EQ(names.length(), 4u);
  EXPECT_EQ(std::string(names[0].asChar()) + names[1].asChar() + names[2].asChar() + names[3].asChar(), "qpbpapc");
  MItSelectionList files(list, MFn::kFileTexture);
  MObject node;
  ASSERT_FALSE(files.isDone());
  files.getDependNode(node);
  EXPECT_EQ(std::string(MFnDependencyNode(node).name().asChar()), "pc");
  // A pattern without a match is an error, not an empty addition.
  EXPECT_EQ(list.add("nothing*"), MStatus::kInvalidParameter);
  ASSERT_TRUE(run("select -r \"p?\"; select -add q; select -d pb;"));
  EXPECT_EQ(printed("print `ls -sl`;"), "pa\npc\nq\n");
  // Undoes just the last select command, and pb returns to its old place at the front instead of
  // the end.
  ASSERT_TRUE(run("undo;"));
  EXPECT_EQ(printed("print `ls -sl`;"), "pb\npa\npc\nq\n");
}

// Shared with the callback, which gets no client data in this test; it is cleared before the
// actions are recorded.
std::vector<int> gMessages;
void recordMessage(MNodeMessage::AttributeMessage message, MPlug& plug, MPlug&, void*) {
  gMessages.push_back(message);
  (void)plug;
}

// Expects one message for each of the four edits, in order, with the direction bit set because dst
// is on the receiving end of the connection.
TEST_F(Graph, AttributeChangedCallbacksCarryMayaBits) {
  ASSERT_TRUE(run("createNode testNode -n src; createNode testNode -n dst;"));
  MObject dst = nodeNamed("dst");
  MCallbackId id = MNodeMessage::addAttributeChangedCallback(dst, recordMessage);
  gMessages.clear();
  ASSERT_TRUE(run("setAttr dst.factor 3; connectAttr src.outValue dst.inValue; addAttr -ln more -at long dst;"));
  ASSERT_TRUE(run("disconnectAttr src.outValue dst.inValue;"));
  MMessage::removeCallback(id);
  // Made after the callback was removed, so it must not add a fifth entry.
  ASSERT_TRUE(run("setAttr dst.factor 4;"));
  std::vector<int> expected = {MNodeMessage::kAttributeSet,
                               MNodeMessage::kConnectionMade | MNodeMessage::kOtherPlugSet | MNodeMessage::kIncomingDirection,
                               MNodeMessage::kAttributeAdded,
                               MNodeMessage::kConnectionBroken | MNodeMessage::kOtherPlugSet | MNodeMessage::kIncomingDirection};
  EXPECT_EQ(gMessages, expected);
}

// Times are stored in the film unit, so they compare directly with the frame numbers given to
// currentTime.
std::vector<double> gTimes;
void recordTime(MTime& time, void*) { gTimes.push_back(time.as(MTime::kFilm)); }

TEST_F(Graph, TimeChangeEvaluatesCurvesThenCallsBack) {
  ASSERT_TRUE(run("createNode testNode -n t; setKeyframe -t 1 -v 0 t.inValue; setKeyframe -t 11 -v 10 t.inValue;"));
  EXPECT_EQ(printed("print `nodeType t_inValue`;"), "animCurveTU");
  MCallbackId id = MDGMessage::addTimeChangeCallback(recordTime);
  gTimes.clear();
  ASSERT_TRUE(run("currentTime 11;"));
  // The key at frame 11 gives 10, and the node doubles it to 20, so the time change reached the
  // computed output as well.
  EXPECT_EQ(printed("print `getAttr t.inValue`; print \" \"; print `getAttr t.outValue`;"), "10 20");
  ASSERT_TRUE(run("currentTime 6;"));
  double mid = 0;
  MGlobal::executeCommand("getAttr t.inValue", mid);
  // Checked as a range, since the keys were set without naming a tangent type and the exact shape
  // between them is not fixed here.
  EXPECT_GT(mid, 0.0);
  EXPECT_LT(mid, 10.0);
  MMessage::removeCallback(id);
  EXPECT_EQ(gTimes, (std::vector<double>{11, 6}));
}

// A curve that drove only the deleted node goes with it; one that drives another node too stays.
// Undo brings the node and its curve back connected, redo deletes both again.
TEST_F(Graph, DeletingANodeDeletesTheCurvesThatDroveOnlyIt) {
  // a_inValue drives only a, while a_factor drives both a.factor and b.factor, so deleting a must
  // remove the first curve and keep the second.
  ASSERT_TRUE(run("createNode testNode -n a; createNode testNode -n b; setKeyframe -t 1 -v 2 a.inValue;"
                  "setKeyframe -t 1 -v 3 a.factor; connectAttr a_factor.output b.factor;"));
  ASSERT_TRUE(run("delete a;")) << errors();
  EXPECT_EQ(printed("print (`objExists a_inValue` + \" \" + `objExists a_factor`);"), "0 1");
  ASSERT_TRUE(run("undo;")) << errors();
  EXPECT_EQ(printed("print `listConnections -s 1 -d 0 a.inValue`; print `getAttr a.inValue`;"), "a_inValue\n2");
  ASSERT_TRUE(run("redo;")) << errors();
  EXPECT_EQ(printed("print (`objExists a` + \" \" + `objExists a_inValue`);"), "0 0");
  // With a gone after the redo, b was the last node a_factor drove, so the curve goes too.
  ASSERT_TRUE(run("delete b;")) << errors();
  EXPECT_EQ(printed("print `objExists a_factor`;"), "0");
}

// The time node's lines in a scene set the current time: time1.outTime and unwarpedTime are writable,
// and an undone setAttr gives the time back.
TEST_F(Graph, SettingTheTimeNodeSetsTheCurrentTime) {
  ASSERT_TRUE(run("createNode testNode -n t; setKeyframe -t 1 -v 0 t.inValue; setKeyframe -t 11 -v 10 t.inValue;"));
  // time1 is selected first because the attribute names that follow start with a dot and apply to
  // the selected node, as in a scene file.
  ASSERT_TRUE(run("select -ne :time1; setAttr \".o\" 11; setAttr \".unw\" 11;")) << errors();
  EXPECT_EQ(printed("print (`currentTime -q` + \" \" + `getAttr t.inValue` + \" \" + `getAttr time1.unwarpedTime`);"), "11 10 11");
  ASSERT_TRUE(run("currentTime 6;"));
  // The opposite direction: currentTime must also replace the values that setAttr wrote to both
  // plugs.
  EXPECT_EQ(printed("print (`getAttr time1.outTime` + \" \" + `getAttr time1.unw`);"), "6 6");
  // Undo gives back the time the plug had, though nothing read it since the time changed.
  ASSERT_TRUE(run("currentTime 4; setAttr time1.outTime 9; undo;")) << errors();
  EXPECT_EQ(printed("print (`currentTime -q` + \" \" + `getAttr time1.outTime`);"), "4 4");
}

}  // namespace
