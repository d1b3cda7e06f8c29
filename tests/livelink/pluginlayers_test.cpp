// The live-link plug-in's layers in process: type-id order and dispatch, the link's state machine around
// the real library, the process-wide Qt instances, signals from the library's thread delivered on the
// main thread, and the MEL text made of received paths.
#include "framework/dispatchtable.h"
#include "framework/link.h"
#include "maya/loadarchivecommand.h"
#include "qt/linkexport.h"
#include "qt/linkmodule.h"
#include "qt/linksystem.h"

#include <morvane_link.h>

#include <QCoreApplication>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace {

namespace Framework = Qor::Link::Framework;
namespace LinkQt = Qor::Link::Qt;
using Framework::TypeId;

struct OrderCase {
  TypeId a, b;
  bool less;
};

TEST(TypeIdOrder, ComparesFourUnsignedWordsInMemoryOrderFirstWordFirst) {
  const OrderCase cases[] = {
      // Little-endian words: 0x00000001 < 0x00000100 although the first byte is larger.
      {{0x01, 0x00}, {0x00, 0x01}, true},
      {{0x00, 0x01}, {0x01, 0x00}, false},
      // The first word decides before any later one.
      {{0x00, 0, 0, 0, 0xff, 0xff}, {0x01}, true},
      // Unsigned: a top bit makes a word larger.
      {{0, 0, 0, 0x80}, {0xff, 0xff, 0xff, 0x7f}, false},
      // The last word decides between otherwise equal ids.
      {{0}, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}, true},
      {Framework::kLoadArchive, Framework::kLoadArchive, false},
  };
  for (const OrderCase& c : cases) EXPECT_EQ(Framework::TypeIdLess()(c.a, c.b), c.less);
}

std::vector<std::string> gCalls;
void firstHandler(uint32_t, const uint8_t*, const char* payload) { gCalls.push_back(std::string("first ") + payload); }
void secondHandler(uint32_t, const uint8_t*, const char* payload) { gCalls.push_back(std::string("second ") + payload); }

TEST(DispatchTable, KeepsTheFirstHandlerOfATypeAndIgnoresUnknownTypes) {
  auto& table = Framework::DispatchTable::instance();
  const TypeId type = {9, 9, 9};
  gCalls.clear();
  table.add(type, firstHandler);
  table.add(type, secondHandler);
  table.dispatch(1, type.data(), "a");
  const TypeId unknown = {7};
  table.dispatch(1, unknown.data(), "b");
  table.remove(type);
  table.dispatch(1, type.data(), "c");
  EXPECT_EQ(gCalls, (std::vector<std::string>{"first a"}));
}

// The library in a private runtime folder on a port chosen at run time.
class LinkLayers : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    static int argc = 1;
    static char name[] = "pluginlayers";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance()) new QCoreApplication(argc, argv);
  }
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "linklayers-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    mRuntime = pattern;
    setenv("XDG_RUNTIME_DIR", mRuntime.c_str(), 1);
    setenv("MORVANE_LINK_PORT", "0", 1);
  }
  void TearDown() override {
    Framework::shutdownLink();
    std::filesystem::remove_all(mRuntime);
  }
  // Processes Qt events until `done` or ten seconds have passed.
  template <typename Done>
  bool processEventsUntil(Done done) {
    for (auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
         std::chrono::steady_clock::now() < deadline;) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
      if (done()) return true;
    }
    return false;
  }
  std::string mRuntime;
  // Outlive the link's shutdown in TearDown, which reaches the registered applications.
  Framework::Export mExportApplication;
  Framework::System mSystemApplication;
};

TEST_F(LinkLayers, StateMachineAdmitsEachStepOnlyFromItsState) {
  Framework::Export& exportApplication = mExportApplication;
  Framework::System& systemApplication = mSystemApplication;
  EXPECT_FALSE(Framework::registerApplication(nullptr));
  EXPECT_TRUE(Framework::registerApplication(&exportApplication));
  EXPECT_FALSE(Framework::registerApplication(&exportApplication));
  EXPECT_TRUE(Framework::registerApplication(&systemApplication));
  EXPECT_FALSE(Framework::shutdownLink());

  ASSERT_TRUE(Framework::initializeLink("Layers"));
  EXPECT_EQ(Framework::linkState(), Framework::LinkState::kRunning);
  EXPECT_FALSE(Framework::initializeLink("Layers"));
  EXPECT_FALSE(Framework::registerApplication(&systemApplication));

  ASSERT_TRUE(Framework::shutdownLink());
  EXPECT_EQ(Framework::linkState(), Framework::LinkState::kIdle);
  EXPECT_FALSE(Framework::shutdownLink());
  // The set was emptied: the same application registers again, and the link starts again.
  EXPECT_TRUE(Framework::registerApplication(&exportApplication));
  EXPECT_TRUE(Framework::initializeLink("Layers"));
}

TEST_F(LinkLayers, ALibraryThatFailsToStartLeavesTheLinkInitialisingForGood) {
  EXPECT_EXIT(
      {
        bool started = Framework::initializeLink("");  // the library refuses an empty name
        bool stuck = Framework::linkState() == Framework::LinkState::kInitializing;
        bool locked = !Framework::initializeLink("Layers") && !Framework::shutdownLink() &&
                      !Framework::registerApplication(nullptr);
        // _Exit: the forked child has none of the threads that exit handlers of loaded libraries wait for.
        std::_Exit(!started && stuck && locked ? 0 : 1);
      },
      testing::ExitedWithCode(0), "");
}

