// The MEL interpreter: valid scripts with what they print, invalid ones with the error they give.
#include "hostfixture.h"
#include "scratch.h"

#include <maya/MGlobal.h>

#include <fstream>
#include <thread>

namespace {

struct ValidCase {
  const char* script;
  // All that the script prints, run together without separators, so several results often form one
  // word.
  const char* output;
};

// Reading an expected text means following the prints in order. In the undo case, undoing the
// chunk gives 0 and redoing it gives 2; the queue then reports 0 for off, and the last undo
// reverts the chunk again, because the change to 3 was never queued: 0200. For the script jobs, a
// and c are printed once each, the killed job reports 0, t comes from the first time change, and
// the new scene has ended that job: ac0t0.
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
    // A parenthesised first argument followed by a flag or a negative number is a command.
    {"createNode file -n f; string $n = \"f\"; string $v = \"a b.png\"; setAttr ($n + \".ftn\") -type \"string\" $v;"
     "print `getAttr f.ftn`;", "a b.png"},
    {"createNode file -n f; string $f = \"f\"; setAttr ($f + \".alphaOffset\") -0.5; print `getAttr f.alphaOffset`;", "-0.5"},
    {"createNode file -n f; createNode place2dTexture -n p; string $r = `connectAttr (\"p\" + \".outUV\") (\"f\" + \".uvCoord\")`;"
     "print `listConnections f.uvCoord`;", "p\n"},
    {"print (size(\"abc\") -1); print (size(\"abc\") - 1);", "22"},
    // Boolean constants are numbers in expressions and words in command arguments.
    {"int $b = true; print ($b + off + yes); if (false) print \"never\"; print (strcmp(\"x\", \"y\") < 0 ? on : no);"
     "createNode file -n f; setAttr f.alphaIsLuminance true; print `getAttr f.alphaIsLuminance`;", "211"},
    // Numbers read and print in the same notation whatever the process's locale.
    {"print 0.5; print \" \"; print (1.0 / 3); print \" \"; print 1e20; print \" \"; print -2.25e-3;",
     "0.5 0.3333333333 1e+20 -0.00225"},
    {"float $f = \"2.5x\"; print ($f * 2); print \" \"; print (\" 1.5\" + 0.25);", "5  1.50.25"},
    // String, array, path and math functions.
    {"string $p[]; int $n = tokenize(\"a b  c\", $p); print ($n + $p[2]); tokenize \"x|y||z\" \"|\" $p; print (size($p));"
     "clear $p; print (size($p));", "3c30"},
    {"print (match(\"[0-9]+\", \"abc123def\") + \" \" + match(\"^x\", \"abc\") + \"|\" + substitute(\"b+\", \"abbbcb\", \"X\") + \" \""
     " + substituteAllString(\"a.b.c\", \".\", \"/\") + \" [\" + strip(\" \\t x y \\n\") + \"]\");", "123 |aXcb a/b/c [x y]"},
    {"print (encodeString(\"a\\\"b\\\\c\\n\"));", "a\\\"b\\\\c\\n"},
    {"print (\"\" + startsWith(\"hello\", \"he\") + endsWith(\"hello\", \"lo\") + startsWith(\"he\", \"hello\") + \" \""
     " + startString(\"hello\", 2) + endString(\"hello\", 3) + \" \" + capitalizeString(\"word\"));", "110 hello Word"},
    {"print (basename(\"/a/b/c.mel\", \".mel\") + \" \" + basename(\"/a/b/\", \"\") + \" \" + dirname(\"/a/b/c.mel\") + \" \" + dirname(\"c\")"
     " + \"|\" + dirname(\"/c\"));", "c b /a/b |/"},
    {"print (\"\" + stringArrayContains(\"b\", {\"a\", \"b\"}) + stringArrayToString(sort({\"c\", \"a\", \"b\"}), \",\") + \" \""
     " + stringArrayToString(stringArrayRemoveDuplicates({\"x\", \"y\", \"x\"}), \"\") + \" \""
     " + size(stringToStringArray(\"a,,b,c\", \",\")) + stringArrayToString(stringArrayRemove({\"a\"}, {\"a\", \"b\", \"a\"}), \"\"));",
     "1a,b,c xy 3b"},
    {"print (abs(-3) + \" \" + abs(-2.5) + \" \" + sqrt(16) + \" \" + floor(-1.5) + \" \" + ceil(1.2) + \" \" + clamp(0, 1, 2.5) + \" \""
     " + min(3, 4) + \" \" + max(1.5, 2) + \" \" + pow(2, 10) + \" \" + sign(-4));", "3 2.5 4 -2 2 1 3 2 1024 -1"},
    {"print (whatIs(\"ls\") + \"|\" + whatIs(\"sort\") + \"|\" + whatIs(\"noSuchThing\") + \"|\" + exists(\"tokenize\") + exists(\"noSuchThing\"));"
     "global proc typed() {} print (\"|\" + whatIs(\"typed\"));", "Command|Command|Unknown|10|Mel procedure entered interactively."},
    // What scripts ask of the application.
    {"print (`about -batch` + \" \" + `about -version` + \" \" + `about -apiVersion` + \" \" + `about -operatingSystem`);",
     "1 2018 20180000 linux64"},
    {"createNode file -n f; print (\"\" + `attributeQuery -node f -exists fileTextureName` + `attributeQuery -node f -exists nope` + \" \""
     " + `attributeQuery -n f -at outColor` + \" \" + `attributeQuery -n f -at ftn` + \" \" + `attributeQuery -n f -niceName outColor` + \" \""
     " + `attributeQuery -type file -usedAsFilename ftn` + \" \" + `attributeQuery -n f -numberOfChildren uvCoord`);"
     "print `attributeQuery -n f -listChildren uvCoord`;", "10 float3 typed Out Color 1 2uCoord\nvCoord\n"},
    // Commands between -openChunk and -closeChunk undo and redo as one; with undo off nothing is queued.
    {"createNode file -n f; undoInfo -openChunk; setAttr f.alphaOffset 1; setAttr f.alphaOffset 2; undoInfo -closeChunk;"
     "undo; print `getAttr f.alphaOffset`; redo; print `getAttr f.alphaOffset`;"
     "undoInfo -stateWithoutFlush off; setAttr f.alphaOffset 3; print `undoInfo -q -state`; undoInfo -swf on; undo; print `getAttr f.alphaOffset`;",
     "0200"},
    // Script jobs run on their condition; -runOnce ends after one run, -kill and a new scene end them.
    {"createNode file -n f; int $j = `scriptJob -ac \"f.alphaOffset\" \"print a\"`; setAttr f.alphaOffset 1; setAttr f.alphaIsLuminance 1;"
     "scriptJob -runOnce true -ac f.defaultColor \"print c\"; setAttr f.defaultColor 1 0 0; setAttr f.defaultColorR 0.5;"
     "scriptJob -kill $j; setAttr f.alphaOffset 2; print (`scriptJob -exists $j`);"
     "int $t = `scriptJob -killWithScene -timeChange \"print t\"`; currentTime 5; file -f -new; currentTime 6; print (`scriptJob -exists $t`);",
     "ac0t0"},
    // gmatch backtracks over stars without going exponential.
    {"print (gmatch(\"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaab\","
     " \"*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*c\")); print (gmatch(\"file12.png\", \"file*.p?g\"));", "01"},
};

