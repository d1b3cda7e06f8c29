/*
 * Covers the life of a preset: embedded in a graph, written to and read from text, captured from a
 * live graph and applied back to it. Stored values are text tied to an input by uid, identifier
 * and type, so the tests concentrate on how those three are matched and what is lost or kept in
 * conversion. The fixture supplies one graph with an input of each kind needed, and the image test
 * swaps the global callbacks, because images are stored as paths.
 */
#include "frameworktesthelpers.h"
#include "morvane/framework/inputimage.h"
#include "morvane/framework/preset.h"
#include "morvane/framework/xmlnesting.h"

#include <gtest/gtest.h>

#include <sstream>

using namespace MorvaneTest;

namespace {

// The tests address these inputs by position, which is the uid less one: "rough" is 0 and "count"
// is 4. Reordering them breaks the casts in the fixture.
const char* const GraphInputs =
    "<input identifier=\"rough\" uid=\"1\" type=\"0\" default=\"0.5\" alteroutputs=\"9\"/>"
    "<input identifier=\"tint\" uid=\"2\" type=\"2\" default=\"1,1,1\"/>"
    "<input identifier=\"label\" uid=\"3\" type=\"6\" default=\"abc\"/>"
    "<input identifier=\"mask\" uid=\"4\" type=\"5\"/>"
    "<input identifier=\"count\" uid=\"5\" type=\"4\" default=\"2\"/>";

class PresetTest : public ::testing::Test {
protected:
  // The embedded preset contradicts the graph on purpose: uid 1 carries a wrong name and type, uid
  // 77 belongs to no input, and its package url differs from the graph's.
  void SetUp() override {
    package = packageFromXml(descriptionXml(graphXml(
        imageOutput(9), GraphInputs,
        "<mvnpresets><mvnpreset pkgurl=\"ignored\" label=\"Embedded\" description=\"d\">"
        "<presetinput identifier=\"wrong\" uid=\"1\" type=\"3\" value=\"0.25\"/>"
        "<presetinput identifier=\"x\" uid=\"77\" type=\"0\" value=\"1\"/></mvnpreset></mvnpresets>",
        "pkgurl=\"pkg://mat\"")));
    createGraphInstances(instances, *package);
  }
  GraphInstance& graph() const { return *instances[0]; }
  // The cast is unchecked, so T must fit the declared type of the input at that position: float
  // for 0, a float vector of three for 1, int for 4.
  template <typename T> InputInstanceNumerical<T>& numerical(std::size_t i) const {
    return static_cast<InputInstanceNumerical<T>&>(*graph().getInputs()[i]);
  }
  InputInstanceString& text() const { return static_cast<InputInstanceString&>(*graph().getInputs()[2]); }

