/*
 * Checks how a package description becomes graphs, inputs and outputs, how output options rewrite
 * formats and mipmaps, and how a package counts the instances made from it. Descriptions are
 * assembled as XML text and parsed, and a rejected one still yields a package object, only without
 * graphs. The last tests replace the global callbacks, through which the library allocates its
 * memory; they save the current instance first and put it back at the end.
 */
#include "frameworktesthelpers.h"
#include "morvane/framework/preset.h"
#include "morvane/framework/xmlnesting.h"
#include "outputoptions.h"

#include <gtest/gtest.h>

#include <new>

using namespace MorvaneTest;

namespace {

TEST(PackageDesc, ParsesGraphsInDocumentOrderAndDropsGraphsWithoutOutputs) {
  const std::string xml = descriptionXml(
      graphXml(imageOutput(10), "", "", "pkgurl=\"pkg://a\" label=\"A\" author=\"me\" physicalSize=\"1.5,2\"") +
      graphXml("", "", "", "pkgurl=\"pkg://empty\"") + graphXml(imageOutput(20), "", "", "pkgurl=\"pkg://b\""));
  PackagePtr package = packageFromXml(xml);
  EXPECT_EQ(package->getUid(), 77u);
  ASSERT_EQ(package->getGraphs().size(), 2u);
  const GraphDesc& a = package->getGraphs()[0];
  EXPECT_EQ(a.mPackageUrl, "pkg://a");
  EXPECT_EQ(a.mLabel, "A");
  EXPECT_EQ(a.mAuthor, "me");
  EXPECT_EQ(a.mParent, package.get());
  EXPECT_FLOAT_EQ(a.mPhysicalSize.x, 1.5f);
  EXPECT_FLOAT_EQ(a.mPhysicalSize.y, 2.0f);
  // physicalSize gives only two numbers; the missing third reads as zero.
  EXPECT_FLOAT_EQ(a.mPhysicalSize.z, 0.0f);
  EXPECT_EQ(package->getGraphs()[1].mPackageUrl, "pkg://b");
  // The description is kept as the text that was passed in, not written anew from the parsed
  // graphs.
  EXPECT_EQ(package->getDescriptionXml(), string(xml.c_str()));
  ASSERT_NE(package->getLinkData(), nullptr);
}

// Counterpart of the rejected nesting cases below: unknown elements 200 levels deep inside a graph
// must not cost the package its graph.
TEST(PackageDesc, DeepButReasonableNestingIsRead) {
  const std::string graphs = "<graphs>" + graphXml(imageOutput(1), "", deeplyNested(200)) + "</graphs>";
  EXPECT_EQ(packageFromXml("<mvndescription asmuid=\"1\">" + graphs + "</mvndescription>")->getGraphs().size(), 1u);
}

TEST(PackageDesc, RejectedDescriptionsGiveNoGraphs) {
  const std::string graphs = "<graphs>" + graphXml(imageOutput(1)) + "</graphs>";
  // Most of these texts contain a valid graph or a near miss, so an empty result shows that the
  // whole description was refused and not just a part of it. The last one sits right at the limit,
  // since the root element around it adds a level of its own.
  const std::string texts[] = {
      "",
      "<mvndescription asmuid=\"1\">",                         // parse error
      "<mvndescription>" + graphs + "</mvndescription>",       // no asmuid
      "<mvndescription asmuid=\"1\"/>",                         // no graphs
      "<other asmuid=\"1\">" + graphs + "</other>",             // wrong root
      "not xml at all <<<",
      // nested deeper than the parser may descend: 50000 levels would exhaust its stack
      "<mvndescription asmuid=\"1\">" + graphs + deeplyNested(50000) + "</mvndescription>",
      "<mvndescription asmuid=\"1\">" + graphs + deeplyNested(MaxXmlNesting) + "</mvndescription>",
  };
  for (const std::string& text : texts) {
    SCOPED_TRACE(text);
    PackagePtr package = packageFromXml(text);
    EXPECT_TRUE(package->getGraphs().empty());
  }
}

TEST(PackageDesc, GlobalInputsJoinOnlyTheGraphsTheyAlter) {
  // "$time" alters an output of the second graph only and joins that graph. "$other" names outputs
  // of both graphs, 10 and 20, and appears in neither.
  const std::string global =
      "<global><inputs>"
      "<input identifier=\"$time\" uid=\"5\" type=\"0\" alteroutputs=\"20\"/>"
      "<input identifier=\"$other\" uid=\"6\" type=\"0\" alteroutputs=\"10,20\"/>"
      "</inputs></global>";
  const std::string own = "<input identifier=\"rough\" uid=\"8\" type=\"0\" alteroutputs=\"20\"/>";
  PackagePtr package =
      packageFromXml(descriptionXml(graphXml(imageOutput(10)) + graphXml(imageOutput(20), own), global));
  ASSERT_EQ(package->getGraphs().size(), 2u);
  EXPECT_TRUE(package->getGraphs()[0].mInputs.empty());
  const GraphDesc& second = package->getGraphs()[1];
  ASSERT_EQ(second.mInputs.size(), 2u);
  // Global inputs come before the graph's own, so positions in mInputs shift when a global input
  // joins.
  EXPECT_EQ(second.mInputs[0]->mIdentifier, "$time");
  EXPECT_TRUE(second.mInputs[0]->mIsSystemInput);
  EXPECT_EQ(second.mInputs[1]->mIdentifier, "rough");
  // Derived by turning round the alteroutputs lists of the inputs that joined: uid 5 from the
  // global one, uid 8 from the graph's own.
  EXPECT_EQ(second.mOutputs[0].mAffectingInputUids, (vector<UInt>{5, 8}));
}

// The first of two groups with the same identifier wins. The group with the empty identifier
// supplies the label both for an input without a group and for one that names an unknown group.
TEST(PackageDesc, GuiGroupsBecomeLabels) {
  const std::string inputs =
      "<input identifier=\"a\" uid=\"1\" type=\"0\"><inputgui group=\"g1\"/></input>"
      "<input identifier=\"b\" uid=\"2\" type=\"0\"><inputgui group=\"nowhere\"/></input>"
      "<input identifier=\"c\" uid=\"3\" type=\"0\"/>";
  const std::string groups =
      "<guigroups><guigroup identifier=\"g1\" label=\"First\"/><guigroup identifier=\"g1\" label=\"Second\"/>"
      "<guigroup identifier=\"\" label=\"Ungrouped\"/></guigroups>";
  PackagePtr package = packageFromXml(descriptionXml(graphXml(imageOutput(1), inputs, groups)));
  const GraphDesc& graph = package->getGraphs().at(0);
  EXPECT_EQ(graph.mInputs[0]->mGuiGroup, "First");
  EXPECT_EQ(graph.mInputs[1]->mGuiGroup, "Ungrouped");
  EXPECT_EQ(graph.mInputs[2]->mGuiGroup, "Ungrouped");
}

// The package is built from the description alone, so the icon path has no file to load from; the
// icon stays empty and the graph is still read.
TEST(PackageDesc, IconWithoutExtraFileIsEmpty) {
  PackagePtr package = packageFromXml(descriptionXml(graphXml(imageOutput(1), "", "", "icon=\"icons/x.png\"")));
  EXPECT_TRUE(package->getGraphs().at(0).mIcon.empty());
}

// The count attributes are only hints from the text. Reserving room for two billion entries would
// exhaust memory before the first element is read, so the result must follow the elements present.
TEST(PackageDesc, ForgedCountsDoNotReserveHugeMemory) {
  const std::string xml = "<mvndescription asmuid=\"1\"><graphs count=\"2000000000\"><graph><outputs count=\"2000000000\">" +
                          imageOutput(1) + "</outputs><inputs count=\"2147483647\"/></graph></graphs></mvndescription>";
  PackagePtr package = packageFromXml(xml);
  EXPECT_EQ(package->getGraphs().size(), 1u);
}

// The mask holds one bit per permitted format, and bit positions are not format numbers: 0x20
// alone turns 17 into 9, and 0x100 alone turns 28 into 92. An empty mask means no restriction, so
// 4 stays 4. A format that is already permitted is kept, as 2 and 12 are under 0x60F, and the
// number 200 comes back unchanged although the mask is not empty.
TEST(OutputOptions, FormatFallbackTable) {
  struct Case {
    int format;
    std::uint32_t allowed;
    int expected;
  } cases[] = {
      {1, 0x60F, 0},   {9, 0x60F, 0},    {80, 0x60F, 64}, {2, 0x60F, 2},   {0, 0x60F, 0},
      {12, 0x60F, 12}, {13, 0x60F, 0},   {92, 0x60F, 76}, {76, 0x60F, 76}, {88, 0x60F, 64},
      {4, 0x0, 4},     {24, 0x1, 0},     {28, 0x100, 92}, {64, 0x80, 80},  {5, 0x40, 17},
      {17, 0x20, 9},   {72, 0x200, 72},  {200, 0x1, 200},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format);
    EXPECT_EQ(allowedFormat(c.format, c.allowed), c.expected);
  }
}

