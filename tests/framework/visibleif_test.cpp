/*
 * Evaluates visibility expressions against the inputs of a graph that is built from an XML
 * description. SetUp parses the description and creates the graph instances, and each expression
 * then reads its values from the first instance. The tables pin down operators, references and the
 * outcome of malformed text, and a separate test does the same for very long text. The last test
 * takes the expression from the description itself and checks that the answer follows a change of
 * another input's value.
 */
#include "frameworktesthelpers.h"
#include "morvane/framework/visibleif.h"

#include <gtest/gtest.h>

#include <string>

using namespace MorvaneTest;

namespace {

// The defaults are picked so that references can go both ways: roughnessMode is 1, count is 2,
// tint.y is 0.7 but tint.x is 0.1, and of the two toggle buttons flag is 2 and off is 0.
class VisibleIfTest : public ::testing::Test {
protected:
  void SetUp() override {
    package = packageFromXml(descriptionXml(graphXml(
        imageOutput(1),
        "<input identifier=\"roughnessMode\" uid=\"1\" type=\"4\" default=\"1\"/>"
        "<input identifier=\"tint\" uid=\"2\" type=\"2\" default=\"0.1,0.7,0.2\"/>"
        "<input identifier=\"flag\" uid=\"3\" type=\"4\" default=\"2\"><inputgui widget=\"togglebutton\">"
        "<guibutton/></inputgui></input>"
        "<input identifier=\"count\" uid=\"4\" type=\"4\" default=\"2\"/>"
        "<input identifier=\"$time\" uid=\"5\" type=\"0\" default=\"0\"/>"
        "<input identifier=\"name\" uid=\"6\" type=\"6\" default=\"x\"/>"
        "<input identifier=\"off\" uid=\"7\" type=\"4\" default=\"0\"><inputgui widget=\"togglebutton\">"
        "<guibutton/></inputgui></input>")));
    createGraphInstances(instances, *package);
  }
  bool visible(const char* text) const {
    return VisibleIf::evaluate(text, VisibleIf::DefaultFunctor(*instances[0]));
  }

  // Declared before the instances and therefore destroyed after them.
  PackagePtr package;
  GraphInstances instances;
};

TEST_F(VisibleIfTest, Expressions) {
  // Several cases fix precedence and grouping. "1 - 2 - 3 == -4" holds only when subtraction
  // groups from the left, since 1 - (2 - 3) would be 2. Division by zero gives a value above 1000
  // and does not fail.
  struct Case {
    const char* text;
    bool expected;
  } cases[] = {
      {"", true},
      {"input.roughnessMode == 1", true},
      {"input.roughnessMode == 0", false},
      {"input[\"roughnessMode\"] == 0", false},
      {"input.tint.y > 0.5", true},
      {"input.tint.x > 0.5", false},
      {"input.tint.w > 0.5", true},  // no such component: nothing was read
      {"input.missing && false", false},
      {"input.missing", true},
      {"input.missing.x == 3", true},  // tokenizing stops at the suffix: only "true" was read
      {"input.flag", true},
      {"input.off", false},
      {"!input.off", true},
      {"input.count", true},
      {"input.count == 2", true},
      {"input.$time == 0", true},
      {"input.name == 0", true},
      {"-2 * 3 < -5", true},
      {"1 - 2 - 3 == -4", true},
      {"!!false", true},
      {"!false", true},
      {"!true", false},
      {"1 / 0 > 1000", true},
      {"(1 == 1", true},
      {"1 == 1)", true},
      {"(1 == 2) || [2 > 3]", false},
      {"2 + 3 * 4 == 14", true},
      {"(2 + 3) * 4 == 20", true},
      {"1 2", true},
      {"false false", true},
      {"false ?? garbage", false},
      {"false &&", true},
      {"-false == 0", true},
      {"+true == 1", true},
      {"1 >= 1 && 2 <= 1", false},
      {"1 != 1", false},
      {"falsehood", false},
      {"0", false},
      {"0.0 || 0", false},
      // Decimal numbers read the same under every process locale.
      {"0.5 + 0.25 == 0.75", true},
      {"input.tint.y == 0.7", true},
      {".5 == 0.5 && 5. == 5", true},
      {"1e3 == 1000 && 2.5e-1 == 0.25", true},
      {"1e == 1", true},  // an incomplete exponent is not part of the number: "e" ends the expression
      {"1e99 > 1e38", true},  // beyond the float range: infinity
      {"inf > 1e38", true},
      {"input [\"count\"] == 0", true},  // no space before the bracket: not a reference, nothing is read
      {"  input[\"count\"]==2", true},
      {"input[\"count\" ] == 2", true},  // an unclosed quoted reference ends the expression
  };
  for (const Case& c : cases) EXPECT_EQ(visible(c.text), c.expected) << c.text;
}

TEST_F(VisibleIfTest, LongExpressionsAreReadWhole) {
  // 160 KB of "1 + ": every term must be read for the sum to come out right.
  constexpr int Terms = 40000;
  std::string sum;
  for (int i = 0; i < Terms; ++i) sum += "1 + ";
  EXPECT_TRUE(visible((sum + "0 == " + std::to_string(Terms)).c_str()));
  // The false case is needed as well: unreadable text counts as visible, so a true result alone
  // would not prove that the sum was read.
  EXPECT_FALSE(visible((sum + "0 == " + std::to_string(Terms + 1)).c_str()));
  std::string references;
  // count is 2 and each round adds it twice, once per spelling, so 10000 rounds of 4 give 40000.
  // The tint.y term at the end shows that references still resolve after the long prefix.
  for (int i = 0; i < Terms / 4; ++i) references += "input.count + input[\"count\"] + ";
  EXPECT_TRUE(visible((references + "0 == " + std::to_string(Terms) + " && input.tint.y > 0.5").c_str()));
}

// The inputs of the fixture carry no visibleif text and are therefore visible.
TEST_F(VisibleIfTest, IsInputVisibleUsesTheDescriptionText) {
  for (const auto& input : instances[0]->getInputs()) EXPECT_TRUE(isInputVisible(*input));
  PackagePtr other = packageFromXml(descriptionXml(graphXml(
      imageOutput(1), "<input identifier=\"mode\" uid=\"1\" type=\"4\" default=\"0\"/>"
                      "<input identifier=\"level\" uid=\"2\" type=\"0\"><inputgui visibleif=\"input.mode == 1\"/></input>")));
  GraphInstances graphs;
  createGraphInstances(graphs, *other);
  const InputInstanceBase& level = *graphs[0]->getInputs()[1];
  EXPECT_FALSE(isInputVisible(level));
  // The cast is unchecked and relies on mode being declared as an integer input. level is the same
  // reference before and after, so its visibility is worked out from the current value of mode at
  // each call.
  static_cast<InputInstanceNumerical<int>&>(*graphs[0]->getInputs()[0]).setValue(1);
  EXPECT_TRUE(isInputVisible(level));
}

}  // namespace
