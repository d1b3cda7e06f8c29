// Graph, input and delta states: what a push records, how deltas merge, and the sparse value slots.
#include "renderertestsupport.h"

#include "details/detailsdeltastate.h"
#include "details/detailsgraphstate.h"
#include "details/detailsrendertoken.h"
#include "details/detailsutils.h"
#include "morvane/framework/inputimage.h"

#include <cstring>

using namespace RendererTest;
using namespace MorvaneAir::Details;

namespace {

// Checks how a push turns the difference between a graph instance and its recorded state into a
// delta, how such deltas merge, and how render tokens and sparse slots behave. The fixture builds
// a graph from the test archive and a GraphState from that graph. Its push() fills a delta from
// the two and applies it to the state, so a later push sees only what changed since the previous
// one. Deltas address inputs by their position in the graph's input list, which indexOf() finds
// from the identifier.
class DeltaStateTest : public ::testing::Test {
protected:
  DeltaStateTest() : package(loadTestArchive()) {
    createGraphInstances(instances, *package);
    // Must follow createGraphInstances(), since graph() dereferences the first instance.
    state = makeShared<GraphState>(graph());
  }
  // Clears the instances while the state still exists; left to reverse member order, the state
  // would be destroyed first.
  ~DeltaStateTest() override { instances.clear(); }

  GraphInstance& graph() { return *instances[0]; }
  std::size_t indexOf(const std::string& identifier) {
    const auto& inputs = graph().getInputs();
    for (std::size_t i = 0; i < inputs.size(); ++i)
      if (inputs[i]->mDesc.mIdentifier == identifier.c_str()) return i;
    // A misspelled identifier ends the test here instead of yielding an index that matches no
    // entry.
    throw std::runtime_error(identifier);
  }
  // A push: the delta from the state to the instance, applied to the state.
  DeltaState push() {
    DeltaState delta;
    // Filling comes before applying: once the state has caught up with the instance, there is no
    // difference left to record.
    delta.fill(*state, graph());
    state->apply(delta);
    return delta;
  }
  static float nextFloat(const DeltaState& delta, std::size_t index) {
    for (const auto& entry : delta.mInputs)
      if (entry.index == index) {
        float value;
        std::memcpy(&value, entry.next.mValue, 4);
        return value;
      }
    // ADD_FAILURE marks the test failed without returning, which a function with a return value
    // needs; the caller goes on with 0.
    ADD_FAILURE() << "no entry for input " << index;
    return 0.0f;
  }
  static bool hasEntry(const DeltaState& delta, std::size_t index) {
    for (const auto& entry : delta.mInputs)
      if (entry.index == index) return true;
    return false;
  }

