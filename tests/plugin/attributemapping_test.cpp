// The mapping of every input kind to a Maya attribute, attribute compatibility, value transfer, and the
// value attributes of numerical outputs; against an archive holding one input of each kind.
#include "nodes/attributemapping.h"

#include <maya/MFnAttribute.h>
#include <maya/MFnDependencyNode.h>
#include <maya/MFnNumericAttribute.h>
#include <maya/MFnNumericData.h>
#include <maya/MFnTypedAttribute.h>
#include <maya/MGlobal.h>
#include <maya/MPlug.h>
#include <maya/MSelectionList.h>

#include "morvane/framework/package.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using namespace MorvaneAir;
using namespace Qor::Maya::Nodes;

// Chooses the checks in EveryInputKindGetsItsAttribute. None stops after the names, Text expects a
// string attribute, and Scalar expects a plug without children. The rest are compounds: Color has
// three children, Double4 four, and Compound as many as the row has defaults.
enum class Kind { Scalar, Compound, Color, Double4, Text, None };

// One row of expectations for one input of the archive. An empty vector means that the property is
// not checked, not that it must be absent.
struct Expected {
  const char* identifier;
  const char* attribute;
  Kind kind;
  MFnNumericData::Type unit;  // of the scalar or of each child
  std::vector<double> defaults;
  // Both range checks hang on softMin being filled, so a row that gives softMin must give softMax
  // too.
  std::vector<double> softMin, softMax;  // per component; one value for shared ranges
  bool hidden;
  const char* niceName;
  const char* typeName;
};

// The number of rows must equal the number of inputs in the archive's graph, because the test
// compares the two. Their order is free, as inputs are looked up by identifier. c4 lists three
// defaults because its colour attribute has three children, and i4 expects doubles although its
// input holds integers.
const Expected Table[] = {
    {"$randomseed", "input_randomseed", Kind::Scalar, MFnNumericData::kInt, {0}, {0}, {2147483647}, true, "Random Seed",
     "slider"},
    {"$outputsize", "outputsize", Kind::None, MFnNumericData::kInvalid, {}, {}, {}, true, "", "vector"},
    {"$pixelsize", "input_pixelsize", Kind::Compound, MFnNumericData::kFloat, {1, 1, 1}, {}, {}, true, "Pixel Size",
     "vector"},
    {"f", "input_f", Kind::Scalar, MFnNumericData::kFloat, {0.25}, {-1}, {3}, true, "Float", "slider"},
    {"f2", "input_f2", Kind::Compound, MFnNumericData::kFloat, {0.5, 1.5}, {0, 1}, {2, 3}, false, "Float Two", "vector"},
    {"f3", "input_f3", Kind::Compound, MFnNumericData::kFloat, {0.1, 0.2, 0.3}, {0, 0, 0}, {1, 2, 3}, true,
     "Float Three", "vector"},
    {"c3", "input_c3", Kind::Color, MFnNumericData::kFloat, {0.4, 0.5, 0.6}, {}, {}, true, "Colour Three", "color"},
    {"f4", "input_f4", Kind::Double4, MFnNumericData::kDouble, {1, 2, 3, 4}, {0}, {8}, true, "Float Four", "vec4"},
    {"c4", "input_c4", Kind::Color, MFnNumericData::kFloat, {0.7, 0.8, 0.9}, {}, {}, true, "Colour Four", "color"},
    {"i", "input_i", Kind::Scalar, MFnNumericData::kInt, {3}, {1}, {9}, true, "Integer", "slider"},
    {"t", "input_t", Kind::Scalar, MFnNumericData::kBoolean, {1}, {}, {}, true, "Toggle", "boolean"},
    {"i2", "input_i2", Kind::Compound, MFnNumericData::kInt, {2, 4}, {1, 1}, {8, 16}, true, "Int Two", "vector"},
    {"i3", "input_i3", Kind::Compound, MFnNumericData::kInt, {1, 2, 3}, {0, 0, 0}, {4, 5, 6}, true, "Int Three", "vector"},
    {"i4", "input_i4", Kind::Double4, MFnNumericData::kDouble, {5, 6, 7, 8}, {0}, {10}, true, "Int Four", "vec4"},
    {"s", "input_s", Kind::Text, MFnNumericData::kInvalid, {}, {}, {}, true, "Text", "string"},
    {"img", "input_img", Kind::Color, MFnNumericData::kFloat, {0, 0, 0}, {0}, {1}, false, "Picture", "image"},
};

