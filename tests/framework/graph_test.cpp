/*
 * Checks how a graph description finds inputs and outputs by uid, and how graph instances take
 * ids, sort their outputs by kind and keep in touch with Details::States objects. Each test builds
 * a package from inline description text and, where needed, creates instances from it. Getting a
 * state for an instance plugs the States object into that instance; the link ends by unplugging,
 * by clearing the States or by destroying the instance.
 */
#include "details/detailsstates.h"
#include "frameworktesthelpers.h"

#include <gtest/gtest.h>

using namespace MorvaneTest;

namespace {

std::string floatInput(unsigned uid, const std::string& identifier, const std::string& alters = "") {
  return "<input identifier=\"" + identifier + "\" uid=\"" + std::to_string(uid) + "\" type=\"0\" alteroutputs=\"" +
         alters + "\"/>";
}

TEST(GraphDesc, FindByUidReturnsLowestIndexOrSize) {
  PackagePtr package = packageFromXml(descriptionXml(graphXml(
      imageOutput(30) + imageOutput(10) + imageOutput(20),
      floatInput(7, "a") + floatInput(3, "b") + floatInput(7, "c") + floatInput(0xFFFFFFF0u, "d"))));
  // The input uids are 7, 3, 7 and 0xFFFFFFF0 in document order. Sorted by uid and then by index
  // they become {3,1}, {7,0}, {7,2}, {0xFFFFFFF0,3}, so looking up the duplicate 7 gives index 0.
  // The large uid must compare as unsigned; as a signed number it would sort first.
  const GraphDesc& graph = package->getGraphs().at(0);
  EXPECT_EQ(graph.findInput(7), 0u);
  EXPECT_EQ(graph.findInput(3), 1u);
  EXPECT_EQ(graph.findInput(0xFFFFFFF0u), 3u);
  // 5 lies between the stored uids 3 and 7, so a search that stopped at the next larger uid
  // without comparing it would wrongly report index 0.
  EXPECT_EQ(graph.findInput(5), graph.mInputs.size());
  EXPECT_EQ(graph.findOutput(10), 1u);
  EXPECT_EQ(graph.findOutput(99), graph.mOutputs.size());
  ASSERT_EQ(graph.mSortedInputs.size(), 4u);
  EXPECT_EQ(graph.mSortedInputs[0], (GraphDesc::UidIndex{3, 1}));
  EXPECT_EQ(graph.mSortedInputs[1], (GraphDesc::UidIndex{7, 0}));
  EXPECT_EQ(graph.mSortedInputs[2], (GraphDesc::UidIndex{7, 2}));

  GraphInstances instances;
  createGraphInstances(instances, *package);
  // Instances report an unknown uid as null, whereas descriptions return the list size.
  EXPECT_EQ(instances[0]->findInput(5), nullptr);
  EXPECT_EQ(instances[0]->findInput(7), instances[0]->getInputs()[0].get());
  EXPECT_EQ(instances[0]->findOutput(20), instances[0]->getOutputs()[2].get());
}

TEST(GraphDesc, CopyClonesInputs) {
  PackagePtr package = packageFromXml(descriptionXml(graphXml(imageOutput(1), floatInput(2, "x", "1"))));
  const GraphDesc& original = package->getGraphs()[0];
  GraphDesc copy(original);
  ASSERT_EQ(copy.mInputs.size(), 1u);
  // Different addresses show that the copy has its own input objects, and its uid lookup must work
  // without a further commit.
  EXPECT_NE(copy.mInputs[0].get(), original.mInputs[0].get());
  EXPECT_EQ(copy.mInputs[0]->mIdentifier, "x");
  EXPECT_EQ(copy.findInput(2), 0u);
}

TEST(GraphInstance, UidsComeFromOneProcessCounter) {
  PackagePtr package = packageFromXml(descriptionXml(graphXml(imageOutput(1)) + graphXml(imageOutput(2))));
  GraphInstances instances;
  createGraphInstances(instances, *package);
  // The second call appends to the list, so the loop below also compares ids across the border
  // between the two calls, where a counter kept per call would start again.
  createGraphInstances(instances, *package);
  for (const auto& instance : instances) EXPECT_NE(instance->mInstanceId & 0x80000000u, 0u);
  for (std::size_t i = 1; i < instances.size(); ++i)
    EXPECT_EQ(instances[i]->mInstanceId, instances[i - 1]->mInstanceId + 1);
}

TEST(GraphInstance, SplitsImageAndNumericalOutputs) {
  PackagePtr package = packageFromXml(
      descriptionXml(graphXml(imageOutput(1) + "<output uid=\"2\" type=\"0\"/>" + imageOutput(3))));
  GraphInstances instances;
  createGraphInstances(instances, *package);
  const GraphInstance& graph = *instances[0];
  ASSERT_EQ(graph.mImageOutputs.size(), 2u);
  // The split lists hold pointers to the same objects as getOutputs(), in the same relative order,
  // and not copies.
  EXPECT_EQ(graph.mImageOutputs[0], graph.getOutputs()[0].get());
  EXPECT_EQ(graph.mImageOutputs[1], graph.getOutputs()[2].get());
  ASSERT_EQ(graph.mNumericalOutputs.size(), 1u);
  EXPECT_EQ(graph.mNumericalOutputs[0], graph.getOutputs()[1].get());
}

TEST(GraphInstance, StatesArePluggedUnpluggedAndToldOfDeletion) {
  PackagePtr package = packageFromXml(descriptionXml(graphXml(imageOutput(1))));
  GraphInstances instances;
  createGraphInstances(instances, *package);
  createGraphInstances(instances, *package);
  Details::States first, second, third;
  for (Details::States* states : {&first, &second, &third}) states->getState(*instances[0]);
  // Gives `second` an entry for another living instance, which clear() has to unplug at the end.
  second.getState(*instances[1]);
  instances[0]->unplugState(&second);
  EXPECT_EQ(instances[0]->getStates(), (vector<Details::States*>{&first, &third}));

  // Saved now, because the instance is gone after reset() and its id is still needed for the
  // lookups.
  const UInt uid = instances[0]->mInstanceId;
  instances[0].reset();
  EXPECT_EQ(first.find(uid), nullptr);
  EXPECT_EQ(third.find(uid), nullptr);
  EXPECT_NE(second.find(uid), nullptr);  // unplugged: it was not told
  // This entry outlived its instance, so it is removed by hand before clear() goes through what is
  // left.
  second.mInstancesMap.erase(uid);

  second.clear();
  EXPECT_TRUE(instances[1]->getStates().empty());
}

TEST(GraphInstanceDeathTest, PluggingTwiceOrUnpluggingUnknownStatesAsserts) {
  PackagePtr package = packageFromXml(descriptionXml(graphXml(imageOutput(1))));
  GraphInstances instances;
  createGraphInstances(instances, *package);
  Details::States states;
  EXPECT_DEATH(instances[0]->unplugState(&states), "ite!=mStates.end\\(\\)");
  instances[0]->plugState(&states);
  // EXPECT_DEATH runs its statement in a child process, so in this process `states` stays plugged
  // exactly once.
  EXPECT_DEATH(instances[0]->plugState(&states), "std::find\\(mStates.begin\\(\\),mStates.end\\(\\),states\\)");
  // `states` is destroyed before `instances`, so it must be unplugged first or the instance would
  // keep a dangling pointer.
  instances[0]->unplugState(&states);

  GraphDesc uncommitted;
  // One output is added without a sorted entry for it, so the two sizes differ and the lookup must
  // assert.
  uncommitted.mOutputs.emplace_back();
  EXPECT_DEATH(uncommitted.findOutput(1), "mOutputs.size\\(\\)==mSortedOutputs.size\\(\\)");
}

}  // namespace
