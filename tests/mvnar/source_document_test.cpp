/*
 * Parses short JSON texts with SourceDocument and checks what a compiler of such sources depends
 * on: positions looked up by path, object members in written order, and SourceError for bad
 * syntax, repeated keys and values of the wrong kind or range.
 */
#include <gtest/gtest.h>

#include "mvnar/source_document.h"

namespace mvn::mvnar {
namespace {

TEST(SourceDocument, RecordsLineAndColumnOfValuesAndKeys) {
  SourceDocument doc("{\n  \"graphs\": [\n    {\"url\": \"a\",\n     \"n\": 12.5e1, \"list\": [1, [true, null]]}\n  ]\n}\n");
  EXPECT_EQ(doc.valuePosition("graphs").line, 2);
  EXPECT_EQ(doc.valuePosition("graphs").column, 13);
  EXPECT_EQ(doc.keyPosition("graphs[0].url").line, 3);
  EXPECT_EQ(doc.keyPosition("graphs[0].url").column, 6);
  EXPECT_EQ(doc.valuePosition("graphs[0].url").column, 13);
  EXPECT_EQ(doc.valuePosition("graphs[0].n").line, 4);
  EXPECT_EQ(doc.valuePosition("graphs[0].n").column, 11);
  EXPECT_EQ(doc.valuePosition("graphs[0].list[1][1]").column, 38);
  EXPECT_DOUBLE_EQ(doc.root().member("graphs").elements()[0].member("n").number(), 125.0);
}

TEST(SourceDocument, KeepsObjectOrder) {
  SourceDocument doc(R"({"zeta": 1, "alpha": 2, "mid": 3})");
  std::vector<std::string> keys;
  for (const auto& [key, value] : doc.root().members()) keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<std::string>{"zeta", "alpha", "mid"}));
}

TEST(SourceDocument, SyntaxErrorsAndRepeatedKeysNameTheirPlace) {
  try {
    SourceDocument doc("{\n  \"a\": 1,\n  \"b\": tru\n}");
    FAIL() << "no error";
  } catch (const SourceError& e) {
    EXPECT_EQ(e.position().line, 3);
    EXPECT_NE(e.message().find("JSON syntax error"), std::string::npos) << e.what();
  }
  try {
    SourceDocument doc("{\"nodes\": {\"x\": 1,\n \"x\": 2}}");
    FAIL() << "no error";
  } catch (const SourceError& e) {
    // The position is that of the second "x", while the path names the object that contains both.
    EXPECT_EQ(std::string(e.what()), "2:2: nodes: duplicate identifier 'x'");
  }
}

TEST(SourceDocument, AccessorsRejectWrongKindsAndRanges) {
  SourceDocument doc(R"({"s": "x", "big": 3000000000, "neg": -1, "f": 1.5})");
  SourceNode root = doc.root();
  EXPECT_THROW(root.member("s").number(), SourceError);
  // 3000000000 lies above the int32 limit of 2147483647 but below the uint32 limit of 4294967295.
  EXPECT_THROW(root.member("big").int32(), SourceError);
  EXPECT_EQ(root.member("big").uint32(), 3000000000u);
  EXPECT_THROW(root.member("neg").uint32(), SourceError);
  EXPECT_THROW(root.member("f").int32(), SourceError);
  EXPECT_THROW(root.member("missing"), SourceError);
  // Throws because the object also has the key "f", which the list leaves out.
  EXPECT_THROW(root.allowKeys({"s", "big", "neg"}), SourceError);
}

}  // namespace
}  // namespace mvn::mvnar
