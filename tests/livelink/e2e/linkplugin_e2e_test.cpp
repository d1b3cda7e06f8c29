// The live-link plug-in in mayahost -serve, driven from outside: archives sent with link-send reach the
// main plug-in's load command with their paths intact, peers without the token and malformed payloads
// change nothing, the commands report the versions and start the launcher, and the link starts again
// after the plug-in is reloaded. The load command is a MEL procedure here that prints what it receives.
#include "hostrun.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include <gtest/gtest.h>

namespace linke2e {
namespace {

// Prints each received path and ends the host once `count` have arrived.
std::string recordingLoadCommand(int count) {
  return "global int $gLoads = 0;\n"
         "global proc morvaneUtilityCreateAndLoad(string $path) {\n"
         "  global int $gLoads;\n"
         "  print (\"load: [\" + $path + \"]\\n\");\n"
         "  $gLoads++;\n"
         "  if ($gLoads >= " + std::to_string(count) + ") quit -f;\n"
         "}\n";
}

TEST(LinkPluginE2E, SentArchivesReachTheLoadCommandIntactAndNothingElseDoes) {
  HostRun host("load_messages");
  const std::string tricky = "with space \\ and \"quote\".mvnar";
  host.writeFile("archives/bricks.mvnar", "");
  host.writeFile("archives/" + tricky, "");
  host.writeFile("archives/last.mvnar", "");
  // Loading the plug-in again after unloading it starts the link again.
  host.start(recordingLoadCommand(3) +
             "loadPlugin morvanelink;\n"
             "unloadPlugin morvanelink;\n"
             "loadPlugin morvanelink;\n"
             "print \"serving\\n\";\n");
  // The host prints after the second load, whose announcement is then in place.
  ASSERT_TRUE(host.waitForOutput("serving\n"));
  const int port = std::stoi(host.announced("address"));
  const std::string token = host.announced("token");

  // A peer with a wrong token: closed, and its message is never run.
  EXPECT_TRUE(RawPeer(port).sendAndClose(std::string(64, '0'), {frame(kLoadArchiveType, "/intruder.mvnar")}));
  // An admitted peer with payloads that are not absolute UTF-8 paths, an update message (no slot listens
  // to it) and a message of a type nobody handles.
  const unsigned char unknown[16] = {0xaa, 0xbb};
  EXPECT_TRUE(RawPeer(port).sendAndClose(token, {frame(kLoadArchiveType, "relative/path.mvnar"),
                                                 frame(kLoadArchiveType, "/not-utf8-\xff\xfe.mvnar"),
                                                 frame(kLoadArchiveType, "/control\x01.mvnar"),
                                                 frame(kUpdateArchiveType, "/update.mvnar"),
                                                 frame(unknown, "/unknown.mvnar")}));

  std::string errors;
  EXPECT_EQ(host.linkSend({"archives/bricks.mvnar", host.folder() + "/archives/" + tricky, "archives/last.mvnar"},
                          &errors),
            0)
      << errors;
  ASSERT_EQ(host.finish(), 0) << host.err();
  const std::string archives = host.folder() + "/archives/";
  EXPECT_EQ(host.out(), "serving\n"
                        "load: [" + archives + "bricks.mvnar]\n"
                        "load: [" + archives + tricky + "]\n"
                        "load: [" + archives + "last.mvnar]\n");
  EXPECT_EQ(host.err(),
            "// Warning: Morvane Link - ignored a load-archive message: \"relative/path.mvnar\" is not an absolute "
            "path //\n"
            "// Warning: Morvane Link - ignored a load-archive message: the path is not valid UTF-8 text //\n"
            "// Warning: Morvane Link - ignored a load-archive message: the path holds a control character //\n");
  // The host withdrew its announcement when the link shut down.
  EXPECT_FALSE(std::filesystem::exists(host.folder() + "/runtime/morvane-link-tcp"));
}

// With the main plug-in loaded, an example archive sent from the desktop side becomes a graph node.
TEST(LinkPluginE2E, AnExampleArchiveSentWithLinkSendBecomesAGraphNode) {
  const std::string mainPlugin = std::string(MORVANE_BUILD_DIR) + "/module/plug-ins/morvanemaya.so";
  const std::string archive = std::string(MORVANE_BUILD_DIR) + "/examples/bricks.mvnar";
  if (!std::filesystem::exists(mainPlugin) || !std::filesystem::exists(archive))
    GTEST_SKIP() << "needs the main plug-in and the example archives";
  HostRun host("example_archive");
  // The menu procedures come from MEL scripts installed beside the plug-in; empty ones serve here.
  host.start("global proc MorvanePluginCreateMenuGui() {}\n"
             "global proc MorvanePluginDestroyMenuGui() {}\n"
             "loadPlugin morvanemaya;\n"
             "loadPlugin morvanelink;\n"
             "if (!`exists morvaneUtilityCreateAndLoad`) { print \"no load command\\n\"; quit -f; }\n"
             "print \"serving\\n\";\n"
             "hostWait -timeout 60 -condition \"size(`ls -type morvaneNode`) > 0\";\n"
             "print (\"graph nodes: \" + size(`ls -type morvaneNode`) + \"\\n\");\n"
             "quit -f;\n");
  if (!host.waitForOutput("serving\n")) {
    host.stop();
    if (host.out().find("no load command") != std::string::npos) GTEST_SKIP() << "the main plug-in lacks its load command";
    FAIL() << host.err();
  }
  std::string errors;
  EXPECT_EQ(host.linkSend({archive}, &errors), 0) << errors;
  ASSERT_EQ(host.finish(), 0) << host.err();
  EXPECT_NE(host.out().find("graph nodes: 1\n"), std::string::npos) << host.out();
}

struct LauncherCase {
  const char* name;
  bool launcherOnPath;
  const char* expectedResult;
};

class LinkPluginCommands : public testing::TestWithParam<LauncherCase> {};

TEST_P(LinkPluginCommands, ReportVersionsAndStartTheLauncherFoundOnPath) {
  const LauncherCase& c = GetParam();
  HostRun host(std::string("commands_") + c.name);
  if (std::filesystem::exists("/opt/Halvex/Morvane Launcher/Morvane Launcher"))
    GTEST_SKIP() << "a launcher is installed at the fixed location on this machine";
  const std::string marker = host.folder() + "/launched";
  // The host's current folder is on its PATH as ".", and holds a launcher that must never be started.
  host.writeFile("Morvane Launcher", "#!/bin/sh\ntouch '" + marker + "'\n", 0755);
  if (c.launcherOnPath)
    host.writeFile("launcher/Morvane Launcher",
                   "#!/bin/sh\necho \"$@\" > '" + marker + ".part'\n/bin/mv '" + marker + ".part' '" + marker + "'\n",
                   0755);
  std::filesystem::create_directories(host.folder() + "/launcher");
  host.start("loadPlugin morvanelink;\n"
             "print (`morvaneLinkGetPortalCliVersion` + \"\\n\");\n"
             "print (`morvaneLinkGetLinkVersion` + \"\\n\");\n"
             "print (`morvaneLinkOpenLauncher` + \"\\n\");\n"
             "quit -f;\n",
             ".:" + host.folder() + "/launcher:/usr/bin:/bin");
  ASSERT_EQ(host.finish(), 0) << host.err();
  EXPECT_EQ(host.out(), std::string("0.2.0\n1.0.0\n") + c.expectedResult + "\n");
  EXPECT_EQ(host.err(), "");
  if (c.launcherOnPath) {
    bool launched = false;
    for (auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
         !launched && std::chrono::steady_clock::now() < deadline;
         std::this_thread::sleep_for(std::chrono::milliseconds(5)))
      launched = std::filesystem::exists(marker);
    ASSERT_TRUE(launched);
    std::ifstream in(marker);
    std::string arguments;
    std::getline(in, arguments);
    EXPECT_EQ(arguments, "--open-source");
  } else {
    EXPECT_FALSE(std::filesystem::exists(marker));
  }
}

INSTANTIATE_TEST_SUITE_P(Launcher, LinkPluginCommands,
                         testing::Values(LauncherCase{"launcher_on_path", true, "0"},
                                         LauncherCase{"no_launcher", false, "1"}),
                         [](const testing::TestParamInfo<LauncherCase>& info) { return info.param.name; });

}  // namespace
}  // namespace linke2e