// The package is loaded once for the whole suite, while the graph instances, the Maya scene and
// the holder node are made anew for each test. Values set on inputs or plugs in one test therefore
// do not reach the next.
class AttributeMapping : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    std::ifstream file(MORVANE_PLUGIN_TEST_ARCHIVE, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(bytes.empty());
    sPackage = new PackageDesc(bytes.data(), bytes.size(), OutputOptions{0x60F, 0});
    ASSERT_EQ(sPackage->getGraphs().size(), 1u);
  }
  static void TearDownTestSuite() {
    delete sPackage;
    sPackage = nullptr;
  }
  void SetUp() override {
    // A fatal assertion in SetUpTestSuite only returns from that function. If the archive could
    // not be read, sPackage is still null, and this stops the test before it is dereferenced.
    ASSERT_NE(sPackage, nullptr);
    createGraphInstances(mGraphs, *sPackage);
    // Starting a new scene removes the previous test's node, so the name "holder" is free again.
    // OutputSizeExponentsAreLimited relies on that literal name in its addAttr commands.
    MGlobal::executeCommand("file -f -new");
    MString name;
    // The command returns the name Maya gave the node, and the selection list turns that name into
    // the MObject the function sets need.
    ASSERT_TRUE(MGlobal::executeCommand("createNode place2dTexture -n holder", name));
    MSelectionList list;
    list.add(name);
    list.getDependNode(0, mNode);
  }
  // The instances go after each test, so none is left when TearDownTestSuite deletes the package
  // they were created from.
  void TearDown() override { mGraphs.clear(); }

  // Searches the first graph's inputs. An unknown identifier records a failure and yields the
  // first input, since a reference must be returned; the test runs on but has already failed.
  InputInstanceBase& input(const char* identifier) {
    for (const auto& in : mGraphs[0]->getInputs())
      if (in->mDesc.mIdentifier == identifier) return *in;
    ADD_FAILURE() << "no input " << identifier;
    return *mGraphs[0]->getInputs()[0];
  }
  // Adds the input's attribute to the holder node and returns its plug.
  MPlug addInput(const char* identifier) {
    const MObject attribute = makeInputAttribute(input(identifier));
    EXPECT_FALSE(attribute.isNull()) << identifier;
    MFnDependencyNode fn(mNode);
    EXPECT_TRUE(fn.addAttribute(attribute)) << identifier;
    // Finding the plug by the mapped name also proves that makeInputAttribute and
    // inputAttributeName agree; a mismatch would give a null plug.
    return fn.findPlug(inputAttributeName(input(identifier).mDesc.mIdentifier), true);
  }

  static PackageDesc* sPackage;
  GraphInstances mGraphs;
  MObject mNode;
};
PackageDesc* AttributeMapping::sPackage = nullptr;

// Checks one numeric attribute, either a scalar or one child of a compound, against component i of
// the row. Components beyond the listed defaults only have their unit and range checked.
void expectComponent(const MObject& attribute, MFnNumericData::Type unit, const Expected& e, unsigned int i) {
  MFnNumericAttribute fn(attribute);
  EXPECT_EQ(fn.unitType(), unit) << e.identifier << " component " << i;
  double value = 0;
  if (i < e.defaults.size()) {
    fn.getDefault(value);
    // The tolerance is needed because float attributes round: 0.1 stored as a float differs from
    // the double 0.1 by about 1.5e-9.
    EXPECT_NEAR(value, e.defaults[i], 1e-6) << e.identifier << " default " << i;
  }
  if (!e.softMin.empty()) {
    ASSERT_TRUE(fn.getSoftMin(value)) << e.identifier;
    // A single range value serves all components, so component 3 of f4 reads index 0. With one
    // value per component, as in f2, component 1 reads index 1 and expects a soft minimum of 1.
    EXPECT_NEAR(value, e.softMin[e.softMin.size() == 1 ? 0 : i], 1e-6) << e.identifier << " soft min " << i;
    ASSERT_TRUE(fn.getSoftMax(value)) << e.identifier;
    EXPECT_NEAR(value, e.softMax[e.softMax.size() == 1 ? 0 : i], 1e-6) << e.identifier << " soft max " << i;
  }
}