class Mel : public HostTest {};

// Runs the whole table through one session and compares the output exactly, so a stray line break
// fails a case as surely as a wrong value.
TEST_F(Mel, ValidScriptsPrintTheirResults) {
  for (const auto& c : kValid) {
    mimpl::Session::get().log.clear();
    bool ok = run(c.script);
    EXPECT_TRUE(ok) << c.script << "\n" << errors();
    EXPECT_EQ(output(), c.output) << c.script;
    // Many scripts create a node named f, so the scene is emptied before the next one needs that
    // name.
    run("file -f -new;");
  }
}

// Here error is a part of the message to find, and printedBefore is the exact output up to the
// point where the script stopped.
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
    // Runaway recursion and growth end in an error, not a crash.
    {"proc r() { r(); } r();", "Stack overflow", ""},
    {"global proc ev() { eval(\"ev()\"); } ev();", "Stack overflow", ""},
    {"string $s = \"x\"; while (1) $s = $s + $s; print \"never\";", "Out of memory.", ""},
    {"string $a[] = {\"x\"}; while (1) $a = $a + $a;", "Out of memory.", ""},
    {"createNode file -n f; setAttr f.alphaOffset;", "setAttr: No data was provided. The attribute 'f.alphaOffset' was not changed.", ""},
    {"createNode file -n f; setAttr -type \"string\" f.ftn;", "No data was provided", ""},
    {"print (match(\"(\", \"x\"));", "match: invalid regular expression \"(\".", ""},
    {"string $p[]; tokenize \"a b\" $q;", "\"$q\" is an undeclared variable.", ""},
    {"int $i[]; tokenize \"a b\" $i;", "tokenize: \"$i\" is not a string array.", ""},
    {"print (abs());", "Wrong number of arguments on call to abs.", ""},
    {"string $s = \"aaaa\"; int $round; for ($round = 0; $round < 14; $round++) $s = substituteAllString($s, \"a\", \"aaaa\"); print \"never\";",
     "substituteAllString: Out of memory.", ""},
    {"createNode file -n f; attributeQuery -n f -at nope;", "attributeQuery: No attribute named nope.", ""},
    {"scriptJob -kill 123456;", "scriptJob: job 123456 does not exist.", ""},
    {"scriptJob -ac nowhere.x \"print 1\";", "No object matches name: nowhere.x", ""},
    {"setAttr nothing.here 1;", "No object matches name: nothing.here", ""},
    {"createNode noSuchType;", "Unknown object type: noSuchType", ""},
    {"createNode file -n f; setAttr f.alphaOffset abc;", "expected data of type float", ""},
    {"createNode file -bogus;", "Invalid flag '-bogus'", ""},
    {"currentTime abc;", "currentTime: invalid time 'abc'.", ""},
};

