/*
 * Checks the conversion of numbers and vectors between text and values in both directions. Tables
 * feed the readers well-formed, partial and malformed text, and the writers are compared with
 * exact strings. The locale test repeats this through render results and written presets while a
 * decimal-comma locale is installed globally, and puts the earlier locale back at its end. The
 * last test covers comparison, where NaN needs a rule of its own.
 */
#include "textconversion.h"

#include "morvane/framework/preset.h"
#include "morvane/framework/renderresult.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <locale>
#include <sstream>
#include <stdexcept>

using namespace MorvaneAir;
using namespace MorvaneAir::TextConversion;

namespace {

// One text with the result of each reader. The int column is not the float column truncated: the
// int reader stops at the first character that cannot belong to an integer, so "2e3" is 2000 as a
// float but 2 as an int.
struct NumberCase {
  const char* text;
  float asFloat;
  int asInt;
  UInt asUInt;
};

// A text without a usable number reads as zero and not as an error. An incomplete exponent spoils
// the float but not the int: "1e" gives 0 and 1. A value beyond the type's range also gives zero,
// as "1e99" does for float and "99999999999" for int.
TEST(TextConversion, DescriptionNumbers) {
  const NumberCase cases[] = {
      {nullptr, 0.0f, 0, 0},      {"", 0.0f, 0, 0},         {"  12  \t", 12.0f, 12, 12},
      {"1.5", 1.5f, 1, 1},        {"-3", -3.0f, -3, 0},     {"2e3", 2000.0f, 2, 2},
      {"abc", 0.0f, 0, 0},        {"7xyz", 7.0f, 7, 7},     {"\t 0.25", 0.25f, 0, 0},
      {"+5", 5.0f, 5, 5},         {"-0.5e-2", -0.005f, 0, 0}, {".5", 0.5f, 0, 0},
      {"5.", 5.0f, 5, 5},         {"1e", 0.0f, 1, 1},       {"1e+", 0.0f, 1, 1},
      {"0x10", 0.0f, 0, 0},       {"inf", 0.0f, 0, 0},      {"1e99", 0.0f, 1, 1},
      {"99999999999", 99999999999.0f, 0, 0},                {"\n42", 42.0f, 42, 42},
  };
  for (const NumberCase& c : cases) {
    SCOPED_TRACE(c.text ? c.text : "(null)");
    EXPECT_FLOAT_EQ(readNumber<float>(c.text), c.asFloat);
    EXPECT_EQ(readNumber<int>(c.text), c.asInt);
    // Texts that begin with a minus sign are not tried as unsigned, so the last column of "-3" and
    // "-0.5e-2" is a filler that nothing compares.
    if (c.text == nullptr || c.text[0] != '-') {
      EXPECT_EQ(readNumber<UInt>(c.text), c.asUInt);
    }
  }
}

// Each component is read by itself between commas. A missing or unreadable one becomes 0, as in
// "1,2" and "1,x,3", and surplus ones are dropped.
TEST(TextConversion, DescriptionVectors) {
  struct Case {
    const char* text;
    Math::Vector3<float> expected;
  } cases[] = {
      {"1,2,3", {1, 2, 3}},     {"1,2", {1, 2, 0}},         {"1,x,3", {1, 0, 3}},
      {"4,5,6,7", {4, 5, 6}},   {"", {0, 0, 0}},            {" 0.5 , 1.5,2.5  ", {0.5f, 1.5f, 2.5f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const auto v = readValue<Math::Vector3<float>>(c.text);
    EXPECT_FLOAT_EQ(v.x, c.expected.x);
    EXPECT_FLOAT_EQ(v.y, c.expected.y);
    EXPECT_FLOAT_EQ(v.z, c.expected.z);
  }
  const auto i = readValue<Math::Vector2<int>>("3,-4");
  EXPECT_EQ(i.x, 3);
  EXPECT_EQ(i.y, -4);
}

// 1000000 needs a seventh digit and turns to exponent form, while 123456 still fits. Text written
// this way can lose precision: 0.1234567 comes out as 0.123457.
TEST(TextConversion, ValueToTextUsesSixSignificantDigits) {
  struct Case {
    float value;
    const char* text;
  } cases[] = {{0.5f, "0.5"},           {1000000.0f, "1e+06"}, {1.0f / 3.0f, "0.333333"},
               {0.1234567f, "0.123457"}, {-2.0f, "-2"},         {123456.0f, "123456"}};
  for (const Case& c : cases) EXPECT_EQ(valueToText(c.value), c.text);
  EXPECT_EQ(valueToText(Math::Vector2<int>{3, -4}), "3,-4");
  EXPECT_EQ(valueToText(Math::Vector4<float>{1, 0.25f, -1, 2}), "1,0.25,-1,2");
  EXPECT_EQ(valueToText(-17), "-17");
}

// Unlike the description readers, this one reports failure and then leaves the target as it was:
// "1,2" has too few components for three, so v.x stays 9. An unreadable component among enough of
// them still succeeds and becomes 0.
TEST(TextConversion, ValueFromText) {
  Math::Vector3<float> v{9, 9, 9};
  EXPECT_FALSE(valueFromText(string("1,2"), v));
  EXPECT_EQ(v.x, 9);
  EXPECT_TRUE(valueFromText(string("1,x,3"), v));
  EXPECT_EQ(v.x, 1);
  EXPECT_EQ(v.y, 0);
  EXPECT_EQ(v.z, 3);
  EXPECT_TRUE(valueFromText(string("1,2,3,4"), v));
  EXPECT_EQ(v.z, 3);

  float f = 5;
  EXPECT_FALSE(valueFromText(string("nothing"), f));
  EXPECT_EQ(f, 5);
  EXPECT_TRUE(valueFromText(string(" 2.5"), f));
  EXPECT_EQ(f, 2.5f);
  int i = 1;
  EXPECT_FALSE(valueFromText(string(""), i));
  EXPECT_TRUE(valueFromText(string("-8"), i));
  EXPECT_EQ(i, -8);
}

// A host may install a decimal-comma locale globally, for C++ streams as well as for the C library
// (the COMMA_LOCALE run of this suite covers the C library's): numbers still read and write with a point
// and without digit grouping.
TEST(TextConversion, NumbersIgnoreTheGlobalLocale) {
  std::locale comma;
  try {
    // A named locale that the system lacks makes this constructor throw, so the test is skipped
    // before the global locale has been touched.
    comma = std::locale("de_DE.UTF-8");
  } catch (const std::runtime_error&) {
    GTEST_SKIP() << "the de_DE.UTF-8 locale is not installed";
  }
  // The replaced locale is kept for the last line of the test, since later tests in the process
  // would otherwise inherit the comma. The checks in between use EXPECT, which does not return on
  // failure, so that line is still reached.
  const std::locale previous = std::locale::global(comma);
  EXPECT_EQ(valueToText(Math::Vector2<float>{0.5f, 1234567.0f}), "0.5,1.23457e+06");
  EXPECT_EQ(valueToText(1234567), "1234567");
  EXPECT_FLOAT_EQ(readNumber<float>("2.5"), 2.5f);
  EXPECT_EQ(readNumber<int>("0x10"), 0);  // read by the stream fallback
  EXPECT_EQ(RenderResultNumerical<Math::Vector2<float>>({0.25f, 3000.0f}).valueToText(), "0.25,3000");
  EXPECT_EQ(RenderResultNumerical<int>(12345).valueToText(), "12345");
  Presets presets(1);
  presets[0].mInputValues.push_back({123456, "x", 0, "0.5"});
  // A stream takes the global locale at construction, so it must be created after the switch. Left
  // to itself it would group the digits of 123456.
  std::ostringstream written;  // the caller's stream, in the global locale
  writePresets(written, presets);
  EXPECT_NE(written.str().find("uid=\"123456\" type=\"0\""), std::string::npos) << written.str();
  std::locale::global(previous);
}

// One NaN component is enough to make two vectors differ, even when the other components are
// equal.
TEST(TextConversion, NaNAlwaysDiffers) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  EXPECT_TRUE(differs(nan, nan));
  EXPECT_FALSE(differs(1.0f, 1.0f));
  EXPECT_TRUE(differs(Math::Vector2<float>{1, nan}, Math::Vector2<float>{1, nan}));
  EXPECT_FALSE(differs(Math::Vector3<int>{1, 2, 3}, Math::Vector3<int>{1, 2, 3}));
}

}  // namespace
