/*
 * Follows inputs from description text to live instances: which ones parsing keeps, which
 * defaults, ranges and labels they get, and how a changed value is noticed. Changes are seen in
 * two ways, through the dirty flag of the outputs an input alters and through checkModified on the
 * input itself. Tests call load() first, then look at the parsed side through desc() and the live
 * side through graph(), numerical() and output().
 */
#include "frameworktesthelpers.h"
#include "morvane/framework/inputimage.h"

#include <gtest/gtest.h>

#include <limits>

using namespace MorvaneTest;

namespace {

// Holds one package with a single graph and the instances made from it. `package` is declared
// before `instances`, so the instances are destroyed first, the same order that load() keeps.
class InputTest : public ::testing::Test {
protected:
  void load(const std::string& inputs, const std::string& outputs = imageOutput(12) + imageOutput(13)) {
    // A test may call load() more than once. Replacing the package destroys the old one, so the
    // instances made from it have to go first.
    instances.clear();
    package = packageFromXml(descriptionXml(graphXml(outputs, inputs)));
    ASSERT_EQ(package->getGraphs().size(), 1u);
    createGraphInstances(instances, *package);
    // Takes any dirty flag a new output starts with, so that a later takeDirty() reports just what
    // the test itself changed.
    for (const auto& output : graph().getOutputs()) output->takeDirty();
  }
  const GraphDesc& desc() const { return package->getGraphs()[0]; }
  GraphInstance& graph() const { return *instances[0]; }
  template <typename T> InputInstanceNumerical<T>& numerical(std::size_t i) const {
    // A wrong type or index throws here instead of letting a test read the value as something
    // else.
    return dynamic_cast<InputInstanceNumerical<T>&>(*graph().getInputs().at(i));
  }
  OutputInstance& output(std::size_t i) const { return *graph().getOutputs().at(i); }

