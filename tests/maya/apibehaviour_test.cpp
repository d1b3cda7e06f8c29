// Devkit calls whose meaning plug-in code relies on: status comparisons, writes through data-handle
// references, argument parsing, physical element access, node messages, unit conversions.
#include "dg/node.h"
#include "hostfixture.h"
#include "scratch.h"

#include <maya/MAngle.h>
#include <maya/MArgDatabase.h>
#include <maya/MDGModifier.h>
#include <maya/MDataBlock.h>
#include <maya/MDistance.h>
#include <maya/MFloatVector.h>
#include <maya/MFnAnimCurve.h>
#include <maya/MFnDependencyNode.h>
#include <maya/MGlobal.h>
#include <maya/MNodeMessage.h>
#include <maya/MSelectionList.h>
#include <maya/MString.h>
#include <maya/MStringArray.h>
#include <maya/MSyntax.h>
#include <maya/MTime.h>
#include <maya/MViewport2Renderer.h>

#include <cmath>
#include <fstream>

namespace {

// Looks the node up through a selection list and drops both statuses, so a misspelt name does not
// fail here but in whatever uses the returned object.
MObject nodeNamed(const char* name) {
  MSelectionList list;
  list.add(name);
  MObject node;
  list.getDependNode(0, node);
  return node;
}

// Runs each pair through four comparisons, == and != with the code on the left and on the right,
// because plug-in code writes both orders and each order needs its own operator.
TEST(Status, CodesCompareTheSameOnEitherSide) {
  // A default-constructed MStatus counts as success, which the first two cases rely on.
  const MStatus success, failure(MStatus::kFailure);
  struct Case {
    MStatus status;
    MStatus::MStatusCode code;
    // The expected result of ==; the loop expects != to give its negation.
    bool equal;
  } cases[] = {{success, MStatus::kSuccess, true},
               {success, MStatus::kFailure, false},
               {failure, MStatus::kFailure, true},
               {failure, MStatus::kSuccess, false},
               {MStatus(MStatus::kInvalidParameter), MStatus::kInvalidParameter, true},
               {MStatus(MStatus::kInvalidParameter), MStatus::kFailure, false}};
  for (const Case& c : cases) {
    EXPECT_EQ(c.code == c.status, c.equal) << c.status.errorString() << " vs code " << c.code;
    EXPECT_EQ(c.status == c.code, c.equal) << c.status.errorString();
    EXPECT_EQ(c.code != c.status, !c.equal) << c.status.errorString();
    EXPECT_EQ(c.status != c.code, !c.equal) << c.status.errorString();
  }
  // The same comparison through the MS alias, in the code-first order common in plug-ins.
  EXPECT_TRUE(MS::kSuccess == success);
  EXPECT_TRUE(MS::kSuccess != failure);
}

// Builds data blocks on two live nodes outside any compute, so a test can write through handles
// and then ask the graph what was stored.
class DataHandles : public HostTest {
 protected:
  void SetUp() override {
    HostTest::SetUp();
    ASSERT_TRUE(run("createNode place2dTexture -n p; createNode file -n f;")) << errors();
  }
  // The block is constructed from the host's own node object, so the MObject's implementation is
  // cast down to it; the cast gives null for an object that is not a node.
  static std::shared_ptr<mimpl::Node> node(const char* name) {
    return std::dynamic_pointer_cast<mimpl::Node>(nodeNamed(name).impl());
  }
  static MObject attribute(const char* nodeName, const char* attributeName) {
    return MFnDependencyNode(nodeNamed(nodeName)).attribute(attributeName);
  }
  // Reads with getAttr instead of a handle, so the result is what the node holds and not what the
  // block has in hand. The values the tests expect are nonzero, so the initial 0 cannot pass for
  // one of them.
  static double value(const char* plugName) {
    double v = 0;
    MGlobal::executeCommand(MString("getAttr ") + plugName, v);
    return v;
  }
};

TEST_F(DataHandles, ValuesWrittenThroughReferencesAreStoredAndSurviveSetClean) {
  MDataBlock block(node("p"));
  MDataHandle rotate = block.outputValue(attribute("p", "rotateUV"));
  // The reference is taken before the value is written, so the handle has to pick up a change it
  // was not told about.
  double& angle = rotate.asDouble();
  angle = 30;
  // Cleaning must keep the 30 just written; if it restored the earlier value or let the node
  // recompute, the getAttr below would differ.
  rotate.setClean();
  EXPECT_DOUBLE_EQ(value("p.rotateUV"), 30);

  MDataHandle offset = block.outputValue(attribute("p", "offsetU"));
  // Follows one piece of storage: 0.25 written through f, read back by a second asFloat(), then
  // replaced by set(0.5), which f must show without being fetched again.
  float& f = offset.asFloat();
  f = 0.25f;
  EXPECT_FLOAT_EQ(offset.asFloat(), 0.25f) << "asking again keeps what was written";
  offset.set(0.5f);
  EXPECT_FLOAT_EQ(f, 0.5f) << "set() updates the reference handed out before";
  // Here the plug is cleaned through the block by attribute instead of through the handle; the
  // last value, 0.5, is the one that must be stored.
  block.setClean(attribute("p", "offsetU"));
  EXPECT_DOUBLE_EQ(value("p.offsetU"), 0.5);
}

// No setClean is called here, so the writes have to reach the node by the time the block is
// destroyed.
TEST_F(DataHandles, TheBlockStoresWhatComputeLeftUncleaned) {
  {
    // The inner scope ends the block's life before the getAttr checks; without it the values would
    // be read while the block still holds them.
    MDataBlock block(node("f"));
    // The handle is a temporary that is gone after this statement, yet the reference is written on
    // the next line, so the storage has to outlive the handle.
    MFloatVector& colour = block.outputValue(attribute("f", "defaultColor")).asFloatVector();
    colour = MFloatVector(0.1f, 0.2f, 0.3f);
    float2& uv = block.outputValue(attribute("f", "uvCoord")).asFloat2();
    // Only the second component is written; it is the child read below as vCoord.
    uv[1] = 0.75f;
    block.outputValue(attribute("f", "fileTextureName")).asString() = "picture.png";
  }
  // The components are floats, and 0.2f widened to double is not exactly 0.2, hence the tolerance.
  EXPECT_NEAR(value("f.defaultColorG"), 0.2, 1e-6);
  EXPECT_NEAR(value("f.defaultColorB"), 0.3, 1e-6);
  EXPECT_NEAR(value("f.vCoord"), 0.75, 1e-6);
  EXPECT_EQ(printed("print `getAttr f.fileTextureName`;"), "picture.png");
}

// Reads one stored 2 as float, int and bool, then checks that writing to an input handle leaves
// the node alone.
TEST_F(DataHandles, InputHandlesShowTheValueAndStoreNothing) {
  ASSERT_TRUE(run("setAttr p.offsetV 2;"));
  MDataBlock block(node("p"));
  MDataHandle in = block.inputValue(attribute("p", "offsetV"));
  EXPECT_FLOAT_EQ(in.asFloat(), 2.0f);
  EXPECT_EQ(in.asInt(), 2);
  EXPECT_TRUE(in.asBool());
  // The 9 goes into the handle's own value; even after setClean the plug must still read 2.
  in.asFloat() = 9;
  in.setClean();
  EXPECT_DOUBLE_EQ(value("p.offsetV"), 2);
}

// One positional argument and one flag for each typed getter under test. Both parsing tests that
// use it pass the positional argument, while the first passes just one of the flags.
MSyntax argumentSyntax() {
  MSyntax syntax;
  syntax.addArg(MSyntax::kUnsigned);
  syntax.addFlag("-u", "-unsigned", MSyntax::kUnsigned);
  syntax.addFlag("-b", "-bool", MSyntax::kBoolean);
  syntax.addFlag("-d", "-distance", MSyntax::kDistance);
  syntax.addFlag("-a", "-angle", MSyntax::kAngle);
  syntax.addFlag("-t", "-time", MSyntax::kTime);
  syntax.addFlag("-o", "-object", MSyntax::kSelectionItem);
  return syntax;
}

class Arguments : public HostTest {};

// Passes -1 and -7 where the syntax says unsigned: parsing must accept them, and the int getters
// must return them with their sign.
TEST_F(Arguments, UnsignedArgumentsTakeNegativeNumbers) {
  MArgList args;
  // Flags go into the argument list without the dash, although the syntax declares them with it.
  args.addArg(-1).addFlag("u").addArg(-7);
  MStatus status;
  MArgDatabase db(argumentSyntax(), args, &status);
  ASSERT_EQ(MS::kSuccess, status) << errors();
  EXPECT_EQ(db.commandArgumentInt(0), -1);
  EXPECT_EQ(db.flagArgumentInt("-u", 0), -7);
  // The unsigned getter returns the same bits: -7 becomes 4294967289 with a 32-bit int.
  unsigned int wrapped = 0;
  EXPECT_EQ(db.getFlagArgument("-u", 0, wrapped), MS::kSuccess);
  EXPECT_EQ(wrapped, static_cast<unsigned int>(-7));
}

// Parses one value for each typed flag and checks the unit in which a bare number is understood.
TEST_F(Arguments, TypedGettersReadUiUnitsAndObjects) {
  ASSERT_TRUE(run("createNode place2dTexture -n target;"));
  MArgList args;
  // The 3 fills the positional argument. The boolean is given as the text "on", so the parser has
  // to turn it into true.
  args.addArg(3).addFlag("b").addArg(MString("on")).addFlag("d").addArg(2.0).addFlag("a").addArg(180.0);
  args.addFlag("t").addArg(12.0).addFlag("o").addArg(MString("target"));
  MStatus status;
  MArgDatabase db(argumentSyntax(), args, &status);
  ASSERT_EQ(status, MS::kSuccess) << errors();
  EXPECT_TRUE(db.flagArgumentBool("-b", 0));
  MDistance distance;
  ASSERT_EQ(db.getFlagArgument("-d", 0, distance), MS::kSuccess);
  // The bare 2.0 counts as 2 cm, which is 0.02 m.
  EXPECT_DOUBLE_EQ(distance.asMeters(), 0.02) << "distances are given in centimetres";
  EXPECT_NEAR(db.flagArgumentMAngle("-a", 0).asRadians(), M_PI, 1e-12) << "angles are given in degrees";
  MTime time;
  ASSERT_EQ(db.getFlagArgument("-t", 0, time), MS::kSuccess);
  // 12 frames divided by 24 frames per second is 0.5 seconds.
  EXPECT_DOUBLE_EQ(time.as(MTime::kSeconds), 0.5) << "times are given in frames at 24 per second";
  MSelectionList list;
  ASSERT_EQ(db.getFlagArgument("-o", 0, list), MS::kSuccess);
  EXPECT_TRUE(list.hasItem(nodeNamed("target")));
  // The flag was given a single value at index 0, so index 1 is past the end and the status must
  // say so.
  EXPECT_NE(db.getFlagArgument("-o", 1, list), MS::kSuccess) << "a missing argument fails";
}

// In query mode a flag normally stands alone, so the word after it belongs to the object list
// unless the flag was declared to keep its arguments.
TEST_F(Arguments, QueryFlagsTakeNoValuesUnlessDeclaredWithFullArguments) {
  MSyntax syntax;
  syntax.enableQuery();
  syntax.addFlag("-v", "-value", MSyntax::kLong);
  syntax.addFlag("-f", "-folder", MSyntax::kString);
  // Without this, "/tex/" would be left over as a second object and the length check below would
  // fail.
  syntax.makeFlagQueryWithFullArgs("-f", true);
  syntax.setObjectType(MSyntax::kStringObjects);
  MArgList args;
  // Parsed as -q, then -v without a value, the object slider1, and -f with "/tex/".
  args.addFlag("q").addFlag("v").addArg(MString("slider1")).addFlag("f").addArg(MString("/tex/"));
  MStatus status;
  MArgDatabase db(syntax, args, &status);
  ASSERT_EQ(status, MS::kSuccess) << errors();
  EXPECT_TRUE(db.isQuery());
  EXPECT_TRUE(db.isFlagSet("-v"));
  EXPECT_EQ(db.flagArgumentString("-f", 0), MString("/tex/"));
  MStringArray objects;
  db.getObjects(objects);
  ASSERT_EQ(objects.length(), 1u);
  EXPECT_EQ(objects[0], MString("slider1"));

  MArgList edit;
  // Without -q, the kLong flag must take the next word as its value, and slider1 is not an
  // integer, so the parse fails.
  edit.addFlag("v").addArg(MString("slider1"));
  MArgDatabase refused(syntax, edit, &status);
  EXPECT_NE(status, MS::kSuccess) << "outside query mode the flag needs its integer";
}

TEST(Units, DistancesAndAnglesConvertBetweenUnits) {
  EXPECT_DOUBLE_EQ(MDistance(1, MDistance::kInches).asCentimeters(), 2.54);
  EXPECT_DOUBLE_EQ(MDistance(3, MDistance::kFeet).asYards(), 1);
  EXPECT_DOUBLE_EQ(MDistance(1, MDistance::kKilometers).asMeters(), 1000);
  EXPECT_NEAR(MAngle(90, MAngle::kDegrees).asRadians(), M_PI / 2, 1e-12);
  EXPECT_NEAR(MAngle(1, MAngle::kDegrees).asAngSeconds(), 3600, 1e-9);
  MStatus status;
  // The converted number is ignored; an unusable target unit is reported through the optional
  // status argument.
  MDistance(1).as(MDistance::kInvalid, &status);
  EXPECT_EQ(status, MS::kInvalidParameter);
}

// Assigning the combination to a DrawAPI without a cast compiles only if | on these values yields
// the enum again, as plug-ins expect when they declare their supported devices.
TEST(DrawApis, CombineIntoOneSet) {
  MHWRender::DrawAPI all = MHWRender::kOpenGL | MHWRender::kDirectX11 | MHWRender::kOpenGLCoreProfile;
  EXPECT_EQ(all, MHWRender::kAllDevices);
  // The flags occupy separate bits, so masking two of them with the third leaves nothing.
  EXPECT_FALSE((MHWRender::kOpenGL | MHWRender::kDirectX11) & MHWRender::kOpenGLCoreProfile);
}

class Plugs : public HostTest {};

// The array is sparse: logical elements 2 and 7 exist, so physical positions 0 and 1 map to them.
// values[1] is therefore logical element 7 with value 70, not a new element 1.
TEST_F(Plugs, SubscriptIsPhysicalIndexAccess) {
  ASSERT_TRUE(run("createNode place2dTexture -n h; addAttr -ln values -at double -m h;"
                  "setAttr h.values[2] 20; setAttr h.values[7] 70;")) << errors();
  MPlug values = MFnDependencyNode(nodeNamed("h")).findPlug("values", true);
  ASSERT_EQ(values.numElements(), 2u);
  EXPECT_EQ(values[0].logicalIndex(), 2u);
  EXPECT_DOUBLE_EQ(values[1].asDouble(), 70);
  EXPECT_EQ(values.elementByLogicalIndex(7).asDouble(), 70);
}

class NodeMessages : public HostTest {
 protected:
  // Queues the deletion on the modifier it is given and does not call doIt, leaving the host to
  // run it together with the node's own deletion. The pointer refers to a local MObject of the
  // test, which must outlive the registration.
  static void deleteCompanion(MObject&, MDGModifier& modifier, void* companion) {
    modifier.deleteNode(*static_cast<MObject*>(companion));
  }
  // Logs short attribute names, which is why the test looks for "uv" and "oc".
  static void recordDirty(MObject&, MPlug& plug, void* log) {
    static_cast<MStringArray*>(log)->append(plug.partialName());
  }
};

// Each check prints both existence flags at once, so the two nodes must vanish, return and vanish
// again together.
TEST_F(NodeMessages, AboutToDeleteOperationsAreDoneAndUndoneWithTheDeletion) {
  ASSERT_TRUE(run("createNode file -n f; createNode place2dTexture -n companion;"));
  MObject f = nodeNamed("f"), companion = nodeNamed("companion");
  MStatus status;
  MCallbackId id = MNodeMessage::addNodeAboutToDeleteCallback(f, deleteCompanion, &companion, &status);
  ASSERT_EQ(status, MS::kSuccess);
  ASSERT_TRUE(run("delete f;")) << errors();
  EXPECT_EQ(printed("print (`objExists f` + \" \" + `objExists companion`);"), "0 0");
  // A single undo has to bring back both nodes, so the callback's deletion must be part of the
  // same undo step as the delete command.
  ASSERT_TRUE(run("undo;"));
  EXPECT_EQ(printed("print (`objExists f` + \" \" + `objExists companion`);"), "1 1");
  ASSERT_TRUE(run("redo;"));
  EXPECT_EQ(printed("print (`objExists f` + \" \" + `objExists companion`);"), "0 0");
  MMessage::removeCallback(id);
}

// The callback queues the deletion of the node that is already being deleted. That must neither
// call the callback a second time nor break the undo.
TEST_F(NodeMessages, ACallbackDeletingTheNodeItselfIsNotAskedAgain) {
  ASSERT_TRUE(run("createNode file -n f;"));
  MObject f = nodeNamed("f");
  int asked = 0;
  struct Context {
    MObject node;
    int* asked;
  } context{f, &asked};
  // The lambda captures nothing so that it converts to the plain function pointer the API takes;
  // its state comes in through the data pointer.
  auto deleteItself = [](MObject&, MDGModifier& modifier, void* data) {
    auto* c = static_cast<Context*>(data);
    ++*c->asked;
    modifier.deleteNode(c->node);
  };
  MCallbackId id = MNodeMessage::addNodeAboutToDeleteCallback(f, deleteItself, &context);
  ASSERT_TRUE(run("delete f;")) << errors();
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(printed("print `objExists f`;"), "0");
  ASSERT_TRUE(run("undo;"));
  EXPECT_EQ(printed("print `objExists f`;"), "1");
  MMessage::removeCallback(id);
}

TEST_F(NodeMessages, DirtyPlugCallbacksSeeEachPlugTurnDirty) {
  // The final getAttr evaluates outColor first, because a plug must be clean before it can be seen
  // turning dirty.
  ASSERT_TRUE(run("createNode place2dTexture -n src; createNode file -n f; getAttr f.outColor;"));
  MObject f = nodeNamed("f");
  MStringArray log;
  MCallbackId id = MNodeMessage::addNodeDirtyPlugCallback(f, recordDirty, &log);
  ASSERT_TRUE(run("connectAttr src.outUV f.uvCoord;")) << errors();
  // indexOf returns -1 when the name is absent, so 0 or more means it was logged.
  EXPECT_GE(log.indexOf("uv"), 0) << "the connected plug turned dirty";
  EXPECT_GE(log.indexOf("oc"), 0) << "so did the output it affects";
  unsigned int seen = log.length();
  // Nothing has read f since the connection, so its plugs are still dirty and this change brings
  // no new transition.
  ASSERT_TRUE(run("setAttr src.offsetU 0.5;"));
  EXPECT_EQ(log.length(), seen) << "plugs that are dirty already are not reported again";
  MMessage::removeCallback(id);
  // Reading outColor first makes the plugs clean again, so an unchanged log now proves that the
  // callback is gone and not just that the plugs were still dirty.
  ASSERT_TRUE(run("getAttr f.outColor; setAttr src.offsetU 0.25;"));
  EXPECT_EQ(log.length(), seen) << "a removed callback is not called";
}

class AnimCurves : public HostTest {};

// Reads tangent types from a scene file as numbers, then goes the other way and checks the number
// stored for each type that is set.
TEST_F(AnimCurves, SceneFilesUseTheApplicationsNamesAndTangentNumbers) {
  // A curve as the application writes it: linear keys (2), its default tangent type auto (18).
  std::string path = scratchFolder() + "/curve.ma";
  // The stream is a temporary, so the file is flushed and closed at the end of this statement,
  // before the import reads it.
  std::ofstream(path) << "//Maya ASCII 2018 scene\n"
                         "createNode animCurveTU -n \"curve\";\n"
                         "\tsetAttr \".tan\" 18;\n\tsetAttr \".wgt\" no;\n"
                         "\tsetAttr -s 2 \".ktv[0:1]\"  1 0 25 12;\n"
                         "\tsetAttr -s 2 \".kit[0:1]\"  2 2;\n\tsetAttr -s 2 \".kot[0:1]\"  2 9;\n"
                         "\tsetAttr -s 2 \".kl[0:1]\"  no yes;\n";
  ASSERT_TRUE(run("file -import \"" + path + "\";")) << errors();
  MFnAnimCurve curve(nodeNamed("curve"));
  ASSERT_EQ(curve.numKeys(), 2u);
  EXPECT_EQ(curve.inTangentType(0), MFnAnimCurve::kTangentLinear);
  EXPECT_EQ(curve.outTangentType(1), MFnAnimCurve::kTangentSmooth) << "9 is the spline (smooth) tangent";
  // The file gives "no yes" for the two keys, so key 0 is unlocked.
  EXPECT_FALSE(curve.tangentsLocked(0));
  // Frame 13 lies halfway between keys (1, 0) and (25, 12), so a linear segment gives 6. The
  // spline tangent is on the outgoing side of the last key and does not bend this segment.
  EXPECT_DOUBLE_EQ(curve.evaluate(MTime(13.0, MTime::kFilm)), 6.0);

  // Types set through the function set are stored as the file numbers.
  const struct {
    MFnAnimCurve::TangentType type;
    int number;
  } cases[] = {{MFnAnimCurve::kTangentFixed, 1}, {MFnAnimCurve::kTangentFlat, 3},   {MFnAnimCurve::kTangentStep, 5},
               {MFnAnimCurve::kTangentClamped, 10}, {MFnAnimCurve::kTangentPlateau, 16},
               {MFnAnimCurve::kTangentStepNext, 17}, {MFnAnimCurve::kTangentAuto, 18}};
  for (const auto& c : cases) {
    ASSERT_EQ(curve.setInTangentType(0, c.type), MS::kSuccess);
    // Starts at -1, which is none of the expected numbers, so a value that was not read cannot
    // pass.
    int stored = -1;
    MGlobal::executeCommand("getAttr curve.kit[0]", stored);
    EXPECT_EQ(stored, c.number) << c.type;
    EXPECT_EQ(curve.inTangentType(0), c.type);
  }
}

TEST_F(AnimCurves, TheDefaultNodesOfAScene) {
  // The nodes every scene has, as files saved by the application connect to them.
  std::string path = scratchFolder() + "/driven.ma";
  // The leading colons in the connections refer to nodes the file does not create, so the import
  // succeeds only if the scene already has them.
  std::ofstream(path) << "//Maya ASCII 2018 scene\n"
                         "createNode place2dTexture -n \"p\";\n"
                         "createNode animCurveTU -n \"c\";\n"
                         "\tsetAttr -s 2 \".ktv[0:1]\"  1 0 11 10;\n"
                         "\tsetAttr -s 2 \".kit[0:1]\"  2 2;\n\tsetAttr -s 2 \".kot[0:1]\"  2 2;\n"
                         "createNode shadingEngine -n \"lambert2SG\";\n"
                         "connectAttr \":time1.o\" \"c.i\";\n"
                         "connectAttr \"c.o\" \"p.ofu\";\n"
                         "connectAttr \"lambert2SG.pa\" \":renderPartition.st\" -na;\n";
  ASSERT_TRUE(run("file -import \"" + path + "\";")) << errors();
  ASSERT_TRUE(run("currentTime 6;"));
  // Linear keys (1, 0) and (11, 10) give 5 at frame 6, so the value shows that the connection from
  // the existing time node works.
  EXPECT_EQ(printed("print `getAttr p.offsetU`;"), "5") << "time1 drives the curve";
  struct Case {
    const char* node;
    const char* type;
  } defaults[] = {{"time1", "time"},
                  {"lightLinker1", "lightLinker"},
                  {"renderPartition", "partition"},
                  {"initialShadingGroup", "shadingEngine"},
                  {"defaultLightSet", "objectSet"}};
  for (const auto& d : defaults) {
    EXPECT_EQ(printed(std::string("print `nodeType ") + d.node + "`;"), d.type);
    EXPECT_TRUE(MFnDependencyNode(nodeNamed(d.node)).isDefaultNode()) << d.node;
  }
  // Has the same type as initialShadingGroup but came from the file, so being a default node
  // cannot depend on the type alone.
  EXPECT_FALSE(MFnDependencyNode(nodeNamed("lambert2SG")).isDefaultNode());
  // A new scene must drop the imported nodes and still have the default ones.
  ASSERT_TRUE(run("file -f -new;"));
  EXPECT_EQ(printed("print (`objExists initialShadingGroup` + \" \" + `objExists lambert2SG`);"), "1 0");
}

TEST(Numbers, TextConversionsIgnoreTheLocale) {
  // This suite runs again under a decimal-comma locale.
  MString text;
  text.set(0.5);
  EXPECT_STREQ(text.asChar(), "0.5");
  // Appending a double to a string formats it too, so it must also keep the decimal point.
  MString sum = MString("x") + 2.25;
  EXPECT_STREQ(sum.asChar(), "x2.25");
  EXPECT_TRUE(MString("-1.5e3").isDouble());
  EXPECT_DOUBLE_EQ(MString("-1.5e3").asDouble(), -1500);
  // asDouble reads the leading number and ignores the rest, while a comma, as in the last check,
  // keeps isDouble from accepting the text.
  EXPECT_DOUBLE_EQ(MString("2.5abc").asDouble(), 2.5);
  EXPECT_FALSE(MString("0,5").isDouble());
}

}  // namespace