TEST_F(Mel, InvalidScriptsStopWithAnErrorNamingTheFault) {
  for (const auto& c : kInvalid) {
    mimpl::Session::get().log.clear();
    // Running on is a failure in itself, even if the right message was logged on the way.
    EXPECT_FALSE(run(c.script)) << c.script;
    EXPECT_NE(errors().find(c.error), std::string::npos) << c.script << "\ngot: " << errors();
    EXPECT_EQ(output(), c.printedBefore) << c.script;
    run("file -f -new;");
  }
}

// Covers three shapes of nesting: brackets, a long chain of additions and open blocks. The chain
// has no brackets inside one another, yet it is held to the same limit.
TEST_F(Mel, DeepNestingIsASyntaxErrorNotACrash) {
  const std::string cases[] = {"print " + std::string(200000, '(') + "1;", "print (1" + [] {
    std::string chain;
    for (int i = 0; i < 200000; ++i) chain += "+1";
    return chain;
  }() + ");", std::string(100000, '{')};
  for (auto& script : cases) {
    mimpl::Session::get().log.clear();
    EXPECT_FALSE(run(script));
    EXPECT_NE(errors().find("nesting too deep"), std::string::npos) << errors();
  }
  // Long chains within the limit still run.
  std::string sum = "print (0";
  // The sum starts from 0 and adds 1 five hundred times, so the printed 500 also shows that no
  // term was dropped.
  for (int i = 0; i < 500; ++i) sum += "+1";
  EXPECT_EQ(printed(sum + ");"), "500");
}

// Each run of the file raises a global counter and then sources the same file again, so only the
// stack limit can end it.
TEST_F(Mel, AScriptThatSourcesItselfStopsWithAStackOverflow) {
  std::string path = scratchFolder() + "/self.mel";
  // The temporary stream closes at the end of this statement, so the file is complete before it is
  // sourced.
  std::ofstream(path) << "global int $gDepth; $gDepth++;\nsource \"" << path << "\";\n";
  mimpl::Session::get().log.clear();
  EXPECT_FALSE(run("source \"" + path + "\";"));
  EXPECT_NE(errors().find("Stack overflow"), std::string::npos) << errors();
  // The error passes back through many nested source calls and must still be logged just once.
  EXPECT_EQ(mimpl::Session::get().log.texts(mimpl::MessageLog::Error).size(), 1u) << errors();
  mimpl::Session::get().log.clear();
  // The global keeps its value after the script has stopped. A count above 100 shows that the
  // nesting was real and not refused at the first level.
  EXPECT_EQ(printed("global int $gDepth; print ($gDepth > 100);"), "1");
}