TEST_F(LinkLayers, OnlyTheFirstObjectOfAKindBecomesTheInstance) {
  LinkQt::LinkExport first, second;
  first.attachApplication();
  second.attachApplication();
  ASSERT_NE(first.application(), nullptr);
  EXPECT_EQ(second.application(), nullptr);

  // Once detached, its handlers reach no object any more.
  int emitted = 0;
  QObject::connect(&first, &LinkQt::LinkExport::recvLoadMvnar, [&] { ++emitted; });
  first.application()->registerHandlers();
  auto& table = Framework::DispatchTable::instance();
  table.dispatch(1, Framework::kLoadArchive.data(), "/before.mvnar");
  first.detachApplication();
  EXPECT_EQ(first.application(), nullptr);
  table.dispatch(1, Framework::kLoadArchive.data(), "/after.mvnar");
  EXPECT_EQ(emitted, 1);
  table.remove(Framework::kLoadArchive);
  table.remove(Framework::kUpdateArchive);

  // The instance is free again.
  second.attachApplication();
  EXPECT_NE(second.application(), nullptr);
}

// Messages arrive on the library's thread; the signals reach their receivers on the main thread.
TEST_F(LinkLayers, MessagesFromTheLibraryThreadAreDeliveredOnTheMainThread) {
  LinkQt::LinkModule module;
  LinkQt::LinkExport exporter;
  LinkQt::LinkSystem system;
  exporter.attachApplication();
  system.attachApplication();
  ASSERT_TRUE(module.registerApplication(exporter.application()));
  ASSERT_TRUE(module.registerApplication(system.application()));

  const std::thread::id mainThread = std::this_thread::get_id();
  bool offMainThread = false;
  std::vector<QString> loads, peers;
  std::vector<unsigned int> loadContexts;
  QObject receiver;
  QObject::connect(&exporter, &LinkQt::LinkExport::recvLoadMvnar, &receiver, [&](unsigned int context, QString path) {
    offMainThread |= std::this_thread::get_id() != mainThread;
    loads.push_back(path);
    loadContexts.push_back(context);
  });
  QObject::connect(&exporter, &LinkQt::LinkExport::recvUpdateMvnar, &receiver, [&](unsigned int, QString path) {
    loads.push_back("update " + path);
  });
  QObject::connect(&system, &LinkQt::LinkSystem::recvConnectionEstablished, &receiver, [&](unsigned int, QString name) {
    offMainThread |= std::this_thread::get_id() != mainThread;
    peers.push_back(name);
  });
  ASSERT_TRUE(module.initializeLink("Layers Host"));
  uint32_t endpoint = 0, outgoing = 0;
  ASSERT_TRUE(module.openDefaultTcp(&endpoint));
  ASSERT_TRUE(module.broadcastTcp());
  // This process also connects to its own endpoint, as a desktop tool would.
  ASSERT_TRUE(module.connectTcp(&outgoing));
  ASSERT_TRUE(module.writeLoadArchive(outgoing, "/déjà vu/archive.mvnar"));
  ASSERT_EQ(morvane_link_write_message(outgoing, Framework::kUpdateArchive.data(), "/updated.mvnar"),
            MORVANE_LINK_SUCCESS);
  ASSERT_TRUE(processEventsUntil([&] { return loads.size() == 2 && peers.size() == 2; }));
  EXPECT_FALSE(offMainThread);
  EXPECT_EQ(loads, (std::vector<QString>{QString::fromUtf8("/déjà vu/archive.mvnar"), "update /updated.mvnar"}));
  EXPECT_NE(loadContexts[0], outgoing);  // the endpoint's side of the connection
  EXPECT_EQ(peers, (std::vector<QString>{"Layers Host", "Layers Host"}));

  ASSERT_TRUE(module.shutdownLink());
  exporter.detachApplication();
  system.detachApplication();
}

struct CommandCase {
  const char* path;  // UTF-8
  const char* command;
  const char* problem;
};

TEST(LoadArchiveCommand, MakesOneMelStringLiteralOrNamesTheProblem) {
  const CommandCase cases[] = {
      {"/a/b.mvnar", "morvaneUtilityCreateAndLoad(\"/a/b.mvnar\");", ""},
      {"/with space/b.mvnar", "morvaneUtilityCreateAndLoad(\"/with space/b.mvnar\");", ""},
      {"/back\\slash", "morvaneUtilityCreateAndLoad(\"/back\\\\slash\");", ""},
      {"/q\"); quit; (\"", "morvaneUtilityCreateAndLoad(\"/q\\\"); quit; (\\\"\");", ""},
      {"/line\nbreak\ttab\r", "morvaneUtilityCreateAndLoad(\"/line\\nbreak\\ttab\\r\");", ""},
      {"/ünïcode/ß.mvnar", "morvaneUtilityCreateAndLoad(\"/ünïcode/ß.mvnar\");", ""},
      {"relative.mvnar", "", "\"relative.mvnar\" is not an absolute path"},
      {"", "", "\"\" is not an absolute path"},
      {"/bell\a", "", "the path holds a control character"},
      {"/del\x7f", "", "the path holds a control character"},
      {"/bad\xff\xfe", "", "the path is not valid UTF-8 text"},
  };
  for (const CommandCase& c : cases) {
    QString command, problem;
    bool made = Qor::Maya::Link::loadArchiveCommand(QString::fromUtf8(c.path), command, problem);
    EXPECT_EQ(made, *c.command != '\0') << c.path;
    EXPECT_EQ(command.toStdString(), c.command) << c.path;
    EXPECT_EQ(problem.toStdString(), c.problem) << c.path;
  }
}

}  // namespace
