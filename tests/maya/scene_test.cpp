// Scenes saved as Maya ASCII and opened again give the same graph.
#include "hostfixture.h"
#include "scratch.h"

#include <maya/MSceneMessage.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

namespace {

struct RoundTrip {
  const char* build;  // MEL that makes the scene
  const char* probe;  // MEL whose output must be the same before saving and after opening
};

// Each entry puts a different part of the format at risk. The first stores the path
// C:\dir\"q".png, which has both backslashes and quotes to escape. The keyframe scene is saved at
// time 3, between its keys at 1 and 5, so its probe also depends on the current time: read back at
// time 1, k.factor would be 2, the first key's value. The last one covers the default lists that
// shadingNode fills, and a locked attribute.
const RoundTrip kScenes[] = {
    {"createNode place2dTexture -n p; createNode file -n f; connectAttr p.outUV f.uvCoord; setAttr p.repeatUV 2 3;"
     "setAttr -type \"string\" f.fileTextureName \"C:\\\\dir\\\\\\\"q\\\".png\";",
     "print `getAttr f.repeatUV`; print `getAttr f.ftn`; print `listConnections -p true f.uvCoord`;"},
    {"createNode testNode -n n; addAttr -ln input_color -at float3 -uac n; addAttr -ln input_colorR -at float -p input_color n;"
     "addAttr -ln input_colorG -at float -p input_color n; addAttr -ln input_colorB -at float -p input_color n;"
     "setAttr n.input_color 0.25 0.5 1; addAttr -ln tags -dt stringArray -ct morvane_input n;"
     "setAttr n.tags -type stringArray 2 \"a b\" \"c\";",
     "print `getAttr n.input_color`; print `getAttr n.tags`; print `listAttr -ct morvane_input n`;"},
    {"createNode testNode -n k; setKeyframe -t 1 -v 2 k.factor; setKeyframe -t 5 -v 6 k.factor; currentTime 3;",
     "print `getAttr k.factor`; print `nodeType k_factor`; print `listConnections k.factor`;"},
    // Multi elements go on one line per run of indices, as Maya writes them; getAttr of the multi gives them all.
    {"createNode animCurveTU -n c; setAttr -s 3 \".ktv[0:1]\" 1 0.2 12 0.8; setAttr \".ktv[5]\" 24 0.5;",
     "print `getAttr c.ktv`; print `getAttr -s c.ktv`;"},
    {"shadingNode -asTexture -n tx file; shadingNode -asUtility -n ut place2dTexture; setAttr -l on tx.alphaOffset;",
     "print `listConnections defaultTextureList1`; print `listConnections defaultRenderUtilityList1`;"
     "print `getAttr -l tx.alphaOffset`;"},
};

class Scenes : public HostTest {
 protected:
  void SetUp() override {
    // The base fixture has to be ready before the plug-in that provides testNode can be loaded
    // into it.
    HostTest::SetUp();
    loadTestPlugin();
  }
};

// Reads in binary so that the text compares byte for byte with what was written. A file that
// cannot be opened gives an empty string, which makes the searches below fail rather than crash.
std::string fileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Each callback appends one digit, so the number records order as well as count: before then after
// gives 0, 5, 56, the other order gives 65, and a repeated message leaves more digits.
int gOpenMessages = 0;
void onBeforeOpen(void*) { gOpenMessages = gOpenMessages * 10 + 5; }
void onAfterOpen(void*) { gOpenMessages = gOpenMessages * 10 + 6; }

TEST_F(Scenes, SavedScenesOpenToTheSameGraph) {
  std::string path = std::string(MORVANE_BUILD_DIR) + "/tests/roundtrip.ma";
  for (const auto& scene : kScenes) {
    ASSERT_TRUE(run(scene.build)) << scene.build << errors();
    // The expected text is taken from the live scene, so the table needs no hand-written results.
    std::string before = printed(scene.probe);
    ASSERT_TRUE(run("file -rename \"" + path + "\"; file -save -type \"mayaAscii\";")) << errors();
    // Emptying the scene first makes sure that whatever the second probe finds came from the file.
    ASSERT_TRUE(run("file -f -new;"));
    ASSERT_TRUE(run("file -f -o \"" + path + "\";")) << errors();
    EXPECT_EQ(printed(scene.probe), before) << scene.build;
    // The next entry starts from an empty scene, so its node names cannot clash with the ones just
    // opened.
    run("file -f -new;");
  }
  std::remove(path.c_str());
}

TEST_F(Scenes, LinesMayaWritesAreRead) {
  std::string path = scratchFolder() + "/maya.ma";
  // The stream is a temporary, closed at the end of this statement, so the whole text is on disk
  // before the open. Some lines give only an element count, such as setAttr -s 2 ".lnk", and have
  // to be accepted without values.
  std::ofstream(path) << "//Maya ASCII 2018 scene\nrequires maya \"2018\";\n"
                         "requires -nodeType \"someNode\" \"somePlugin\" \"2.1.0\";\n"
                         "createNode animCurveTU -n \"c\";\n\trename -uid \"8F1A1B2C-4D5E-6F70-8192-A3B4C5D6E7F8\";\n"
                         "\tsetAttr -s 3 \".ktv[0:2]\"  1 0.2 12 0.8 24 0.5;\n"
                         "requires -nodeType \"otherNode\" -nodeType \"thirdNode\" \"otherPlugin\" \"1.0\";\n"
                         "fileInfo \"application\" \"maya\";\nfileInfo \"license\" \"student\";\n"
                         "createNode file -n \"f\";\n\tsetAttr \".ail\" yes;\n"
                         "createNode lightLinker -s -n \"lightLinker1\";\n\tsetAttr -s 2 \".lnk\";\n\tsetAttr -s 2 \".slnk\";\n"
                         "select -ne :renderPartition;\n\tsetAttr -s 2 \".st\";\n"
                         "relationship \"link\" \":lightLinker1\" \":initialShadingGroup.message\" \":defaultLightSet.message\";\n"
                         "select -ne :time1;\n\tsetAttr \".o\" 7;\n\tsetAttr \".unw\" 7;\n";
  ASSERT_TRUE(run("file -f -o \"" + path + "\";")) << errors();
  // A plug-in that is not there gives a warning only, and the open above still succeeds. The
  // second line names two node types before its plug-in, which must not be mistaken for one of
  // them.
  EXPECT_NE(warnings().find("The scene requires the plug-in \"somePlugin\""), std::string::npos) << warnings();
  EXPECT_NE(warnings().find("The scene requires the plug-in \"otherPlugin\""), std::string::npos) << warnings();
  EXPECT_EQ(printed("print `getAttr c.ktv`;"), "1\n0.2\n12\n0.8\n24\n0.5\n");
  // The 7 comes from the .o value set on time1, as the file has no currentTime command, and yes
  // reads back as 1.
  EXPECT_EQ(printed("string $license[] = `fileInfo -q license`; print (`currentTime -q` + \" \" + `getAttr f.ail` + \" \" + $license[0]);"),
            "7 1 student");
  ASSERT_TRUE(run("file -rename \"" + path + "\"; file -save;")) << errors();
  // The line was read with two spaces before the first value and comes back with one, so it is
  // written anew from the keys and not copied from the source.
  EXPECT_NE(fileText(path).find("\tsetAttr -s 3 \".ktv[0:2]\" 1 0.2 12 0.8 24 0.5;\n"), std::string::npos) << fileText(path);
  EXPECT_NE(fileText(path).find("fileInfo \"license\" \"student\";\n"), std::string::npos) << fileText(path);
}

// What a saved file holds, line by line as Maya writes it: the header, one requires line per plug-in
// naming its node types, booleans as yes and no (in multis too), and the time node's lines in place of
// a currentTime command.
TEST_F(Scenes, FilesAreWrittenAsMayaWritesThem) {
  std::string path = scratchFolder() + "/written.ma";
  // Both booleans are set away from their defaults, on from 1 to 0 and off from 0 to 1, so each
  // needs a setAttr line. Two testNode nodes are made to show that their plug-in still gets a
  // single requires line.
  ASSERT_TRUE(run("createNode testNode -n t; addAttr -ln on -at bool -dv 1 t; addAttr -ln off -at bool t; setAttr t.off 1;"
                  "setAttr t.on 0; addAttr -ln bits -at bool -m t; setAttr t.bits[0] 1; setAttr t.bits[1] 0; setAttr t.bits[2] 1;"
                  "createNode testNode -n u; currentTime 12; file -rename \"" + path + "\"; file -save;")) << errors();
  std::string text = fileText(path);
  // The date, the cut identifier and the system name change from run to run, so only their shape
  // is matched. The closing createNode shows that nothing else stands between the header and the
  // first node.
  EXPECT_TRUE(std::regex_search(text, std::regex("^//Maya ASCII 2018 scene\n//Name: written.ma\n//Last modified: "
                                                 "[A-Z][a-z]{2}, [A-Z][a-z]{2} [0-9]{2}, [0-9]{4} [0-9]{2}:[0-9]{2}:[0-9]{2} [AP]M\n"
                                                 "//Codeset: UTF-8\nrequires maya \"2018\";\n"
                                                 "requires -nodeType \"testNode\" \"testnodeplugin\" \"1.0\";\n"
                                                 "currentUnit -l centimeter -a degree -t film;\n"
                                                 "fileInfo \"application\" \"maya\";\nfileInfo \"product\" \"Maya 2018\";\n"
                                                 "fileInfo \"version\" \"2018\";\nfileInfo \"cutIdentifier\" \"[0-9]{12}-[0-9a-f]{10}\";\n"
                                                 "fileInfo \"osv\" \"Linux [^\"]+\";\ncreateNode")))
      << text;
  for (const char* line : {"\taddAttr -ci true -sn \"on\" -ln \"on\" -dv 1 -at \"bool\";\n", "\tsetAttr \".on\" no;\n",
                           "\tsetAttr \".off\" yes;\n", "\tsetAttr -s 3 \".bits[0:2]\" yes no yes;\n",
                           "select -ne :time1;\n\tsetAttr \".o\" 12;\n\tsetAttr \".unw\" 12;\n"})
    EXPECT_NE(text.find(line), std::string::npos) << line << text;
  EXPECT_EQ(text.find("currentTime"), std::string::npos) << text;
  ASSERT_TRUE(run("file -f -new; file -f -o \"" + path + "\";")) << errors();
  // The first three values are joined on one line without a line break, so the first element of
  // bits follows right after "12 ".
  EXPECT_EQ(printed("print (`getAttr t.on` + \" \" + `getAttr t.off` + \" \" + `currentTime -q` + \" \");"
                    "print `getAttr t.bits`;"),
            "0 1 12 1\n0\n1\n");
}

TEST_F(Scenes, OpeningFiresBeforeAndAfterOpenAroundTheRead) {
  std::string path = std::string(MORVANE_BUILD_DIR) + "/tests/messages.ma";
  ASSERT_TRUE(run("createNode file -n f; file -rename \"" + path + "\"; file -save;"));
  // The callbacks are added after the scene has been saved, so that only the open below can be
  // counted.
  MCallbackId before = MSceneMessage::addCallback(MSceneMessage::kBeforeOpen, onBeforeOpen);
  MCallbackId after = MSceneMessage::addCallback(MSceneMessage::kAfterOpen, onAfterOpen);
  gOpenMessages = 0;
  ASSERT_TRUE(run("file -f -o \"" + path + "\";"));
  EXPECT_EQ(gOpenMessages, 56);
  // The callbacks are global to the session and would go on counting the opens of later tests.
  MMessage::removeCallback(before);
  MMessage::removeCallback(after);
  std::remove(path.c_str());
}

TEST_F(Scenes, DamagedFilesFailWithAnError) {
  std::string path = std::string(MORVANE_BUILD_DIR) + "/tests/damaged.ma";
  // The cases are text that is no scene, a command cut off in the middle, a connection to a node
  // that does not exist, an attribute the file node lacks, an index range of a thousand million
  // elements for four values, and 100000 open brackets. The last two must end in an error without
  // running out of memory or stack.
  const std::string damaged[] = {"not a scene at all", "//Maya ASCII 2018 scene\ncreateNode file -n \"f\";\n\tsetAttr \".ftn\" -type",
                           "//Maya ASCII 2018 scene\ncreateNode file -n \"f\";\nconnectAttr \"f.oc\" \"nowhere.x\";",
                           "//Maya ASCII 2018 scene\ncreateNode file -n \"f\";\n\tsetAttr \".ktv[0:1]\" 1 2;",
                           // An index range far beyond the values given is refused before anything is made.
                           "//Maya ASCII 2018 scene\ncreateNode animCurveTU -n \"c\";\n\tsetAttr -s 2 \".ktv[0:999999999]\" 1 2 3 4;",
                           // Nesting beyond any real scene.
                           "//Maya ASCII 2018 scene\nprint " + std::string(100000, '(') + "1;"};
  for (const std::string& text : damaged) {
    std::ofstream(path, std::ios::binary) << text;
    // With the log emptied, the errors checked below can only come from this case.
    mimpl::Session::get().log.clear();
    EXPECT_FALSE(run("file -f -o \"" + path + "\";")) << text;
    EXPECT_FALSE(errors().empty()) << text;
  }
  EXPECT_FALSE(run("file -f -o \"/no/such/scene.ma\";"));
  std::remove(path.c_str());
}

// A line that fails is shown and the rest of the scene is read, as Maya does; the values meant for a
// node that could not be made or found go nowhere, and the open reports the errors.
TEST_F(Scenes, ReadingGoesOnPastLinesThatFail) {
  std::string path = scratchFolder() + "/partly.ma";
  std::ofstream(path) << "//Maya ASCII 2018 scene\nrequires maya \"2018\";\n"
                         "createNode file -n \"before\";\n\tsetAttr \".ao\" 0.25;\n"
                         "createNode noSuchType -n \"lost\";\n\tsetAttr \".ao\" 0.5;\n"
                         "createNode file -n \"after\";\n\tsetAttr \".ao\" 0.75;\n"
                         "select -ne :noSuchDefaultNode;\n\tsetAttr \".ao\" 1;\n"
                         "connectAttr \"before.oc\" \"after.dc\";\n";
  // The open returns failure, yet the nodes it could make stay in the scene, and the last check
  // reads them.
  EXPECT_FALSE(run("file -f -o \"" + path + "\";"));
  EXPECT_NE(errors().find("Unknown object type: noSuchType"), std::string::npos) << errors();
  EXPECT_NE(warnings().find("Errors have occurred while reading this scene"), std::string::npos) << warnings();
  // Had the lost values gone to the node made before them, before.ao would read 0.5 and after.ao
  // 1. The connection comes after both failures and must still be made.
  EXPECT_EQ(printed("print (`getAttr before.ao` + \" \" + `getAttr after.ao` + \" \");"
                    "print `listConnections -p 1 after.dc`;"),
            "0.25 0.75 before.outColor\n");
}

TEST_F(Scenes, DuplicateCopiesValuesDynamicAttributesAndInternalData) {
  ASSERT_TRUE(run("createNode testNode -n n; setAttr n.inValue 4; addAttr -ln extra -at double n; setAttr n.extra 2.5;"
                  "testNote n \"kept\"; createNode place2dTexture -n p; connectAttr p.outU n.factor;")) << errors();
  // The 0 is the number of connections on the copy: a plain duplicate does not take over the link
  // from p.outU. The note gains " (copy)", so it went through the node's own copying and not only
  // through its attributes.
  EXPECT_EQ(printed("string $d[] = `duplicate n`; print ($d[0] + \" \" + `getAttr n1.inValue` + \" \" + `getAttr n1.extra`"
                    " + \" \" + `testNote n1` + \" \" + size(`listConnections n1.factor`) + \" \" + `getAttr n1.outValue`);"),
            "n1 4 2.5 kept (copy) 0 8")
      << errors();
  // With -ic the copy is connected to the same source as the original, so p is listed.
  EXPECT_EQ(printed("string $d[] = `duplicate -ic -n kept n`; string $c[] = `listConnections kept.factor`;"
                    "print ($d[0] + \" \" + $c[0]);"),
            "kept p");
  EXPECT_EQ(printed("print `ls -sl`;"), "kept\n");
  // One undo takes back the latest duplicate only, so kept is gone while n1 stays.
  ASSERT_TRUE(run("undo;"));
  EXPECT_EQ(printed("print (`objExists kept` + \" \" + `objExists n1`);"), "0 1");
  ASSERT_TRUE(run("redo;"));
  // Redo has to bring back the internal note too, not just a node of that name.
  EXPECT_EQ(printed("print (`objExists kept` + `testNote kept`);"), "1kept (copy)");
  EXPECT_FALSE(run("duplicate noSuchNode;"));
}

TEST_F(Scenes, NodesReportTheirFilesAndTakeNewLocations) {
  ASSERT_TRUE(run("createNode testNode -n n; setAttr n.label -type \"string\" \"/old/tex/a.png\";"
                  "createNode file -n f; setAttr f.ftn -type \"string\" \"/old/tex/b.png\";"
                  "createNode file -n g; setAttr g.ftn -type \"string\" \"/old/tex/a.png\";"
                  "file -rename \"/work/s.ma\";")) << errors();
  // The scene itself comes first, and a.png is listed once although two nodes refer to it.
  EXPECT_EQ(printed("print `file -q -list`;"), "/work/s.ma\n/old/tex/a.png\n/old/tex/b.png\n");
  EXPECT_EQ(printed("print `filePathEditor -q -listDirectories \"\"`;"), "/old/tex\n");
  // The result is flat pairs of file and attribute, so here a.png appears twice, once for each
  // attribute that holds it.
  EXPECT_EQ(printed("print `filePathEditor -q -listFiles \"/old/tex/\" -withAttribute`;"),
            "a.png\nn.label\nb.png\nf.fileTextureName\na.png\ng.fileTextureName\n");
  // A new location keeps the file name and swaps the folder, and may be given for an attribute or
  // a whole node. Replacing a string edits the path in place: /old/tex/a.png becomes
  // /older/tex/a.png.
  ASSERT_TRUE(run("filePathEditor -repath \"/new\" n.label f; filePathEditor -replaceString \"old\" \"older\" g;")) << errors();
  EXPECT_EQ(printed("print (`getAttr n.label` + \" \" + `getAttr f.ftn` + \" \" + `getAttr g.ftn`);"),
            "/new/a.png /new/b.png /older/tex/a.png");
  EXPECT_FALSE(run("filePathEditor -repath \"/x\" n.noSuchKey;"));
  EXPECT_NE(errors().find("refers to no file"), std::string::npos);
}

TEST_F(Scenes, ASceneThatImportsItselfIsReadOnce) {
  std::string path = scratchFolder() + "/self.ma";
  // The file names its own path, so reading it without a check would never end.
  std::ofstream(path) << "//Maya ASCII 2018 scene\ncreateNode file -n \"once\";\nfile -import \"" << path << "\";\n";
  EXPECT_FALSE(run("file -f -o \"" + path + "\";"));
  EXPECT_NE(errors().find("imports itself"), std::string::npos) << errors();
  // The one node shows that the first read went through and the nested one added nothing.
  EXPECT_EQ(printed("print (size(`ls -type file`));"), "1");
}

TEST_F(Scenes, SavingNeverFollowsALinkAndKeepsTheFilesMode) {
  std::string folder = scratchFolder();
  std::string path = folder + "/scene.ma", victim = folder + "/victim.txt";
  std::ofstream(victim) << "keep me";
  std::ofstream(path) << "old";
  // 0640 is not what a new file usually gets, so finding it after the save means the mode was
  // carried over.
  chmod(path.c_str(), 0640);
  // Every name a temporary could take beside the scene is a link to the victim.
  for (const char* suffix : {".saving", ".tmp", "~", ".swp"}) symlink(victim.c_str(), (path + suffix).c_str());
  ASSERT_TRUE(run("createNode file -n f; file -rename \"" + path + "\"; file -save;")) << errors();
  EXPECT_EQ(fileText(victim), "keep me");
  EXPECT_EQ(fileText(path).rfind("//Maya ASCII 2018 scene", 0), 0u);
  struct stat st {};
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  size_t entries = 0;
  // Only names starting with "scene.ma." count, and the planted links are left out. symlink_status
  // looks at the entry itself, whereas status would follow a link and report the ordinary file
  // behind it.
  for (auto& e : std::filesystem::directory_iterator(folder)) entries += e.path().filename().string().rfind("scene.ma.", 0) == 0 &&
                                                                    !std::filesystem::is_symlink(e.symlink_status());
  EXPECT_EQ(entries, 0u) << "no temporary is left behind";
}

}  // namespace