TEST_F(AttributeMapping, EveryInputKindGetsItsAttribute) {
  // Without this check an input added to the archive but missing from the table would go untested,
  // since the loop below walks only the table.
  ASSERT_EQ(mGraphs[0]->getInputs().size(), std::size(Table));
  for (const Expected& e : Table) {
    InputInstanceBase& in = input(e.identifier);
    EXPECT_STREQ(inputAttributeName(in.mDesc.mIdentifier).asChar(), e.attribute);
    EXPECT_STREQ(inputTypeName(in).asChar(), e.typeName) << e.identifier;
    // The reverse mapping has to restore the exact identifier, including the "$" that
    // "input_randomseed" no longer shows.
    EXPECT_EQ(inputIdentifierOfAttribute(e.attribute), in.mDesc.mIdentifier);
    // For $outputsize only the names are checked; no attribute is made for it here.
    if (e.kind == Kind::None) continue;

    const MPlug plug = addInput(e.identifier);
    ASSERT_FALSE(plug.isNull()) << e.identifier;
    MFnAttribute fn(plug.attribute());
    EXPECT_TRUE(fn.hasCategory(InputCategory)) << e.identifier;
    EXPECT_STREQ(fn.niceNameOverride().asChar(), e.niceName);
    EXPECT_TRUE(fn.isStorable()) << e.identifier;
    EXPECT_TRUE(fn.isWritable()) << e.identifier;
    EXPECT_EQ(fn.isHidden(), e.hidden) << e.identifier;
    // Short and long name are the same, so scripts find the attribute under one name whichever
    // form they ask for.
    EXPECT_STREQ(fn.shortName().asChar(), e.attribute);
    // Strings break the pattern of the numeric kinds: they are readable but not keyable, while the
    // others are keyable but not readable. Hence the separate branch, which ends before the
    // numeric checks.
    if (e.kind == Kind::Text) {
      EXPECT_FALSE(fn.isKeyable());
      EXPECT_TRUE(fn.isReadable());
      EXPECT_EQ(MFnTypedAttribute(plug.attribute()).attrType(), MFnData::kString);
      // Nothing has set this plug, so "hello" has to come from the attribute's own default.
      EXPECT_STREQ(plug.asString().asChar(), "hello");
      continue;
    }
    EXPECT_TRUE(fn.isKeyable()) << e.identifier;
    // In Maya an attribute that is not readable cannot be the source of a connection, so these
    // inputs can be driven but cannot drive other nodes.
    EXPECT_FALSE(fn.isReadable()) << e.identifier;
    EXPECT_TRUE(fn.affectsAppearance()) << e.identifier;
    if (e.kind == Kind::Scalar) {
      EXPECT_FALSE(plug.isCompound()) << e.identifier;
      expectComponent(plug.attribute(), e.unit, e, 0);
      continue;
    }
    ASSERT_TRUE(plug.isCompound()) << e.identifier;
    // Color is fixed at three children even for the four-component input c4; only Compound takes
    // its count from the defaults.
    const unsigned int expectedChildren = e.kind == Kind::Color ? 3 : e.kind == Kind::Double4 ? 4 : e.defaults.size();
    ASSERT_EQ(plug.numChildren(), expectedChildren) << e.identifier;
    if (e.kind == Kind::Color) {
      EXPECT_TRUE(fn.isUsedAsColor()) << e.identifier;
    }
    for (unsigned int i = 0; i < plug.numChildren(); ++i) {
      const MObject child = plug.child(i).attribute();
      if (e.kind == Kind::Compound) {
        // Indexing the literal picks the suffix, so the children of input_f2 are input_f2x and
        // input_f2y. This works for two or three components, which is what the Compound rows have.
        EXPECT_STREQ(MFnAttribute(child).name().asChar(), (std::string(e.attribute) + "xyz"[i]).c_str());
        // Each child carries the nice name of the whole input, without a component suffix.
        EXPECT_STREQ(MFnAttribute(child).niceNameOverride().asChar(), e.niceName);
      }
      expectComponent(child, e.unit, e, i);
    }
  }
}

