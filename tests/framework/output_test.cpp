/*
 * Exercises reading outputs from package XML, format overrides between outputs, the queue of
 * render tokens on an output, and tokens and results by themselves. Most tests build a small
 * package from XML text, and the fixture also turns it into a live graph whose first dirty flags
 * are already consumed, so a later takeDirty reports only what the test caused. Results enter a
 * token through setResult and leave through grabResult on the output. An image that is dropped
 * instead is counted by the engine it was created with.
 */
#include "details/detailsengine.h"
#include "details/detailsrendertoken.h"
#include "frameworktesthelpers.h"
#include "testengine.h"
#include "morvane/framework/renderresult.h"

#include <gtest/gtest.h>

using namespace MorvaneTest;

namespace {

// Uses at() so that a package with no graph or output throws instead of reading past the end. The
// reference points into the package, which must outlive it.
const OutputDesc& onlyOutput(const PackagePtr& package) { return package->getGraphs().at(0).mOutputs.at(0); }

TEST(OutputDesc, ParsesImageAndValueOutputs) {
  // Sizes are stored as powers of two: width 1000 gives 9, because 512 fits and 1024 does not.
  // With dynamicSize="yes", 256 by 128 becomes 0 and -1, which is 8 and 7 less the 8 of the width.
  // The match is case-sensitive, so "Yes" leaves the size absolute. Value outputs get format -1
  // and size 1 whatever their attributes say, and a boolean gui changes the value kind of type 4
  // but not of type 8.
  struct Case {
    const char* element;
    int type, format, widthLog2, heightLog2, valueKind;
    bool relative;
  } cases[] = {
      {"<output uid=\"1\"/>", 5, 0, 0, 0, 0, false},
      {"<output uid=\"1\" type=\"5\" format=\"9\" width=\"1000\" height=\"1\"/>", 5, 9, 9, 0, 0, false},
      {"<output uid=\"1\" width=\"256\" height=\"128\" dynamicSize=\"yes\"/>", 5, 0, 0, -1, 0, true},
      {"<output uid=\"1\" width=\"512\" dynamicSize=\"Yes\"/>", 5, 0, 9, 0, 0, false},
      {"<output uid=\"1\" type=\"0\" format=\"3\"/>", 0, -1, 1, 1, 2, false},
      {"<output uid=\"1\" type=\"9\"/>", 9, -1, 1, 1, 1, false},
      {"<output uid=\"1\" type=\"4\"><outputgui typegui=\"boolean\"/></output>", 4, -1, 1, 1, 3, false},
      {"<output uid=\"1\" type=\"8\"><outputgui typegui=\"boolean\"/></output>", 8, -1, 1, 1, 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.element);
    PackagePtr package = packageFromXml(descriptionXml(graphXml(c.element)));
    const OutputDesc& out = onlyOutput(package);
    EXPECT_EQ(out.mType, c.type);
    EXPECT_EQ(out.mFormat, c.format);
    EXPECT_EQ(out.mWidthLog2, c.widthLog2);
    EXPECT_EQ(out.mHeightLog2, c.heightLog2);
    EXPECT_EQ(out.mValueKind, c.valueKind);
    EXPECT_EQ(out.mSizeIsRelative, c.relative);
  }
}

TEST(OutputDesc, ChannelsAndGuiTexts) {
  PackagePtr package = packageFromXml(descriptionXml(graphXml(
      "<output uid=\"1\" usertag=\"t\"><outputgui label=\"Base\" group=\"G\" visibleif=\"false\"><channels>"
      "<channel names=\"baseColor\"/><channel names=\"BaseColor\"/><channel/><channel names=\"panorama\"/>"
      "</channels></outputgui></output>"
      "<output uid=\"2\"/>")));
  const OutputDesc& out = onlyOutput(package);
  EXPECT_EQ(out.mLabel, "Base");
  EXPECT_EQ(out.mGroup, "G");
  EXPECT_EQ(out.mVisibleIf, "false");
  EXPECT_EQ(out.mUserTag, "t");
  // A channel without names still takes a slot, so names and uses stay parallel by index. Names
  // are kept as written, but the lookup is case-sensitive: "BaseColor" is stored and yet has no
  // known use.
  EXPECT_EQ(out.mChannelNames, (vector<string>{"baseColor", "BaseColor", "", "panorama"}));
  EXPECT_EQ(out.mChannelUses,
            (vector<ChannelUse>{ChannelUse_baseColor, ChannelUse_UNKNOWN, ChannelUse_UNKNOWN, ChannelUse_panorama}));
  EXPECT_EQ(out.defaultChannelUse(), ChannelUse_baseColor);
  const OutputDesc& bare = package->getGraphs()[0].mOutputs[1];
  EXPECT_EQ(bare.defaultChannelUse(), ChannelUse_UNKNOWN);
  EXPECT_EQ(bare.defaultChannelName(), "UNKNOWN");
  // Pins text positions in the table, so an entry inserted in the middle is noticed here.
  EXPECT_STREQ(ChannelUseTexts[27], "IOR");
  EXPECT_STREQ(ChannelUseTexts[36], "UNKNOWN");
}

class OutputInstanceTest : public ::testing::Test {
protected:
  // The input alters output uid 1 only, so output uid 2 can become dirty from it only through a
  // format override. New outputs start dirty, and takeDirty clears the flag as it reads it.
  void SetUp() override {
    package = packageFromXml(descriptionXml(graphXml(
        imageOutput(1) + imageOutput(2) + "<output uid=\"3\" type=\"0\"/>",
        "<input identifier=\"a\" uid=\"10\" type=\"0\" alteroutputs=\"1\"/>")));
    createGraphInstances(instances, *package);
    for (const auto& output : graph().getOutputs()) EXPECT_TRUE(output->takeDirty());
  }
  GraphInstance& graph() const { return *instances[0]; }
  // Takes a position, not a uid: output(0) has uid 1, output(1) has uid 2, and output(2) is the
  // value output with uid 3.
  OutputInstance& output(std::size_t i) const { return *graph().getOutputs()[i]; }
  // The cast is unchecked and holds because the only input is declared with type 0, a float.
  InputInstanceNumerical<float>& input() const {
    return static_cast<InputInstanceNumerical<float>&>(*graph().getInputs()[0]);
  }