  PackagePtr package;
  GraphInstances instances;
};

TEST_F(InputTest, UnknownTypesAreSkipped) {
  load("<input identifier=\"a\" uid=\"1\" type=\"7\"/><input identifier=\"b\" uid=\"2\"/>"
       "<input identifier=\"c\" uid=\"3\" type=\"11\"/><input identifier=\"d\" uid=\"4\" type=\"6\" default=\"hi\"/>");
  // Types 7 and 11 and the input with no type are dropped. The input "d" moves up to index 0 in
  // both the description and the instance.
  ASSERT_EQ(desc().mInputs.size(), 1u);
  EXPECT_TRUE(desc().mInputs[0]->isString());
  EXPECT_EQ(graph().getInputs().size(), 1u);
  EXPECT_EQ(static_cast<InputInstanceString&>(*graph().getInputs()[0]).getValue(), "hi");
}

TEST_F(InputTest, NumericalRangesFromTheWidgetElement) {
  load("<input identifier=\"a\" uid=\"1\" type=\"0\" default=\"0.5\"><inputgui widget=\"slider\">"
       "<guislider min=\"-1\" step=\"0.5\" clamp=\"on\"/></inputgui></input>"
       "<input identifier=\"b\" uid=\"2\" type=\"0\"/>"
       "<input identifier=\"c\" uid=\"3\" type=\"2\" default=\"1,2,3\"><inputgui widget=\"Slider\">"
       "<guislider label0=\"R\" label1=\"G\"/></inputgui></input>"
       "<input identifier=\"d\" uid=\"4\" type=\"4\"><inputgui widget=\"combobox\"><guicombobox label2=\"z\">"
       "<guicomboboxitem value=\"1\" text=\"One\"/><guicomboboxitem value=\"2\" text=\"Two\"/></guicombobox>"
       "</inputgui></input>");
  const auto& a = static_cast<const InputDescNumerical<float>&>(*desc().mInputs[0]);
  EXPECT_EQ(a.mDefault, 0.5f);
  // The slider element is present but has no max, so the maximum reads as 0. Input "b" below has
  // no widget element at all and gets 1.
  EXPECT_EQ(a.mMax, 0.0f);
  EXPECT_EQ(a.mMin, -1.0f);
  EXPECT_EQ(a.mStep, 0.5f);
  EXPECT_TRUE(a.mClamp);
  EXPECT_EQ(a.mWidget, GuiWidget_Slider);
  const auto& b = static_cast<const InputDescNumerical<float>&>(*desc().mInputs[1]);
  EXPECT_EQ(b.mMax, 1.0f);
  EXPECT_FLOAT_EQ(b.mStep, 0.01f);
  // Without a label the identifier is used.
  EXPECT_EQ(b.mLabel, "b");
  const auto& c = static_cast<const InputDescNumerical<Math::Vector3<float>>&>(*desc().mInputs[2]);
  // Widget names are case-sensitive, so "Slider" is not recognised, yet the labels inside the
  // guislider element are still read.
  EXPECT_EQ(c.mWidget, GuiWidget_None);
  EXPECT_EQ(c.mDefault.z, 3.0f);
  EXPECT_EQ(c.mComponentLabels, (vector<string>{"R", "G"}));
  const auto& d = static_cast<const InputDescNumerical<int>&>(*desc().mInputs[3]);
  // Labels are placed by their number: label2 alone fills positions 0 and 1 with empty strings.
  EXPECT_EQ(d.mComponentLabels, (vector<string>{"", "", "z"}));
  ASSERT_EQ(d.mComboItems.size(), 2u);
  EXPECT_EQ(d.mComboItems[1].first, 2);
  EXPECT_EQ(d.mComboItems[1].second, "Two");
}

TEST_F(InputTest, AlterOutputsKeepOnlyKnownOutputs) {
  load("<input identifier=\"a\" uid=\"40\" type=\"0\" alteroutputs=\"13,99,12\"/>");
  // 99 names no output and is dropped, and the rest is sorted, so "13,99,12" becomes 12, 13. The
  // next check reads the reverse link stored on the output.
  EXPECT_EQ(desc().mInputs[0]->mAffectedOutputUids, (vector<UInt>{12, 13}));
  EXPECT_EQ(desc().mOutputs[0].mAffectingInputUids, (vector<UInt>{40}));
}

TEST_F(InputTest, AlterOutputsSkipPiecesThatAreNotNumbers) {
  // An output with uid 0 would take every unreadable piece if such pieces read as 0.
  load("<input identifier=\"a\" uid=\"40\" type=\"0\" alteroutputs=\" ,x,,13, \t,-\"/>", imageOutput(0) + imageOutput(13));
  // Blank, empty, "x" and "-" pieces are all skipped, which leaves 13. The second load shows that
  // a written 0 still counts as a uid and that a space before a number is accepted.
  EXPECT_EQ(desc().mInputs[0]->mAffectedOutputUids, (vector<UInt>{13}));
  EXPECT_TRUE(desc().mOutputs[0].mAffectingInputUids.empty());
  load("<input identifier=\"a\" uid=\"40\" type=\"0\" alteroutputs=\"0, 13\"/>", imageOutput(0) + imageOutput(13));
  EXPECT_EQ(desc().mInputs[0]->mAffectedOutputUids, (vector<UInt>{0, 13}));
}

TEST_F(InputTest, GuiAttributesAndImageInputs) {
  load("<input identifier=\"img\" uid=\"1\" type=\"5\"><inputgui label=\"Image\" group=\"\" visibleif=\"true\">"
       "<guiimage format=\"float\"><channels><channel names=\"mask\"/></channels></guiimage></inputgui></input>"
       "<input identifier=\"img2\" uid=\"2\" type=\"5\"><inputgui showas=\"slider\"><guiimage colortype=\"color\"/>"
       "</inputgui></input>"
       "<input identifier=\"img3\" uid=\"3\" type=\"5\"/>");
  const auto& img = static_cast<const InputDescImage&>(*desc().mInputs[0]);
  EXPECT_EQ(img.mLabel, "Image");
  // An inputgui element without showas makes the input a pin. The second image sets showas to
  // "slider" and the third has no inputgui, so neither of them is one.
  EXPECT_TRUE(img.mShownAsPin);
  EXPECT_FALSE(img.mColorImage);
  EXPECT_TRUE(img.mFloatImage);
  EXPECT_EQ(img.mVisibleIf, "true");
  EXPECT_EQ(img.mChannelUses, (vector<ChannelUse>{ChannelUse_mask}));
  const auto& img2 = static_cast<const InputDescImage&>(*desc().mInputs[1]);
  EXPECT_FALSE(img2.mShownAsPin);
  EXPECT_TRUE(img2.mColorImage);
  EXPECT_FALSE(desc().mInputs[2]->mShownAsPin);
}

TEST_F(InputTest, SettingValuesMarksAlteredOutputsDirtyOnce) {
  load("<input identifier=\"a\" uid=\"1\" type=\"0\" default=\"0.5\" alteroutputs=\"13\"/>");
  auto& a = numerical<float>(0);
  // Setting the value the input already has is not a change and must leave the outputs alone.
  a.setValue(0.5f);
  EXPECT_FALSE(output(1).takeDirty());
  a.setValue(0.75f);
  // Just uid 13, at index 1, is listed in alteroutputs, so the output at index 0 stays clean.
  // Taking the flag also clears it, which is why the second takeDirty() on output 1 gives false.
  EXPECT_FALSE(output(0).takeDirty());
  EXPECT_TRUE(output(1).takeDirty());
  EXPECT_FALSE(output(1).takeDirty());
  a.setValue(0.75f);
  EXPECT_FALSE(output(1).takeDirty());
  const float nan = std::numeric_limits<float>::quiet_NaN();
  a.setValue(nan);
  EXPECT_TRUE(output(1).takeDirty());
  // NaN never equals itself, so setting it again counts as a change each time, and it also differs
  // from the default.
  a.setValue(nan);
  EXPECT_TRUE(output(1).takeDirty());
  EXPECT_TRUE(a.differsFromDefault());
  a.reset();
  EXPECT_TRUE(output(1).takeDirty());
  EXPECT_EQ(a.getValue(), 0.5f);
  EXPECT_FALSE(a.differsFromDefault());
}

TEST_F(InputTest, TextConversionThroughTheInstance) {
  load("<input identifier=\"a\" uid=\"1\" type=\"2\" default=\"0,0,0\"/><input identifier=\"b\" uid=\"2\" type=\"8\"/>");
  auto& a = numerical<Math::Vector3<float>>(0);
  // Too few components is a failure and leaves the value untouched. With the right count, a
  // component that is not a number reads as 0, so "1,x,3" is accepted and gives 1,0,3.
  EXPECT_FALSE(a.valueFromText("1,2"));
  EXPECT_EQ(a.getValue().x, 0.0f);
  EXPECT_TRUE(a.valueFromText("1,x,3"));
  EXPECT_EQ(a.valueToText(), "1,0,3");
  // Three floats of 4 bytes each.
  EXPECT_EQ(a.rawSize(), 12u);
  auto& b = numerical<Math::Vector2<int>>(1);
  b.setValue({3, -4});
  EXPECT_EQ(b.valueToText(), "3,-4");
}

TEST_F(InputTest, CheckModifiedComparesBytesOrFlags) {
  load("<input identifier=\"a\" uid=\"1\" type=\"4\" default=\"3\"/>"
       "<input identifier=\"s\" uid=\"2\" type=\"6\" default=\"x\"/>"
       "<input identifier=\"i\" uid=\"3\" type=\"5\"/>");
  auto& a = numerical<int>(0);
  const int three = 3, four = 4;
  // Numerical inputs compare against the value passed in, so the caller keeps the earlier one.
  // String and image inputs below are given null and rely on a flag that the check itself clears.
  EXPECT_FALSE(a.checkModified(&three));
  EXPECT_TRUE(a.checkModified(&four));

  auto& s = static_cast<InputInstanceString&>(*graph().getInputs()[1]);
  EXPECT_FALSE(s.checkModified(nullptr));
  s.setValue("y");
  EXPECT_TRUE(s.checkModified(nullptr));
  EXPECT_FALSE(s.checkModified(nullptr));
  // reset() raises the flag just as setValue() does.
  s.reset();
  EXPECT_TRUE(s.checkModified(nullptr));

  auto& i = static_cast<InputInstanceImage&>(*graph().getInputs()[2]);
  MorvaneTexture texture{};
  texture.width = texture.height = 2;
  InputImage::SPtr image = InputImage::create(texture);
  i.setImage(image);
  EXPECT_TRUE(i.checkModified(nullptr));
  EXPECT_FALSE(i.checkModified(nullptr));
  // Setting the same image again is not a change, provided the image itself was not touched in
  // between.
  i.setImage(image);
  EXPECT_FALSE(i.checkModified(nullptr));
  { InputImage::ScopedAccess access(image); }
  // The access above marked the image as modified, and the input notices it without another
  // setImage().
  EXPECT_TRUE(i.checkModified(nullptr));
  EXPECT_TRUE(i.differsFromDefault());
  i.reset();
  // Asking about the default does not consume the modified flag, which the next line still finds
  // set by reset().
  EXPECT_FALSE(i.differsFromDefault());
  EXPECT_TRUE(i.checkModified(nullptr));
}

}  // namespace