// The names follow no single rule: "$" is dropped from $randomseed, $time and $pixelsize but kept
// in $normalformat, and $outputsize has no "input_" prefix at all. Each pair is checked in both
// directions, so a change to one mapping must be matched in the other.
TEST(AttributeNames, SystemInputsHaveFixedNames) {
  const std::pair<const char*, const char*> names[] = {{"$randomseed", "input_randomseed"}, {"$outputsize", "outputsize"},
                                                       {"$time", "input_time"},           {"$pixelsize", "input_pixelsize"},
                                                       {"$normalformat", "input_$normalformat"}, {"roughness", "input_roughness"}};
  for (const auto& [identifier, attribute] : names) {
    EXPECT_STREQ(inputAttributeName(identifier).asChar(), attribute);
    EXPECT_EQ(inputIdentifierOfAttribute(attribute), identifier);
  }
  // Attributes that carry no input map to nothing, whatever their length.
  for (const char* attribute : {"renderSwitch", "cacheFolder", "input_", "uv"})
    EXPECT_TRUE(inputIdentifierOfAttribute(attribute).empty()) << attribute;
}

// An attribute matches when both its number type and its child count fit the input type, with
// exceptions that the cases below pin down.
TEST_F(AttributeMapping, CompatibilityFollowsTypeAndShape) {
  struct Case {
    unsigned int type;
    const char* identifier;  // whose attribute is tested
    bool compatible;
  };
  // A boolean counts as an integer. Images accept three floats, so img, c3 and f3 match but i3
  // does not. c4 matches Float3 because its attribute has three children. The four-component
  // attributes f4 and i4 are refused even for their own types, and so are Unused and the number
  // 42.
  const Case cases[] = {
      {MorvaneIOType_Float, "f", true},        {MorvaneIOType_Integer, "f", false},
      {MorvaneIOType_Integer, "i", true},      {MorvaneIOType_Float, "i", false},
      {MorvaneIOType_Integer, "t", true},      {MorvaneIOType_String, "s", true},
      {MorvaneIOType_String, "f", false},      {MorvaneIOType_Float2, "f2", true},
      {MorvaneIOType_Float3, "f2", false},     {MorvaneIOType_Integer2, "f2", false},
      {MorvaneIOType_Float3, "f3", true},      {MorvaneIOType_Float3, "c3", true},
      {MorvaneIOType_Float3, "c4", true},      {MorvaneIOType_Image, "img", true},
      {MorvaneIOType_Image, "c3", true},       {MorvaneIOType_Image, "f3", true},
      {MorvaneIOType_Image, "i3", false},      {MorvaneIOType_Integer2, "i2", true},
      {MorvaneIOType_Integer3, "i3", true},    {MorvaneIOType_Float3, "i3", false},
      {MorvaneIOType_Float4, "f4", false},     {MorvaneIOType_Integer4, "i4", false},
      {MorvaneIOType_Unused, "f", false},      {MorvaneIOType_Float, "img", false},
      {42, "f", false},
  };
  // Several cases share an attribute, so each is added once before the loop rather than once per
  // case.
  for (const char* identifier : {"f", "i", "t", "s", "f2", "f3", "c3", "c4", "img", "i2", "i3", "f4", "i4"})
    addInput(identifier);
  MFnDependencyNode fn(mNode);
  for (const Case& c : cases) {
    const MPlug plug = fn.findPlug(MString("input_") + c.identifier, true);
    ASSERT_FALSE(plug.isNull()) << c.identifier;
    EXPECT_EQ(isAttributeCompatible(c.type, plug), c.compatible) << "type " << c.type << " on " << c.identifier;
  }
  // A null plug must give false, not a failure inside Maya's function sets.
  EXPECT_FALSE(isAttributeCompatible(MorvaneIOType_Float, MPlug()));
}

