// Shade fragments and fragment graphs read from XML files, and sampler states.
#include "render/xmlnesting.h"
#include "viewportfixture.h"

#include <maya/MStateManager.h>

namespace {

using namespace MHWRender;

// File names are appended directly, so the trailing slash has to stay.
const std::string kFragments = MORVANE_SOURCE_DIR "/tests/maya/fixtures/fragments/";

// Registers fragments from the fixture files and removes them after each test.
class Fragments : public ViewportTest {
 protected:
  // Takes out whatever a test left registered, since a name that is still taken would be refused
  // the next time. Removing a name that is not registered only returns false, so the list need not
  // match what the test added.
  void TearDown() override {
    for (const char* name : {"testCheckerGraph", "testCheckerBody", "testCheckerOutput"}) fragments().removeFragment(name);
  }
  // Returns the registered name, or an empty string when the file is refused; the reason then goes
  // to the error log.
  static MString add(const char* file) { return fragments().addShadeFragmentFromFile((kFragments + file).c_str(), false); }
  static MString addGraph(const char* file) { return fragments().addFragmentGraphFromFile((kFragments + file).c_str()); }
};

// Follows the names through registration and removal. The same graph file is refused while its
// fragments are missing and accepted once both are there, so the order of the calls is all that
// makes the difference.
TEST_F(Fragments, AGraphIsRegisteredAfterTheFragmentsItUses) {
  mimpl::Session::get().log.clear();
  EXPECT_EQ(addGraph("testCheckerGraph.xml"), MString()) << "its fragments are not registered yet";
  EXPECT_NE(errors().find("\"testCheckerBody\", which is not registered"), std::string::npos) << errors();
  EXPECT_EQ(add("testCheckerBody.xml"), MString("testCheckerBody"));
  EXPECT_EQ(add("testCheckerOutput.xml"), MString("testCheckerOutput"));
  EXPECT_EQ(addGraph("testCheckerGraph.xml"), MString("testCheckerGraph"));
  EXPECT_TRUE(fragments().hasFragment("testCheckerGraph"));
  EXPECT_TRUE(fragments().hasFragment("testCheckerBody"));

  // The log is cleared so that the message found below comes from the repeated registration and
  // not from the refused graph above.
  mimpl::Session::get().log.clear();
  EXPECT_EQ(add("testCheckerBody.xml"), MString()) << "a name is registered once";
  EXPECT_NE(errors().find("is registered already"), std::string::npos);

  // The fragments can go in any order; the graph stays usable as it was registered.
  EXPECT_TRUE(fragments().removeFragment("testCheckerBody"));
  // The second removal returns false because the first one already took the name out, while the
  // graph built from that fragment remains registered.
  EXPECT_FALSE(fragments().removeFragment("testCheckerBody"));
  EXPECT_TRUE(fragments().hasFragment("testCheckerGraph"));
  EXPECT_FALSE(fragments().removeFragment("neverRegistered"));
}

// Runs each bad file through the call that its case selects. Two cases hand a well-formed file to
// the wrong call, a graph to the fragment reader and a fragment to the graph reader, and are told
// apart by the root element.
TEST_F(Fragments, MissingAndMalformedFilesAreRefusedWithTheReason) {
  ASSERT_EQ(add("testCheckerBody.xml"), MString("testCheckerBody"));
  struct Case {
    const char* file;
    // True reads the file as a fragment graph, false as a single shade fragment.
    bool graph;
    const char* reason;
  } cases[] = {
      {"noSuchFile.xml", false, "the file cannot be read"},
      {"malformedXml.xml", false, "XML error at line"},
      {"fragmentWithoutOutputs.xml", false, "it declares no outputs"},
      {"testCheckerGraph.xml", false, "the root element is not \"fragment\""},
      {"testCheckerOutput.xml", true, "the root element is not \"fragment_graph\""},
      {"graphOfUnknownFragment.xml", true, "\"noSuchFragment\", which is not registered"},
      {"graphWithWrongPropertyType.xml", true, "which is no parameter of that type"},
      {"deepNesting.xml", false, "elements are nested more than 256 deep"},
  };
  for (auto& c : cases) {
    // Without this, an earlier case's message could satisfy the searches below.
    mimpl::Session::get().log.clear();
    MString name = c.graph ? addGraph(c.file) : add(c.file);
    EXPECT_EQ(name, MString()) << c.file;
    // The message has to name the file as well as the reason, since the returned empty string says
    // neither.
    EXPECT_NE(errors().find(c.file), std::string::npos) << errors();
    EXPECT_NE(errors().find(c.reason), std::string::npos) << c.file << ": " << errors();
  }
  // A refused file must not leave a half-registered name behind.
  EXPECT_FALSE(fragments().hasFragment("broken"));
  EXPECT_FALSE(fragments().hasFragment("silentFragment"));
  EXPECT_FALSE(fragments().hasFragment("mistypedGraph"));
  // Null text and text that breaks off inside a tag are refused in the same way, with an empty
  // name.
  EXPECT_EQ(fragments().addShadeFragmentFromBuffer(nullptr, false), MString());
  EXPECT_EQ(fragments().addShadeFragmentFromBuffer("<fragment name='x'", false), MString());
}

TEST_F(Fragments, DeeplyNestedTextIsRefusedBeforeParsing) {
  // Nested far enough to overflow the parser's stack, were it parsed.
  std::string deep;
  // None of these elements is closed, so the text is malformed too. That the error speaks of the
  // depth and not of a missing end tag shows that the nesting check comes first.
  for (int i = 0; i < 100000; ++i) deep += "<a>";
  for (const char* root : {"<fragment name=\"deep\">", "<fragment_graph name=\"deep\">"}) {
    mimpl::Session::get().log.clear();
    std::string text = root + deep;
    // The prefix is 15 characters long, and the two roots part at the tenth, a space in one and an
    // underscore in the other.
    bool graph = text.compare(0, 15, "<fragment_graph") == 0;
    MString name = graph ? fragments().addFragmentGraphFromBuffer(text.c_str())
                         : fragments().addShadeFragmentFromBuffer(text.c_str(), false);
    EXPECT_EQ(name, MString());
    EXPECT_NE(errors().find("XML error: elements are nested more than 256 deep"), std::string::npos) << errors();
  }
}

// The limit is 256 open elements, counting the outer one. An outer element with 255 inside it just
// fits, while 257 inside make 258 and are refused. The same 257 tags pass inside a CDATA section,
// a comment or an attribute value, where they are only text. The check looks at depth alone, so
// the missing end tags of the inner elements do not matter.
TEST(XmlNesting, CountsElementsOnly) {
  std::string nested255, nested257;
  for (int i = 0; i < 255; ++i) nested255 += "<e>";
  for (int i = 0; i < 257; ++i) nested257 += "<e>";
  struct Case {
    std::string text;
    bool within;
  } cases[] = {
      {"<a>" + nested255 + "</a>", true},
      {"<a>" + nested257, false},
      {"<a>" + std::string(300 * 4, ' ') + "</a>", true},
      {"<a><![CDATA[" + nested257 + "]]></a>", true},
      {"<a><!-- " + nested257 + " --></a>", true},
      {"<a title=\"" + nested257 + "\"/>", true},
      {"<?xml version=\"1.0\"?><!DOCTYPE a><a><b/><b/><b/></a>", true},
  };
  for (auto& c : cases) EXPECT_EQ(mimpl::render::xmlNestingWithin(c.text), c.within) << c.text.substr(0, 60);
  std::string siblings;
  // Each end tag takes the depth back to one, so a thousand siblings never go deeper than two.
  for (int i = 0; i < 1000; ++i) siblings += "<b></b>";
  EXPECT_TRUE(mimpl::render::xmlNestingWithin("<a>" + siblings + "</a>")) << "siblings do not nest";
}

class SamplerStates : public ViewportTest {};

// Follows one state through two acquires and two releases. Equal descriptions give the same
// pointer, and each acquire needs a release of its own before the state goes away.
TEST_F(SamplerStates, EqualDescriptionsShareOneCountedState) {
  MSamplerStateDesc desc;
  EXPECT_EQ(desc.filter, MSamplerState::kMinMagMipLinear);
  EXPECT_EQ(desc.addressU, MSamplerState::kTexWrap);
  EXPECT_EQ(desc.maxAnisotropy, 1);
  desc.filter = MSamplerState::kAnisotropic;
  EXPECT_EQ(static_cast<int>(desc.filter), 85);
  desc.maxAnisotropy = 16;
  // The viewport may hold states already, so the count is compared with this starting value and
  // not with zero.
  size_t before = mimpl::render::viewport()->samplers().size();
  const MSamplerState* a = MStateManager::acquireSamplerState(desc);
  const MSamplerState* b = MStateManager::acquireSamplerState(desc);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a, b);
  MSamplerStateDesc got;
  a->desc(got);
  EXPECT_TRUE(got == desc);
  MSamplerStateDesc other;
  const MSamplerState* c = MStateManager::acquireSamplerState(other);
  EXPECT_NE(c, a);
  // Here a and b are the same pointer, so this releases one of its two uses and the next line the
  // other.
  EXPECT_TRUE(MStateManager::releaseSamplerState(a));
  EXPECT_TRUE(MStateManager::releaseSamplerState(b));
  EXPECT_TRUE(MStateManager::releaseSamplerState(c));
  EXPECT_EQ(mimpl::render::viewport()->samplers().size(), before);
  // By now both uses have been given back, so one more release has nothing to match and returns
  // false.
  EXPECT_FALSE(MStateManager::releaseSamplerState(a)) << "released too often";

  MSamplerStateDesc bad;
  bad.maxAnisotropy = 0;
  EXPECT_EQ(MStateManager::acquireSamplerState(bad), nullptr);
  // Restores a valid anisotropy, so that the filter is the only reason left for the second
  // refusal.
  bad.setDefaults();
  bad.filter = static_cast<MSamplerState::TextureFilter>(3);
  EXPECT_EQ(MStateManager::acquireSamplerState(bad), nullptr);
}

TEST_F(SamplerStates, NothingIsAcquiredWithoutAViewport) {
  mimpl::render::stopViewport();
  EXPECT_EQ(MRenderer::theRenderer(), nullptr);
  EXPECT_EQ(MStateManager::acquireSamplerState(MSamplerStateDesc()), nullptr);
  // Starting the viewport again shows that states can be acquired once more, and it leaves a
  // viewport running after the test.
  mimpl::render::startViewport();
  const MSamplerState* state = MStateManager::acquireSamplerState(MSamplerStateDesc());
  EXPECT_NE(state, nullptr);
  MStateManager::releaseSamplerState(state);
}

}  // namespace