  // Declared before the instances so that it is destroyed after them; a package asserts that no
  // instance is left when it goes.
  PackagePtr package;
  GraphInstances instances;
};

TEST_F(OutputInstanceTest, OverrideMakesDependentsDirtyAndCanBeUndone) {
  OutputFormat format;
  // Two channels of output uid 2 now read from output uid 1, yet the dependent must be listed only
  // once.
  format.channelSources[0].outputUid = 1;
  format.channelSources[1].outputUid = 1;
  output(1).overrideFormat(format);
  EXPECT_TRUE(output(1).isFormatOverridden());
  EXPECT_TRUE(output(1).takeDirty());
  EXPECT_EQ(output(0).getFormatDependents(), (vector<OutputInstance*>{&output(1)}));

  // The input reaches output(0) directly and output(1) only through the dependency just recorded.
  input().setValue(2.0f);
  EXPECT_TRUE(output(0).takeDirty());
  EXPECT_TRUE(output(1).takeDirty());

  // Keeping one channel from output 1 must keep the dependency.
  format.channelSources[1].outputUid = OutputFormat::Keep;
  output(1).overrideFormat(format);
  EXPECT_EQ(output(0).getFormatDependents().size(), 1u);

  format.channelSources[0].outputUid = OutputFormat::Keep;
  output(1).overrideFormat(format);
  EXPECT_TRUE(output(0).getFormatDependents().empty());
  // Overriding a format marks the output dirty by itself, so that flag is thrown away before
  // checking that the input no longer reaches this output.
  output(1).takeDirty();
  input().setValue(3.0f);
  EXPECT_FALSE(output(1).takeDirty());
}

TEST_F(OutputInstanceTest, TokensHandOverResultsOldestFirst) {
  auto first = makeShared<Details::RenderToken>();
  auto second = makeShared<Details::RenderToken>();
  OutputInstance& out = output(2);
  out.pushToken(first);
  out.pushToken(second);
  // Without a result in either token there is nothing to hand over, and both stay queued because
  // their renders are still expected.
  EXPECT_EQ(out.grabResult(), nullptr);
  EXPECT_EQ(out.getRenderTokens().size(), 2u);

  second->setResult(newObject<RenderResultNumerical<float>>(1.0f));
  second->setResult(newObject<RenderResultNumerical<float>>(2.0f));  // replaces the untaken result
  // The first token has no result yet and does not hold up the second one behind it.
  UniquePtr<RenderResultBase> result = out.grabResult();
  ASSERT_NE(result, nullptr);
  EXPECT_EQ(static_cast<RenderResultNumericalBase&>(*result).valueToText(), "2");
  EXPECT_EQ(out.grabResult(), nullptr);

  first->canceled();
  first->setResult(newObject<RenderResultNumerical<float>>(5.0f));  // stale: every request was canceled
  EXPECT_EQ(out.grabResult(), nullptr);
  EXPECT_TRUE(out.getRenderTokens().empty());
}

TEST_F(OutputInstanceTest, EngineResultsAreReleasedPerEngine) {
  TestEngine testEngineA, testEngineB;
  Details::Engine& engineA = testEngineA.get();
  Details::Engine& engineB = testEngineB.get();
  // Results are released by engine uid, so two live engines must never share one.
  EXPECT_NE(engineA.getInstanceUid(), engineB.getInstanceUid());
  MorvaneAir::TextureAgnostic texture{};
  auto tokenA = makeShared<Details::RenderToken>();
  auto tokenB = makeShared<Details::RenderToken>();
  tokenA->setResult(newObject<RenderResultImage>(texture, nullptr, &engineA));
  tokenB->setResult(newObject<RenderResultImage>(texture, nullptr, &engineB));
  output(0).pushToken(tokenA);
  output(0).pushToken(tokenB);
  // Only the entry holding an image of engine A leaves the queue; its texture is queued on A, and
  // the result of B stays available to the client.
  output(0).releaseEngineResults(engineA.getInstanceUid());
  EXPECT_EQ(output(0).getRenderTokens().size(), 1u);
  EXPECT_EQ(engineA.pendingReleaseCount(), 1u);
  EXPECT_EQ(engineB.pendingReleaseCount(), 0u);

  UniquePtr<RenderResultBase> image = output(0).grabResult();
  ASSERT_NE(image, nullptr);
  image.reset();  // the host drops the result: its texture goes back to its engine
  EXPECT_EQ(engineB.pendingReleaseCount(), 1u);
}

// A new token already counts one request, so addRequest makes two. canRemove is more than a query:
// the first call gives up one of the two list entries, and the second refuses while the remaining
// one still awaits a render. After two cancels nothing is awaited, and the last entry may go.
TEST(RenderToken, SharedTokenIsRemovedOneEntryAtATime) {
  Details::RenderToken token;
  token.addRequest();
  EXPECT_TRUE(token.canRemove());
  EXPECT_FALSE(token.canRemove());
  token.canceled();
  token.canceled();
  EXPECT_TRUE(token.canRemove());
}

TEST(RenderResult, NumericalText) {
  EXPECT_EQ(RenderResultNumerical<Math::Vector3<int>>({1, 2, 3}).valueToText(), "1,2,3");
  EXPECT_EQ(RenderResultNumerical<Math::Vector2<float>>({0.5f, 1.0f}).valueToText(), "0.5,1");
  // Four floats of four bytes each.
  EXPECT_EQ(RenderResultNumerical<Math::Vector4<float>>({0, 0, 0, 0}).rawSize(), 16u);
  EXPECT_EQ(RenderResultNumerical<Math::Vector2<int>>({0, 0}).mType, 8u);
}

// output(2) yields a number and has no pixel format to override. The death test runs the call in a
// child process, so the fixture here is unaffected.
TEST_F(OutputInstanceTest, OverrideOfValueOutputAsserts) {
  EXPECT_DEATH(output(2).overrideFormat(OutputFormat()), "assertion failed: 0");
}

TEST(RenderTokenDeathTest, CancelWithoutRequestAsserts) {
  Details::RenderToken token;
  // Uses up the one request a new token starts with; the next cancel would take the count below
  // zero.
  token.canceled();
  EXPECT_DEATH(token.canceled(), "mRenderCount>0");
}

}  // namespace