// Works on real files in a scratch folder and reads the results as digits in one string.
TEST_F(Mel, FileSystemCommandsSeeAndChangeTheFolder) {
  std::string folder = scratchFolder();
  // The names are created out of order and with one other extension, so the listing has to sort as
  // well as filter. A missing folder gives an empty list instead of an error.
  for (const char* name : {"b.ma", "a.ma", "c.txt"}) std::ofstream(folder + "/" + name) << "x";
  std::string f = "\"" + folder + "\"";
  EXPECT_EQ(printed("print `getFileList -folder " + f + " -filespec \"*.ma\"`; print (size(`getFileList -folder \"/no/such\"`));"),
            "a.ma\nb.ma\n0");
  // The digits group by line. 110: a.ma is a file, the folder is a folder and not a file. 11: the
  // rename succeeds and d.ma exists; the new name comes before the old one. 10: the delete
  // succeeds and the file is gone. 11: x/y is made in one call, missing parent included. The last
  // 0 is the delete of a file that was never there.
  EXPECT_EQ(printed("print (\"\" + `filetest -f \"" + folder + "/a.ma\"` + `filetest -d " + f + "` + `filetest -f " + f + "`);"
                    "print (\"\" + `sysFile -rename \"" + folder + "/d.ma\" \"" + folder + "/a.ma\"` + `filetest -f \"" + folder + "/d.ma\"`);"
                    "print (\"\" + `sysFile -delete \"" + folder + "/d.ma\"` + `filetest -f \"" + folder + "/d.ma\"`);"
                    "print (\"\" + `sysFile -makeDir \"" + folder + "/x/y\"` + `filetest -d \"" + folder + "/x/y\"`);"
                    "print `sysFile -delete \"" + folder + "/none\"`;"),
            "1101110110");
  EXPECT_EQ(printed("float $t = `timerX`; pause -seconds 0.01; print (`timerX -startTime $t` >= 0.01);"), "1");
}

// Checks the order within one pass and that work queued during a pass waits for the next. Were it
// run in the same pass, a command that queues itself again would keep the pass from ending.
TEST_F(Mel, IdleCommandsQueuedDuringAPassRunInTheNext) {
  mimpl::Session& session = mimpl::Session::get();
  // The command printing 0 is queued last but asks to be evaluated next, so it moves ahead of 1
  // and 2. The command printing 1 queues another, printing 3, while it runs.
  ASSERT_TRUE(run("evalDeferred \"print 1; evalDeferred \\\"print 3\\\";\"; evalDeferred -lowestPriority \"print 2\";"
                  "evalDeferred -evaluateNext \"print 0\";")) << errors();
  // A C++ task (MGlobal::executeTaskOnIdle) keeps its place among the MEL commands.
  session.idle.push([&session] { session.log.output("T"); });
  // The list holds the three MEL commands and leaves out the C++ task, although the pass below
  // counts all four.
  EXPECT_EQ(printed("print (size(`evalDeferred -list`));"), "3");
  EXPECT_EQ(session.idle.run(), 4);
  // The leading 3 is the list size printed above, not the deferred command. The pass itself prints
  // 0, 1, 2 and T.
  EXPECT_EQ(output(), "3012T");
  EXPECT_EQ(session.idle.run(), 1);
  EXPECT_EQ(output(), "3012T3");
}

