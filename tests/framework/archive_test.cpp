// Packages built through the archive linker from archives that the packer made of the examples.
#include "details/detailslinkdata.h"
#include "frameworktesthelpers.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <vector>

using namespace MorvaneTest;

namespace {

// An example archive (build/examples) or, for "raw", the hand-written fixture archive.
std::vector<char> readArchive(const std::string& name) {
  const std::string dir = name == "raw" ? MORVANE_FRAMEWORK_ARCHIVES : MORVANE_EXAMPLES_DIR;
  // A file that cannot be opened reads as an empty vector, so tests check the bytes or the
  // resulting graphs before going on.
  std::ifstream file(dir + "/" + name + ".mvnar", std::ios::binary);
  return std::vector<char>(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

PackagePtr packageFromBytes(const std::vector<char>& bytes, const OutputOptions& options = allFormats()) {
  return PackagePtr(newObject<PackageDesc>(bytes.data(), bytes.size(), options));
}

// Takes each example from archive bytes to live instances. SCOPED_TRACE adds the archive name to a
// failure message, which the loop would otherwise hide.
TEST(Archive, ExamplesLoadThroughTheLinker) {
  for (const char* name : {"bricks", "fabrics", "rusted_metal", "wood_planks"}) {
    SCOPED_TRACE(name);
    const std::vector<char> bytes = readArchive(name);
    ASSERT_FALSE(bytes.empty());
    PackagePtr package = packageFromBytes(bytes);
    ASSERT_FALSE(package->getGraphs().empty());
    ASSERT_NE(package->getLinkData(), nullptr);
    EXPECT_FALSE(package->getLinkData()->getAssemblyData()->empty());
    EXPECT_NE(package->getDescriptionXml().find("mvndescription"), string::npos);
    for (const GraphDesc& graph : package->getGraphs()) {
      EXPECT_FALSE(graph.mOutputs.empty());
      // The sorted table is what uid lookups depend on, so it needs one entry for each input.
      EXPECT_EQ(graph.mSortedInputs.size(), graph.mInputs.size());
      // findOutput returns mOutputs.size() for an unknown uid, so a smaller result proves that the
      // uid names an output of this same graph.
      for (const auto& input : graph.mInputs)
        for (UInt uid : input->mAffectedOutputUids) EXPECT_LT(graph.findOutput(uid), graph.mOutputs.size());
    }
    GraphInstances instances;
    createGraphInstances(instances, *package);
    // Checked while the instances are still alive: creating them from the package gives one
    // instance for each graph.
    EXPECT_EQ(package->getInstancesCount(), package->getGraphs().size());
  }
}

TEST(Archive, RustedMetalDescription) {
  OutputOptions options;
  options.mAllowedFormats = 0x60F;
  PackagePtr package = packageFromBytes(readArchive("rusted_metal"), options);
  // ASSERT rather than EXPECT, because the next line indexes the first graph and must not run on
  // an empty list.
  ASSERT_EQ(package->getGraphs().size(), 1u);
  const GraphDesc& graph = package->getGraphs()[0];
  EXPECT_EQ(graph.mLabel, "Rusted Metal");
  EXPECT_EQ(graph.mPackageUrl, "pkg://examples/rusted_metal");
  EXPECT_FALSE(graph.mIcon.empty());
  ASSERT_EQ(package->getExtraFiles().size(), 1u);
  EXPECT_EQ(package->getExtraFiles().begin()->first, u16string(u"icons/rusted_metal.png"));
  // "$time" alters no output of this graph, so only "$normalformat" of the global inputs is kept.
  EXPECT_EQ(graph.mInputs.front()->mIdentifier, "$normalformat");
  for (const auto& input : graph.mInputs) EXPECT_NE(input->mIdentifier, "$time");
  EXPECT_EQ(graph.mPresets.size(), 2u);
  for (const Preset& preset : graph.mPresets) {
    EXPECT_EQ(preset.mPackageUrl, graph.mPackageUrl);
    for (const PresetInput& entry : preset.mInputValues) EXPECT_NE(entry.mType, PresetInput::UnknownType);
  }
}

// A hand-written description: upper-case and bare ".png" names are not kept, a graph without outputs is
// dropped, the global "$time" joins only the graph whose output it alters.
TEST(Archive, RawDescriptionKeepsOnlyPngFilesAndDropsEmptyGraphs) {
  PackagePtr package = packageFromBytes(readArchive("raw"));
  ASSERT_NE(package->getLinkData(), nullptr);
  EXPECT_EQ(package->getUid(), 4242u);
  // The icon lookup of "x.PNG", which the archive did not deliver, leaves an empty entry.
  ASSERT_EQ(package->getExtraFiles().size(), 2u);
  // The byte count shows that the file content was delivered, in contrast to the "x.PNG" entry
  // below, which exists but is empty.
  EXPECT_EQ(package->getExtraFiles().at(u16string(u"icons/ok.png")).size(), 27u);
  EXPECT_TRUE(package->getExtraFiles().at(u16string(u"x.PNG")).empty());
  ASSERT_EQ(package->getGraphs().size(), 2u);
  const GraphDesc& one = package->getGraphs()[0];
  const GraphDesc& two = package->getGraphs()[1];
  EXPECT_EQ(one.mPackageUrl, "pkg://raw/one");
  EXPECT_TRUE(one.mIcon.empty());
  EXPECT_EQ(two.mPackageUrl, "pkg://raw/two");
  // Same length as the icons/ok.png entry above, while the icon of the first graph stays empty.
  EXPECT_EQ(two.mIcon.size(), 27u);
  ASSERT_EQ(one.mInputs.size(), 2u);
  EXPECT_EQ(one.mInputs[1]->mAffectedOutputUids, (vector<UInt>{12}));
  ASSERT_EQ(two.mInputs.size(), 2u);
  EXPECT_EQ(two.mInputs[0]->mIdentifier, "$time");
  // The relation is stored on both sides: inputs list the outputs they alter, and here the output
  // lists the uids of the inputs that affect it, "$time" among them.
  EXPECT_EQ(two.mOutputs[0].mAffectingInputUids, (vector<UInt>{5, 6}));
  EXPECT_EQ(two.mOutputs[0].mWidthLog2, 9);
}

// Feeds four bad inputs: no bytes at all, the first half of an archive, an archive with scattered
// changed bytes, and plain description text that is not an archive. Each must still construct a
// package, but one without graphs.
TEST(Archive, DamagedOrForeignBytesGiveAnEmptyPackage) {
  const std::vector<char> good = readArchive("bricks");
  // Guarantees that the loop below, which starts at offset 30, changes at least one byte.
  ASSERT_GT(good.size(), 64u);
  std::vector<std::vector<char>> damaged;
  damaged.emplace_back();
  damaged.emplace_back(good.begin(), good.begin() + good.size() / 2);
  damaged.push_back(good);
  // Changes the bytes at offsets 30, 127, 224 and so on. XOR with a nonzero mask always alters a
  // byte, and the work is done on the copy in the list, so `good` stays intact.
  for (std::size_t i = 30; i < damaged.back().size(); i += 97) damaged.back()[i] ^= 0x5A;
  const std::string foreign = "<mvndescription asmuid=\"1\"/>";
  damaged.emplace_back(foreign.begin(), foreign.end());
  for (const std::vector<char>& bytes : damaged) {
    PackagePtr package = packageFromBytes(bytes);
    EXPECT_TRUE(package->getGraphs().empty());
    // Link data may or may not exist for a damaged archive. When it does not, the description text
    // and the extra files must be empty as well.
    if (package->getLinkData() == nullptr) {
      EXPECT_TRUE(package->getDescriptionXml().empty());
      EXPECT_TRUE(package->getExtraFiles().empty());
    }
  }
}

}  // namespace
