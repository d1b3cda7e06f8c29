// Description/assembly agreement.
#include <gtest/gtest.h>

#include <locale>
#include <stdexcept>

#include "fixtures.h"
#include "mvn/asm/consistency.h"
#include "mvn/asm/container.h"

namespace mvn::asm_ {
namespace {

// Only the first match is changed. A pattern that is not found fails the test but returns the text
// unchanged, so the test runs on. The patterns quote what fixtures::describe writes character by
// character, so its attribute order and spacing cannot change without changing them.
std::string replaced(std::string text, const std::string& from, const std::string& to) {
  const size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  return at == std::string::npos ? text : text.replace(at, from.size(), to);
}

// Uid 101 with type 8 repeats the sample graph's own "$outputsize", which is why this global input
// is accepted.
const std::string globalTime =
    "<global><inputs><input uid=\"101\" identifier=\"$outputsize\" type=\"8\"/></inputs></global>";

TEST(Consistency, MatchingDescriptionPasses) {
  const Assembly assembly = fixtures::sampleAssembly();
  std::string error;
  EXPECT_TRUE(checkConsistency(fixtures::describe(assembly), assembly, error)) << error;
  // Global inputs, numbers with trailing blanks, and inputs that the framework skips are fine.
  std::string xml = replaced(fixtures::describe(assembly), "<graphs>", globalTime + "<graphs>");
  xml = replaced(xml, "uid=\"102\"", "uid=\"102 \t\"");
  // The line break and four spaces in the pattern select the graph's closing tag, since the global
  // block inserted above has an earlier "</inputs>". Neither uid 999 nor 998 is in the assembly;
  // one input lacks a type and the other an identifier, so passing shows that they are skipped,
  // not looked up.
  xml = replaced(xml, "</inputs>\n    </graph>",
                 "<input uid=\"999\" identifier=\"untyped\"/><input uid=\"998\" type=\"7\"/></inputs></graph>");
  EXPECT_TRUE(checkConsistency(xml, assembly, error)) << error;
}

// Apart from the last two, each case makes one edit to a description that passes, so the expected
// reason can only come from that edit.
TEST(Consistency, DisagreementsAreRejected) {
  const Assembly assembly = fixtures::sampleAssembly();
  const std::string good = fixtures::describe(assembly);
  const struct {
    std::string xml;
    const char* reason;
  } cases[] = {
      {replaced(good, "uid=\"103\"", "uid=\"133\""), "graph 0: input \"scale\" (uid 133) is not in the assembly"},
      {replaced(good, "identifier=\"scale\" type=\"4\"", "identifier=\"scale\" type=\"0\""),
       "input \"scale\" (uid 103) has type 0 but the assembly's has type 4"},
      {replaced(good, "uid=\"111\"", "uid=\"999\""), "output \"height\" (uid 999) is not in the assembly"},
      // An output without "type" is an image, but "mean" is a float.
      {replaced(good, "identifier=\"mean\" type=\"0\"", "identifier=\"mean\""), "has type 5 but"},
      // Inputs and outputs are separate: an input may not name an output's uid.
      {replaced(good, "uid=\"103\"", "uid=\"110\""), "input \"scale\" (uid 110) is not in the assembly"},
      {replaced(good, "<graphs>",
                "<global><inputs><input uid=\"77\" identifier=\"$time\" type=\"0\"/></inputs></global><graphs>"),
       "global input \"$time\" (uid 77)"},
      {replaced(good, "identifier=\"height\" type=\"5\" format=\"28\"", "identifier=\"height\" format=\"16\""),
       "output (uid 111) has format 16 but the assembly's has format 28"},
      {"<mvndescription><graphs>", "not an \"mvndescription\""},
      {"<other/>", "not an \"mvndescription\""},
  };
  for (const auto& c : cases) {
    std::string error;
    EXPECT_FALSE(checkConsistency(c.xml, assembly, error)) << c.xml;
    // A substring is enough, so the table can quote just the part of the message that tells one
    // case from another.
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
  }
}

}  // namespace
}  // namespace mvn::asm_

namespace mvn::asm_ {
namespace {

// `inner` placed as the first content of the root element.
std::string withContent(const std::string& inner) {
  const std::string xml = fixtures::describe(fixtures::sampleAssembly());
  // The search for '>' starts at the root's name because the XML declaration before it also ends
  // in '>'.
  const size_t body = xml.find('>', xml.find("<mvndescription")) + 1;
  return xml.substr(0, body) + inner + xml.substr(body);
}

// All opening tags come first, then all closing ones: nested(2) gives "<n><n></n></n>". With a
// self-closing tag and an empty end, the same loop gives siblings.
std::string nested(int depth, const std::string& tag = "<n>", const std::string& end = "</n>") {
  std::string open, close;
  for (int k = 0; k < depth; ++k) open += tag, close += end;
  return open + close;
}

// Each text goes through checkConsistency and through readArchive, which must agree. The accepted
// depth ends somewhere between 200 and 300; a '>' inside quotes does not end a tag, and tags in
// comments or CDATA do not count.
TEST(Consistency, DescriptionsNestedTooDeeplyAreRefusedBeforeParsing) {
  const Assembly assembly = fixtures::sampleAssembly();
  const struct {
    std::string inner;
    bool accepted;
  } cases[] = {
      {nested(200), true},
      {nested(300), false},
      {nested(60000), false},  // would overflow the parser's stack
      {nested(300, "<n a='>'>"), false},
      {nested(300, "<n/>", ""), true},  // siblings, not nesting
      {"<!--" + nested(300) + "-->", true},
      {"<![CDATA[" + nested(300) + "]]>", true},
  };
  for (const auto& c : cases) {
    std::string error;
    EXPECT_EQ(c.accepted, checkConsistency(withContent(c.inner), assembly, error)) << c.inner.substr(0, 40);
    Archive archive = fixtures::sampleArchive();
    archive.description.data = withContent(c.inner);
    Archive read;
    // Both temporary archives live until the whole expression ends, and writing is deterministic,
    // so the size of the second fits the bytes of the first.
    EXPECT_EQ(c.accepted, readArchive(writeArchive(archive).data(), writeArchive(archive).size(), read, error))
        << c.inner.substr(0, 40) << ": " << error;
  }
}

}  // namespace
}  // namespace mvn::asm_

namespace mvn::asm_ {
namespace {

// A host may install a global C++ locale with digit grouping; uids are still read digit by digit, as
// the framework reads them: "110.000" is uid 110, not 110000.
TEST(Consistency, NumbersAreReadAlikeWhateverTheGlobalLocale) {
  std::locale grouping;
  try {
    // The constructor throws std::runtime_error when the system lacks the named locale.
    grouping = std::locale("de_DE.UTF-8");
  } catch (const std::runtime_error&) {
    GTEST_SKIP() << "no de_DE.UTF-8 locale here";
  }
  const Assembly assembly = fixtures::sampleAssembly();
  const std::string xml = replaced(fixtures::describe(assembly), "uid=\"110\"", "uid=\"110.000\"");
  const std::locale previous = std::locale::global(grouping);
  std::string error;
  // The result is stored and checked only after the previous locale is back, so neither the
  // failure message nor later tests run under the grouping one.
  const bool accepted = checkConsistency(xml, assembly, error);
  std::locale::global(previous);
  EXPECT_TRUE(accepted) << error;
}

}  // namespace
}  // namespace mvn::asm_