TEST(OutputOptions, AppliedToImageOutputsOnly) {
  const std::string outputs = "<output uid=\"1\" type=\"5\" format=\"1\" mipmaps=\"4\"/>"
                              "<output uid=\"2\" type=\"5\" format=\"0\" mipmaps=\"3\"/>"
                              "<output uid=\"3\" type=\"0\"/>";
  OutputOptions options;
  options.mAllowedFormats = 0x60F;
  // Zero keeps the mipmap count of the description, so only the format can change in this first
  // pass.
  options.mMipmap = 0;
  PackagePtr keep = packageFromXml(descriptionXml(graphXml(outputs)), options);
  const auto& out = keep->getGraphs().at(0).mOutputs;
  EXPECT_EQ(out[0].mFormat, 0);
  EXPECT_TRUE(out[0].mOptionsChanged);
  EXPECT_EQ(out[0].mMipmapCount, 4u);
  // Format 0 is already permitted and the mipmaps are kept, so nothing changed; the flag reports a
  // real difference, not that options were given.
  EXPECT_FALSE(out[1].mOptionsChanged);
  EXPECT_EQ(out[2].mFormat, -1);
  EXPECT_FALSE(out[2].mOptionsChanged);

  // Forces a single level: output uid 2 goes from 3 to 1 and now counts as changed, though its
  // format is still the same.
  options.mMipmap = 2;
  PackagePtr one = packageFromXml(descriptionXml(graphXml(outputs)), options);
  EXPECT_EQ(one->getGraphs()[0].mOutputs[1].mMipmapCount, 1u);
  EXPECT_TRUE(one->getGraphs()[0].mOutputs[1].mOptionsChanged);
  // This setting brings the count down to 0 instead.
  options.mMipmap = 7;
  PackagePtr none = packageFromXml(descriptionXml(graphXml(outputs)), options);
  EXPECT_EQ(none->getGraphs()[0].mOutputs[1].mMipmapCount, 0u);
}