  PackagePtr package;
  GraphInstances instances;
  GraphStatePtr state;
};

TEST_F(DeltaStateTest, FirstPushSendsOutputSizeAndSecondSendsOnlyChanges) {
  DeltaState first = push();
  ASSERT_EQ(first.mInputs.size(), 1u);  // "$outputsize", from (-1,-1) although it holds its default
  EXPECT_EQ(first.mInputs[0].index, indexOf("$outputsize"));
  int size[2];
  std::memcpy(size, first.mInputs[0].next.mValue, sizeof(size));
  EXPECT_EQ(size[0], 4);
  EXPECT_FALSE(first.mInputs[0].next.isHint());  // system input

  setFloat(graph(), "amount", 0.75f);
  DeltaState second = push();
  ASSERT_EQ(second.mInputs.size(), 1u);
  EXPECT_FLOAT_EQ(nextFloat(second, indexOf("amount")), 0.75f);
  EXPECT_TRUE(second.mInputs[0].next.isHint());
  // With no edit since the second push, the state already equals the instance, so the delta is
  // empty.
  EXPECT_TRUE(push().empty());
}

TEST_F(DeltaStateTest, ImagesCompareByIdentity) {
  push();
  MorvaneAir::MorvaneTexture pixels{};
  pixels.width = pixels.height = 2;
  auto image = InputImage::create(pixels);
  auto& picture = static_cast<InputInstanceImage&>(input(graph(), "picture"));
  picture.setImage(image);
  EXPECT_TRUE(hasEntry(push(), indexOf("picture")));
  picture.setImage(image);  // the same object, pixels untouched
  EXPECT_TRUE(push().empty());
  picture.setImage(InputImage::create(pixels));  // equal pixels, another object
  EXPECT_TRUE(hasEntry(push(), indexOf("picture")));
}

TEST_F(DeltaStateTest, StringsBecomeCodePoints) {
  // Six UTF-8 bytes for three characters: 61 stays 0x61, C3 A9 decodes to 0xE9 and E2 82 AC to
  // 0x20AC. A zero ends the sequence.
  static_cast<InputInstanceString&>(input(graph(), "motif")).setValue("a\xC3\xA9\xE2\x82\xAC");
  DeltaState delta = push();
  // This is the fixture's first push, so the delta also carries "$outputsize"; entries that aren't
  // strings are skipped.
  for (const auto& entry : delta.mInputs) {
    if (!entry.next.isString()) continue;
    const auto* codePoints = static_cast<const UInt*>(delta.valueAddress(entry.next));
    EXPECT_EQ(codePoints[0], 0x61u);
    EXPECT_EQ(codePoints[1], 0xE9u);
    EXPECT_EQ(codePoints[2], 0x20ACu);
    EXPECT_EQ(codePoints[3], 0u);
    return;
  }
  FAIL() << "no string entry";
}

TEST_F(DeltaStateTest, MergeModes) {
  push();
  const std::size_t amount = indexOf("amount");
  setFloat(graph(), "amount", 2.0f);
  DeltaState up = push();  // 0.5 -> 2
  setFloat(graph(), "amount", 0.5f);
  DeltaState down = push();  // 2 -> 0.5

  // 0.5 -> 2 followed by 2 -> 0.5 changes nothing overall, so the merged delta drops the entry
  // rather than keeping one that leads back to 0.5.
  DeltaState givenBack = up;
  givenBack.merge(down, DeltaState::Merge_GiveBack);
  EXPECT_FALSE(hasEntry(givenBack, amount));

  DeltaState accumulated;
  accumulated.merge(up, DeltaState::Merge_Accumulate);
  EXPECT_FLOAT_EQ(nextFloat(accumulated, amount), 0.5f);  // the reverse: back to the earliest value
  setFloat(graph(), "gain", 3.0f);
  DeltaState gain = push();
  // Gain goes in reversed as well: the push recorded 1 -> 3, so the accumulated entry leads back
  // to 1.
  accumulated.merge(gain, DeltaState::Merge_Accumulate);

  DeltaState taken = down;  // changes amount itself; takes the reverse of the rest
  taken.merge(accumulated, DeltaState::Merge_Take);
  EXPECT_FLOAT_EQ(nextFloat(taken, amount), 0.5f);
  EXPECT_FLOAT_EQ(nextFloat(taken, indexOf("gain")), 1.0f);
}

TEST(RenderToken, AResultMadeStaleByACancelCanBeRevived) {
  RenderToken token;
  EXPECT_FALSE(token.reviveStaleResult());  // nothing delivered
  token.setResult(newObject<RenderResultNumerical<int>>(3));
  EXPECT_FALSE(token.reviveStaleResult());  // not stale
  // Canceling after delivery hides the result without discarding it: takeResult() gives null until
  // reviveStaleResult() makes the same result available again.
  token.canceled();
  EXPECT_EQ(token.takeResult(), nullptr);
  EXPECT_TRUE(token.reviveStaleResult());
  RenderResultBase* result = token.takeResult();
  ASSERT_NE(result, nullptr);
  // A taken result belongs to the caller, who has to delete it.
  deleteObject(result);
  EXPECT_FALSE(token.reviveStaleResult());  // taken
}

TEST(SparseVectorPtr, SlotsStayStableAndFreedSlotsAreReused) {
  Utils::SparseVectorPtr<int> values;
  auto a = makeShared<int>(1), b = makeShared<int>(2), c = makeShared<int>(3);
  EXPECT_EQ(values.push(a), 0u);
  EXPECT_EQ(values.push(b), 1u);
  EXPECT_EQ(values.push(c), 2u);
  values.remove(1);
  values.remove(0);
  EXPECT_EQ(*values[2], 3);
  // Slots 1 and 0 are free, so two pushes fill 0 and then 1; the third finds no gap and appends at
  // 3. Slot 2 keeps its index and value throughout.
  EXPECT_EQ(values.push(b), 0u);
  EXPECT_EQ(values.push(a), 1u);
  EXPECT_EQ(values.push(c), 3u);
}

}  // namespace
