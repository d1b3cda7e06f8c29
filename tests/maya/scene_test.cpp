// Scenes saved as Maya ASCII and opened again give the same graph.
#include "hostfixture.h"

#include <maya/MSceneMessage.h>

#include <cstdio>
#include <fstream>

namespace {

struct RoundTrip {
  const char* build;  // MEL that makes the scene
  const char* probe;  // MEL whose output must be the same before saving and after opening
};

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
    {"shadingNode -asTexture -n tx file; shadingNode -asUtility -n ut place2dTexture; setAttr -l on tx.alphaOffset;",
     "print `listConnections defaultTextureList1`; print `listConnections defaultRenderUtilityList1`;"
     "print `getAttr -l tx.alphaOffset`;"},
};

class Scenes : public HostTest {
 protected:
  void SetUp() override {
    HostTest::SetUp();
    loadTestPlugin();
  }
};

int gOpenMessages = 0;
void onBeforeOpen(void*) { gOpenMessages = gOpenMessages * 10 + 5; }
void onAfterOpen(void*) { gOpenMessages = gOpenMessages * 10 + 6; }

TEST_F(Scenes, SavedScenesOpenToTheSameGraph) {
  std::string path = std::string(MORVANE_BUILD_DIR) + "/tests/roundtrip.ma";
  for (const auto& scene : kScenes) {
    ASSERT_TRUE(run(scene.build)) << scene.build << errors();
    std::string before = printed(scene.probe);
    ASSERT_TRUE(run("file -rename \"" + path + "\"; file -save -type \"mayaAscii\";")) << errors();
    ASSERT_TRUE(run("file -f -new;"));
    ASSERT_TRUE(run("file -f -o \"" + path + "\";")) << errors();
    EXPECT_EQ(printed(scene.probe), before) << scene.build;
    run("file -f -new;");
  }
  std::remove(path.c_str());
}

TEST_F(Scenes, OpeningFiresBeforeAndAfterOpenAroundTheRead) {
  std::string path = std::string(MORVANE_BUILD_DIR) + "/tests/messages.ma";
  ASSERT_TRUE(run("createNode file -n f; file -rename \"" + path + "\"; file -save;"));
  MCallbackId before = MSceneMessage::addCallback(MSceneMessage::kBeforeOpen, onBeforeOpen);
  MCallbackId after = MSceneMessage::addCallback(MSceneMessage::kAfterOpen, onAfterOpen);
  gOpenMessages = 0;
  ASSERT_TRUE(run("file -f -o \"" + path + "\";"));
  EXPECT_EQ(gOpenMessages, 56);
  MMessage::removeCallback(before);
  MMessage::removeCallback(after);
  std::remove(path.c_str());
}

TEST_F(Scenes, DamagedFilesFailWithAnError) {
  std::string path = std::string(MORVANE_BUILD_DIR) + "/tests/damaged.ma";
  const char* damaged[] = {"not a scene at all", "//Maya ASCII 2018 scene\ncreateNode file -n \"f\";\n\tsetAttr \".ftn\" -type",
                           "//Maya ASCII 2018 scene\ncreateNode file -n \"f\";\nconnectAttr \"f.oc\" \"nowhere.x\";",
                           "//Maya ASCII 2018 scene\ncreateNode file -n \"f\";\n\tsetAttr \".ktv[0:1]\" 1 2;"};
  for (const char* text : damaged) {
    std::ofstream(path, std::ios::binary) << text;
    mimpl::Session::get().log.clear();
    EXPECT_FALSE(run("file -f -o \"" + path + "\";")) << text;
    EXPECT_FALSE(errors().empty()) << text;
  }
  EXPECT_FALSE(run("file -f -o \"/no/such/scene.ma\";"));
  std::remove(path.c_str());
}

}  // namespace