// Applying options to the copy must not reach back into the original: 80 becomes 64 in the second
// package only. The link data is the same object in both.
TEST(PackageDesc, CopyWithOtherOptionsIsIndependentAndSharesLinkData) {
  PackagePtr first = packageFromXml(descriptionXml(graphXml("<output uid=\"1\" type=\"5\" format=\"80\"/>")));
  OutputOptions options;
  options.mAllowedFormats = 0x60F;
  PackagePtr second(newObject<PackageDesc>(*first, options));
  EXPECT_EQ(first->getGraphs()[0].mOutputs[0].mFormat, 80);
  EXPECT_EQ(second->getGraphs()[0].mOutputs[0].mFormat, 64);
  EXPECT_EQ(second->getLinkData(), first->getLinkData());
  // The copied graphs must point at their new owner, otherwise they would refer to the first
  // package even after it is gone.
  EXPECT_EQ(second->getGraphs()[0].mParent, second.get());
}

TEST(PackageDesc, CountsItsInstances) {
  PackagePtr package = packageFromXml(descriptionXml(graphXml(imageOutput(1)) + graphXml(imageOutput(2))));
  {
    // The inner scope ends the instances while the package is still alive, so the count can be
    // seen to return to zero. It counts one per graph instance, hence 2 for two graphs.
    GraphInstances instances;
    createGraphInstances(instances, *package);
    ASSERT_EQ(instances.size(), 2u);
    EXPECT_EQ(&instances[1]->mDesc, &package->getGraphs()[1]);
    EXPECT_EQ(package->getInstancesCount(), 2u);
  }
  EXPECT_EQ(package->getInstancesCount(), 0u);
}

// release() takes the package out of its owning pointer so that it can be deleted by hand while
// the instances still exist.
TEST(PackageDeathTest, DestroyingWithLiveInstancesAsserts) {
  EXPECT_DEATH(
      {
        PackageDesc* package = packageFromXml(descriptionXml(graphXml(imageOutput(1)))).release();
        GraphInstances instances;
        createGraphInstances(instances, *package);
        deleteObject(package);
      },
      "mInstancesCount==0");
}

// Null is refused instead of meaning a return to the default callbacks.
TEST(GlobalCallbacksDeathTest, NullInstanceAsserts) {
  EXPECT_DEATH(GlobalCallbacks::setInstance(nullptr), "callbacks != nullptr");
}

TEST(GlobalCallbacks, AllocationsAreAlignedAndRoutedThroughTheInstance) {
  struct Counting : GlobalCallbacks {
    void* memoryAlloc(std::size_t bytes, std::size_t alignment) override {
      ++allocations;
      return GlobalCallbacks::memoryAlloc(bytes, alignment);
    }
    int allocations = 0;
  } counting;
  // The counting object is local, so the previous instance has to be back before it goes out of
  // scope. The block below frees everything it allocated while the counting instance is still
  // installed, so each allocation and its release meet the same callbacks.
  GlobalCallbacks* previous = GlobalCallbacks::currentInstance();
  GlobalCallbacks::setInstance(&counting);
  {
    MorvaneAir::vector<char> bytes(3);
    // Even three chars start on a 16-byte boundary; the element type does not lower the alignment.
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(bytes.data()) % 16, 0u);
    PackagePtr package = packageFromXml(descriptionXml(graphXml(imageOutput(1))));
  }
  GlobalCallbacks::setInstance(previous);
  EXPECT_GT(counting.allocations, 3);
}

// A null from memoryAlloc must surface as std::bad_alloc both in containers and in newObject, so
// that a caller can recover. Nothing is allocated successfully here, hence nothing needs freeing
// through the failing callbacks.
TEST(GlobalCallbacks, MemoryThatCannotBeHadThrowsInsteadOfAsserting) {
  struct Exhausted : GlobalCallbacks {
    void* memoryAlloc(std::size_t, std::size_t) override { return nullptr; }
  } exhausted;
  GlobalCallbacks* previous = GlobalCallbacks::currentInstance();
  GlobalCallbacks::setInstance(&exhausted);
  EXPECT_THROW(MorvaneAir::vector<char>(64), std::bad_alloc);
  EXPECT_THROW(newObject<Preset>(), std::bad_alloc);
  GlobalCallbacks::setInstance(previous);
}

}  // namespace
