// The nesting pre-scan that guards the XML parser against text nested deep enough to exhaust the stack.
#include "morvane/framework/xmlnesting.h"

#include <gtest/gtest.h>

#include <string>

using namespace MorvaneAir;

namespace {

std::string nested(std::size_t depth, const std::string& inner = "") {
  std::string text;
  for (std::size_t i = 0; i < depth; ++i) text += "<e>";
  text += inner;
  for (std::size_t i = 0; i < depth; ++i) text += "</e>";
  return text;
}

bool within(const std::string& text, std::size_t limit) { return isXmlNestingWithin(text.data(), text.size(), limit); }

TEST(XmlNesting, CountsOnlyElementsThatStayOpen) {
  struct Case {
    std::string text;
    std::size_t deepest;  // the depth the scan must find
  } const cases[] = {
      {"", 0},
      {"plain text, no markup", 0},
      {"<a/>", 0},
      {"<a x=\"1\"/><b/>", 0},
      {"<a>", 1},
      {nested(3), 3},
      {"<a><b/><b/><b></b></a>", 2},
      {"<?xml version=\"1.0\"?><!DOCTYPE a><a></a>", 1},
      // Markup inside comments, CDATA, declarations and quoted values does not count.
      {"<a><!-- <b><c><d> --></a>", 1},
      {"<a><![CDATA[<b><c><d>]]></a>", 1},
      {"<?pi <b><c> ?><a/>", 0},
      {"<a x=\"/>\" y='<b>'><c/></a>", 1},
      {"<a x=\">\"><b></b></a>", 2},
      // End tags never take the count below zero.
      {"</a></a><b><c>", 2},
      // Unterminated constructs end the scan.
      {"<a><!-- <b><c>", 1},
      {"<a x=\"<b><c>", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_TRUE(within(c.text, c.deepest));
    if (c.deepest > 0) {
      EXPECT_FALSE(within(c.text, c.deepest - 1));
    }
  }
}

TEST(XmlNesting, DefaultLimitSeparatesRealFilesFromHostileOnes) {
  EXPECT_TRUE(within(nested(MaxXmlNesting), MaxXmlNesting));
  EXPECT_FALSE(within(nested(MaxXmlNesting + 1), MaxXmlNesting));
  const std::string hostile = nested(50000);
  EXPECT_FALSE(isXmlNestingWithin(hostile.data(), hostile.size()));
}

}  // namespace