// Waits in a script while the main thread goes on serving the idle queue, which is the only way
// the other thread's command can run during the wait.
TEST_F(Mel, HostWaitProcessesTheIdleQueueUntilItsConditionHolds) {
  mimpl::Session& session = mimpl::Session::get();
  ASSERT_TRUE(run("global int $gArrived = 0;"));
  // The count is taken before the thread starts, so the command it queues is sure to raise it past
  // this value.
  int before = 0;
  ASSERT_TRUE(MGlobal::executeCommand("hostWait -q -idleCount", before));
  // A result delivered from another thread through the idle queue, as a render thread does.
  std::thread producer([] { MGlobal::executeCommandOnIdle("global int $gArrived; $gArrived = 1;"); });
  // The result is kept and checked only after the join. An assertion that left the test here would
  // destroy a thread still to be joined, which ends the program.
  bool waited = run("hostWait -timeout 20 -condition \"global int $gArrived; $gArrived\";");
  producer.join();
  EXPECT_TRUE(waited) << errors();
  EXPECT_EQ(printed("global int $gArrived; print $gArrived;"), "1");
  // One idle command has run since the count was taken, so this wait has its condition met already
  // and should return without using its 20 seconds.
  ASSERT_TRUE(run("hostWait -t 20 -idleCount " + std::to_string(before + 1) + ";")) << errors();

  // Waits that cannot end fail with an error once their time is up; a failing condition fails at once.
  const std::pair<const char*, const char*> failures[] = {
      {"hostWait -t 0.05 -c \"0\";", "hostWait: timed out after 0.05 seconds waiting for 0"},
      {"hostWait -t 0.05 -ic 1000000;", "timed out"},
      {"hostWait -t 20 -c \"noSuchCommand\";", "hostWait: the condition failed: noSuchCommand"},
      {"hostWait -t -1;", "-timeout must be between 0"},
      {"pause -seconds -2;", "pause: -seconds must be between 0"}};
  for (auto& [mel, error] : failures) {
    session.log.clear();
    EXPECT_FALSE(run(mel)) << mel;
    EXPECT_NE(errors().find(error), std::string::npos) << mel << "\n" << errors();
  }
  // pause keeps the idle queue running while it waits.
  ASSERT_TRUE(run("evalDeferred \"print paused\"; pause -seconds 0.02;"));
  // Nothing here drains the queue by hand, so the text can only have been printed while the pause
  // was waiting.
  EXPECT_NE(output().find("paused"), std::string::npos);
}

// Sets variables of several types, then saves and restores them, comparing what one script prints
// before and after.
TEST_F(Mel, OptionVariablesChangeAsAskedAndReadBackFromTheirFile) {
  mimpl::Session& session = mimpl::Session::get();
  // The variables belong to the shared session and are not part of the scene, so they are emptied
  // here and again at the end. Otherwise the list of names printed by the probe could hold
  // leftovers.
  session.optionVars.values().clear();
  ASSERT_TRUE(run("optionVar -iv i 3 -fv f 0.1 -sv s \"say \\\"hi\\\"\\n\" -sva list a -sva list b -iva ints 1 -iva ints 2;"
                  "optionVar -fva floats 1e-300 -fva floats -2.5; optionVar -sv gone x; optionVar -rm gone; optionVar -rfa ints 0;"))
      << errors();
  // Prints single values, array sizes, whether the removed variable exists, the array contents and
  // the names. The 210 in the expected text is two entries in list, one in ints after the entry at
  // index 0 was removed, and 0 for gone.
  const char* probe =
      "print (`optionVar -q i` + \"|\" + `optionVar -q f` + \"|\" + `optionVar -q s` + \"|\" + `optionVar -as list` + `optionVar -as ints`"
      " + `optionVar -ex gone` + \"|\"); print `optionVar -q list`; print `optionVar -q floats`; print `optionVar -l`;";
  std::string before = printed(probe);
  EXPECT_EQ(before, "3|0.1|say \"hi\"\n|210|a\nb\n1e-300\n-2.5\nf\nfloats\ni\nints\nlist\ns\n");
  // What is saved reads back to the same values, to the last bit of every float.
  std::string saved = session.optionVars.serialize();
  session.optionVars.values().clear();
  ASSERT_TRUE(run(saved)) << saved << errors();
  EXPECT_EQ(printed(probe), before);
  // Printing shows only about ten digits and could hide a small loss, so the stored number is
  // compared directly.
  EXPECT_EQ(session.optionVars.values()["f"].f, 0.1);
  ASSERT_TRUE(run("optionVar -ca list;"));
  // A cleared array has size 0, and asking for a variable that does not exist gives 0 instead of
  // an error.
  EXPECT_EQ(printed("print (\"\" + `optionVar -as list` + `optionVar -q missing`);"), "00");
  session.optionVars.values().clear();
}

}  // namespace
