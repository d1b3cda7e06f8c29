/*
 * Gives the tests a base class over the shared session: it starts them in a new scene, runs MEL
 * for them and reads back what was logged, by kind of message. The log builds up from one call to
 * the next, so a test clears it before it looks for a particular message.
 */
#pragma once
// In-process access to the stand-in for tests: runs MEL and reads what it printed.
#include "system/session.h"

#include <gtest/gtest.h>

#include <string>

class HostTest : public ::testing::Test {
 protected:
  void SetUp() override {
    mimpl::Session& s = mimpl::Session::get();
    s.log.setEcho(false);
    // The new scene comes before both clears, so nothing it logs or queues for undo reaches the
    // test.
    ASSERT_TRUE(s.execute("file -f -new;", nullptr, false));
    s.log.clear();
    s.undo.flush();
  }
  static bool run(const std::string& mel) { return mimpl::Session::get().execute(mel); }
  static std::string output() {
    std::string out;
    for (auto& t : mimpl::Session::get().log.texts(mimpl::MessageLog::Output)) out += t;
    return out;
  }
  static std::string errors() {
    std::string out;
    for (auto& t : mimpl::Session::get().log.texts(mimpl::MessageLog::Error)) out += t + "\n";
    return out;
  }
  static std::string warnings() {
    std::string out;
    for (auto& t : mimpl::Session::get().log.texts(mimpl::MessageLog::Warning)) out += t + "\n";
    return out;
  }
  // Runs MEL and returns what it printed.
  static std::string printed(const std::string& mel) {
    mimpl::Session::get().log.clear();
    run(mel);
    return output();
  }
  static void loadTestPlugin() { ASSERT_TRUE(run("loadPlugin \"" TEST_PLUGIN_DIR "/testnodeplugin.so\";")) << errors(); }
};