  PackagePtr package;
  GraphInstances instances;
};

TEST_F(PresetTest, EmbeddedPresetsTakeIdentifiersAndTypesFromTheGraph) {
  const Presets& presets = package->getGraphs()[0].mPresets;
  ASSERT_EQ(presets.size(), 1u);
  EXPECT_EQ(presets[0].mPackageUrl, "pkg://mat");
  EXPECT_EQ(presets[0].mLabel, "Embedded");
  EXPECT_EQ(presets[0].mDescription, "d");
  ASSERT_EQ(presets[0].mInputValues.size(), 2u);
  // The uid alone decides the match; name and type are then taken from the graph's input. Uid 77
  // finds none, so its name is empty and its type is the marker 0xFFFF.
  EXPECT_EQ(presets[0].mInputValues[0].mIdentifier, "rough");
  EXPECT_EQ(presets[0].mInputValues[0].mType, 0u);
  EXPECT_EQ(presets[0].mInputValues[1].mIdentifier, "");
  EXPECT_EQ(presets[0].mInputValues[1].mType, 0xFFFFu);
}

// The comparison covers spaces, line ends and attribute order. An image value (type 5) goes into
// filepath instead of value, an empty description is left out, and a preset without inputs still
// gets its opening and closing lines.
TEST(PresetText, WrittenByteForByte) {
  Presets presets(2);
  presets[0].mPackageUrl = "pkg://a";
  presets[0].mLabel = "Say \"hi\" & <go>";
  presets[0].mInputValues.push_back({1, "rough", 0, "0.5"});
  presets[0].mInputValues.push_back({4, "mask", 5, "/tmp/m'.png"});
  presets[1].mPackageUrl = "pkg://b";
  presets[1].mLabel = "Empty";
  std::ostringstream out;
  writePresets(out, presets);
  EXPECT_EQ(out.str(),
            "<mvnpresets formatversion=\"1.1\" count=\"2\" >\n"
            " <mvnpreset pkgurl=\"pkg://a\" label=\"Say &quot;hi&quot; &amp; &lt;go&gt;\" >\n"
            "  <presetinput identifier=\"rough\" uid=\"1\" type=\"0\" value=\"0.5\" />\n"
            "  <presetinput identifier=\"mask\" uid=\"4\" type=\"5\" filepath=\"/tmp/m&apos;.png\" />\n"
            " </mvnpreset>\n"
            " <mvnpreset pkgurl=\"pkg://b\" label=\"Empty\" >\n"
            " </mvnpreset>\n"
            "</mvnpresets>\n");

  Presets read;
  ASSERT_TRUE(parsePresets(read, string(out.str().c_str())));
  ASSERT_EQ(read.size(), 2u);
  EXPECT_EQ(read[0].mLabel, presets[0].mLabel);
  // The path returns from the filepath attribute into the same mValue field that other types fill
  // from value, with its quote decoded.
  EXPECT_EQ(read[0].mInputValues[1].mValue, "/tmp/m'.png");
  EXPECT_EQ(read[0].mInputValues[1].mType, 5u);
  EXPECT_EQ(read[0].mInputValues[0].mIdentifier, "rough");
}

// A well-formed list that holds no preset also counts as a failure, as does a lone preset without
// the list around it.
TEST(PresetText, MalformedTextIsRejectedWithoutChangingTheList) {
  const std::string texts[] = {
      "", "<mvnpresets>", "<mvnpreset pkgurl=\"a\"/>", "<mvnpresets formatversion=\"1.1\" count=\"0\" >\n</mvnpresets>\n",
      "<other/>", "garbage &&& <",
      // nested deeper than the parser may descend (50000 levels would exhaust its stack)
      "<mvnpresets><mvnpreset label=\"x\">" + deeplyNested(50000) + "</mvnpreset></mvnpresets>",
      "<mvnpresets><mvnpreset label=\"x\">" + deeplyNested(MaxXmlNesting) + "</mvnpreset></mvnpresets>",
  };
  // Starts with one preset, so that a failed parse that cleared the list or added to it would show
  // in the size.
  Presets presets(1);
  for (const std::string& text : texts) {
    EXPECT_FALSE(parsePresets(presets, string(text.c_str()))) << text.substr(0, 80);
    EXPECT_EQ(presets.size(), 1u);
  }
  EXPECT_TRUE(parsePresets(presets, "<mvnpresets><mvnpreset label=\"x\"><presetinput uid=\"3\"/></mvnpreset></mvnpresets>"));
  // A missing type attribute does not reject the entry; the type gets the 0xFFFF marker.
  EXPECT_EQ(presets.back().mInputValues.at(0).mType, 0xFFFFu);
}

// Capture stores only inputs that differ from their defaults. Applying the empty preset returns
// false because no entry was applied, yet reset mode still brings 0.9 back to 0.5.
TEST_F(PresetTest, CaptureAtDefaultsIsEmptyAndApplyResets) {
  Preset preset;
  preset.captureFromGraph(graph());
  EXPECT_EQ(preset.mPackageUrl, "pkg://mat");
  EXPECT_TRUE(preset.mInputValues.empty());
  numerical<float>(0).setValue(0.9f);
  EXPECT_FALSE(preset.apply(graph(), Preset::Apply_Reset));
  EXPECT_EQ(numerical<float>(0).getValue(), 0.5f);
}

TEST_F(PresetTest, CaptureThenApplyRestoresValues) {
  numerical<float>(0).setValue(0.1234567f);
  numerical<Math::Vector3<float>>(1).setValue({1, 0, 2});
  // Empty differs from the default "abc", so it must be captured and restored as a value of its
  // own, not taken for a missing one.
  text().setValue("");
  Preset preset;
  preset.mLabel = "Mine";
  preset.captureFromGraph(graph());
  ASSERT_EQ(preset.mInputValues.size(), 3u);  // the image input has no path with the default callbacks
  // Floats are written with six significant digits, so 0.1234567 comes back as 0.123457 and not as
  // the exact value that was set.
  EXPECT_EQ(preset.mInputValues[0].mValue, "0.123457");
  EXPECT_EQ(preset.mInputValues[1].mValue, "1,0,2");
  EXPECT_EQ(preset.mInputValues[2].mIdentifier, "label");
  EXPECT_EQ(preset.mInputValues[2].mValue, "");

  // Clears the captured values so that only the preset can bring them back; "count" is then moved
  // off its default to show that reset mode covers inputs without an entry.
  for (const auto& input : graph().getInputs()) input->reset();
  numerical<int>(4).setValue(7);
  EXPECT_TRUE(preset.apply(graph(), Preset::Apply_Reset));
  EXPECT_FLOAT_EQ(numerical<float>(0).getValue(), 0.123457f);
  EXPECT_EQ(numerical<Math::Vector3<float>>(1).getValue().z, 2.0f);
  EXPECT_EQ(text().getValue(), "");
  EXPECT_EQ(numerical<int>(4).getValue(), 2);  // not in the preset: reset
}

// An entry is matched by uid first and by identifier when the uid is unknown. A type mismatch
// skips the entry, while unreadable text counts as applied but leaves the value as it was.
TEST_F(PresetTest, MatchingByIdentifierAndTypeChecks) {
  Preset preset;
  preset.mInputValues.push_back({999, "count", 4, "11"});   // unknown uid, known identifier
  preset.mInputValues.push_back({1, "rough", 4, "3"});      // uid of a float input, wrong type
  preset.mInputValues.push_back({998, "nothing", 0, "1"});  // matches nothing
  preset.mInputValues.push_back({2, "tint", 2, "bad"});     // unreadable: value kept
  // Both values are moved off their defaults, so a value that was kept can be told from one that
  // was reset.
  numerical<float>(0).setValue(0.75f);
  numerical<Math::Vector3<float>>(1).setValue({3, 3, 3});

  Preset merge = preset;
  // Merge leaves alone whatever no entry applies to, so "rough" keeps 0.75 here and falls back to
  // 0.5 only in the reset pass below.
  EXPECT_TRUE(merge.apply(graph(), Preset::Apply_Merge));
  EXPECT_EQ(numerical<int>(4).getValue(), 11);
  EXPECT_EQ(numerical<float>(0).getValue(), 0.75f);
  EXPECT_EQ(numerical<Math::Vector3<float>>(1).getValue().x, 3.0f);

  EXPECT_TRUE(preset.apply(graph(), Preset::Apply_Reset));
  EXPECT_EQ(numerical<float>(0).getValue(), 0.5f);                // wrong-type entry skipped, then reset
  EXPECT_EQ(numerical<Math::Vector3<float>>(1).getValue().x, 3.0f);  // applied (unreadable), so not reset
}

TEST_F(PresetTest, ImageInputsGoThroughTheCallbacks) {
  struct Paths : GlobalCallbacks {
    // The preset passes on only the path; the callback itself has to load the image and set it on
    // the input.
    void loadImageInputFromPath(InputInstanceImage& input, const string& path) override {
      loaded = path;
      MorvaneTexture texture{};
      texture.width = texture.height = 1;
      input.setImage(InputImage::create(texture));
    }
    // An empty path stands for no image.
    string getImageInputPath(const InputImage* image) override { return image ? "/img.png" : ""; }
    string loaded;
  } paths;
  GlobalCallbacks* previous = GlobalCallbacks::currentInstance();
  GlobalCallbacks::setInstance(&paths);
  {
    auto& image = static_cast<InputInstanceImage&>(*graph().getInputs()[3]);
    Preset preset;
    preset.mInputValues.push_back({4, "mask", 5, "/in.png"});
    EXPECT_TRUE(preset.apply(graph(), Preset::Apply_Merge));
    EXPECT_EQ(paths.loaded, "/in.png");
    Preset captured;
    captured.captureFromGraph(graph());
    // The other inputs are at their defaults, so the image is the only entry.
    ASSERT_EQ(captured.mInputValues.size(), 1u);
    EXPECT_EQ(captured.mInputValues[0].mValue, "/img.png");
    // Drops the image while the callbacks under which it was created are still installed.
    image.reset();
  }
  GlobalCallbacks::setInstance(previous);
}

}  // namespace