// The last argument of transferInputValue gives the direction: false copies from the plug into the
// input, true from the input to the plug.
TEST_F(AttributeMapping, ValuesTravelBothWays) {
  const MPlug f = addInput("f");
  const MPlug i2 = addInput("i2");
  const MPlug c4 = addInput("c4");
  const MPlug s = addInput("s");
  // The handles are const and setting a value is not, so the call goes through a temporary copy,
  // which refers to the same attribute on the node.
  MPlug(f).setFloat(2.5f);
  MPlug(i2.child(0)).setInt(7);
  MPlug(i2.child(1)).setInt(-3);
  // Only the blue child is changed, which lets the test tell a changed component from those left
  // at their defaults.
  MPlug(c4.child(2)).setFloat(0.125f);
  MPlug(s).setString("changed");
  for (const char* identifier : {"f", "i2", "c4", "s"}) {
    const MPlug plug = MFnDependencyNode(mNode).findPlug(inputAttributeName(input(identifier).mDesc.mIdentifier), true);
    EXPECT_TRUE(transferInputValue(plug, input(identifier), false)) << identifier;
  }
  EXPECT_FLOAT_EQ(static_cast<InputInstanceNumerical<float>&>(input("f")).getValue(), 2.5f);
  const auto& ints = static_cast<InputInstanceNumerical<Math::Vector2<int>>&>(input("i2")).getValue();
  EXPECT_EQ(ints.x, 7);
  EXPECT_EQ(ints.y, -3);
  const auto& colour = static_cast<InputInstanceNumerical<Math::Vector4<float>>&>(input("c4")).getValue();
  // Red was never set, so 0.7 is the default, carried over together with the changed blue.
  EXPECT_FLOAT_EQ(colour.x, 0.7f);
  EXPECT_FLOAT_EQ(colour.z, 0.125f);
  EXPECT_FLOAT_EQ(colour.w, 1.0f);  // the colour attribute carries three components
  EXPECT_EQ(static_cast<InputInstanceString&>(input("s")).getValue(), "changed");

  // reset puts the input back to its default of 0.25, and the transfer to the plug then has to
  // overwrite the 2.5 set above.
  input("f").reset();
  EXPECT_TRUE(transferInputValue(f, input("f"), true));
  EXPECT_FLOAT_EQ(f.asFloat(), 0.25f);
}

// The limit works on each component during the transfer: 20 comes back as 13, while 11 passes
// unchanged.
TEST_F(AttributeMapping, OutputSizeExponentsAreLimited) {
  MFnDependencyNode fn(mNode);
  // Maya completes a compound only once all its declared children exist, so the parent comes
  // first, both children follow, and the plug is looked up last.
  MGlobal::executeCommand("addAttr -ln outputsize -at long2 holder");
  MGlobal::executeCommand("addAttr -ln outputsizex -at long -p outputsize holder");
  MGlobal::executeCommand("addAttr -ln outputsizey -at long -p outputsize holder");
  MPlug plug = fn.findPlug("outputsize", true);
  ASSERT_FALSE(plug.isNull());
  MPlug(plug.child(0)).setInt(20);
  MPlug(plug.child(1)).setInt(11);
  ASSERT_TRUE(transferInputValue(plug, input("$outputsize"), false));
  const auto& size = static_cast<InputInstanceNumerical<Math::Vector2<int>>&>(input("$outputsize")).getValue();
  EXPECT_EQ(size.x, 13);
  EXPECT_EQ(size.y, 11);
}

TEST_F(AttributeMapping, NumericalOutputsGetValueAttributes) {
  // Both pointers are borrowed from mGraphs and stay null when the archive has no such output,
  // which the assertions below catch before use.
  const OutputInstance* sum = nullptr;
  const OutputInstance* mask = nullptr;
  for (const auto& output : mGraphs[0]->getOutputs()) {
    if (output->mDesc.mIdentifier == "sum") sum = output.get();
    if (output->mDesc.mIdentifier == "mask") mask = output.get();
  }
  ASSERT_NE(sum, nullptr);
  ASSERT_NE(mask, nullptr);
  // A null object is how makeValueOutputAttribute reports that an output has no value attribute,
  // so callers must test for it before adding the result to a node.
  EXPECT_TRUE(makeValueOutputAttribute(*mask).isNull());
  const MObject attribute = makeValueOutputAttribute(*sum);
  ASSERT_FALSE(attribute.isNull());
  MFnNumericAttribute fn(attribute);
  EXPECT_STREQ(fn.name().asChar(), "output_sum");
  EXPECT_EQ(fn.unitType(), MFnNumericData::kFloat);
  // The flags are the reverse of an input's: the value can be read and connected onwards, but
  // nothing can drive it and it is not saved with the scene.
  EXPECT_FALSE(fn.isWritable());
  EXPECT_FALSE(fn.isStorable());
  EXPECT_TRUE(fn.isReadable());
  EXPECT_TRUE(fn.hasCategory(ValueOutputCategory));
  EXPECT_STREQ(fn.niceNameOverride().asChar(), "Sum");
  EXPECT_STREQ(outputUsageText(mask->mDesc).asChar(), "mask");
  // The usage text of the sum output is the word "UNKNOWN", not an empty string.
  EXPECT_STREQ(outputUsageText(sum->mDesc).asChar(), "UNKNOWN");
}

}  // namespace
