// The MEL interpreter: valid scripts with what they print, invalid ones with the error they give.
#include "hostfixture.h"

namespace {

struct ValidCase {
  const char* script;
  const char* output;
};

const ValidCase kValid[] = {
    {"print \"a\\tb\\n\";", "a\tb\n"},
    {"int $a = 7 / 2; float $b = 7.0 / 2; print ($a + \" \" + $b);", "3 3.5"},
    {"string $s = \"x\" + 1 + 2; print $s;", "x12"},
    {"print (1 + 2 * 3 - -1);", "8"},
    {"print (3 > 2 && \"a\" == \"a\");", "1"},
    {"int $i; for ($i = 0; $i < 5; $i++) { if ($i == 1) continue; if ($i == 4) break; print $i; }", "023"},
    {"string $a[] = {\"x\", \"y\"}; for ($v in $a) print $v; print (size($a));", "xy2"},
    {"int $n = 3; while ($n > 0) { print $n; $n -= 1; }", "321"},
    {"int $n = 0; do { $n++; } while ($n < 4); print $n;", "4"},
    {"global proc string greet(string $who) { return \"hi \" + $who; } print (greet(\"you\"));", "hi you"},
    {"proc int twice(int $x) { return $x * 2; } print `twice 4`;", "8"},
    {"print (later(2)); global proc int later(int $x) { return $x + 1; }", "3"},
    {"global int $g = 5; proc show() { global int $g; print $g; } show();", "5"},
    {"int $a[]; $a[3] = 1; print (size($a)); print $a[3];", "41"},
    {"float $f = 1; $f += 0.5; print $f;", "1.5"},
    {"print (size(\"four\"));", "4"},
    {"print (`createNode file -n t1` + \" \" + `nodeType t1`);", "t1 file"},
    {"createNode(\"file\", \"-n\", \"t2\"); print(`objExists t2`);", "1"},
    {"/* block\n comment */ print 1; // line comment\nprint 2;", "12"},
    {"string $r[] = eval(\"ls -type file\"); print (catch(`foo`));", "1"},
    {"int $x = 2; print ($x == 2 ? \"two\" : \"other\");", "two"},
    {"print (substring(\"abcdef\", 2, 4));", "bcd"},
};

class Mel : public HostTest {};

TEST_F(Mel, ValidScriptsPrintTheirResults) {
  for (const auto& c : kValid) {
    mimpl::Session::get().log.clear();
    bool ok = run(c.script);
    EXPECT_TRUE(ok) << c.script << "\n" << errors();
    EXPECT_EQ(output(), c.output) << c.script;
    run("file -f -new;");
  }
}

struct InvalidCase {
  const char* script;
  const char* error;
  const char* printedBefore;
};

const InvalidCase kInvalid[] = {
    {"print 1;\nfoo 2;\nprint 3;", "line 2: Cannot find procedure \"foo\".", "1"},
    {"print 1;\nint $x = ;", "line 2: Syntax error: unexpected \";\"", ""},
    {"print \"open", "line 1: Syntax error: unterminated string", ""},
    {"if (1) { print 1;", "line 1: Syntax error: missing \"}\"", ""},
    {"print $nope;", "line 1: \"$nope\" is an undeclared variable.", ""},
    {"int $a = 1 / 0;", "line 1: Division by zero.", ""},
    {"proc p(int $x) {} p(1, 2);", "line 1: Wrong number of arguments on call to p.", ""},
    {"int $a[] = {1}; int $b = $a;", "line 1: Cannot convert data of type int[] to type int.", ""},
    {"print 1; error \"stop here\"; print 2;", "stop here", "1"},
    {"proc r() { r(); } r();", "Procedure calls nested too deeply in r.", ""},
    {"setAttr nothing.here 1;", "No object matches name: nothing.here", ""},
    {"createNode noSuchType;", "Unknown object type: noSuchType", ""},
    {"createNode file -n f; setAttr f.alphaOffset abc;", "expected data of type float", ""},
    {"createNode file -bogus;", "Invalid flag '-bogus'", ""},
    {"currentTime abc;", "currentTime: invalid time 'abc'.", ""},
};

TEST_F(Mel, InvalidScriptsStopWithAnErrorNamingTheFault) {
  for (const auto& c : kInvalid) {
    mimpl::Session::get().log.clear();
    EXPECT_FALSE(run(c.script)) << c.script;
    EXPECT_NE(errors().find(c.error), std::string::npos) << c.script << "\ngot: " << errors();
    EXPECT_EQ(output(), c.printedBefore) << c.script;
    run("file -f -new;");
  }
}

}  // namespace
