// mayahost's command line.
#include "options.h"

#include <gtest/gtest.h>

namespace {

// -command and -c append to one list, so the order on the command line is the order of the
// commands: ls, then quit.
TEST(HostOptions, ParsesEveryOptionInOrder) {
  const char* argv[] = {"mayahost", "-batch", "-file", "a.ma", "-script", "s.mel", "-command", "ls", "-c", "quit", "-serve"};
  mayahost::Options o;
  std::string error;
  // The count includes the program name and is written by hand, so it must change together with
  // the array.
  ASSERT_TRUE(mayahost::parseOptions(11, argv, o, error)) << error;
  EXPECT_TRUE(o.batch);
  EXPECT_TRUE(o.serve);
  EXPECT_EQ(o.scene, "a.ma");
  EXPECT_EQ(o.scripts, std::vector<std::string>{"s.mel"});
  EXPECT_EQ(o.commands, (std::vector<std::string>{"ls", "quit"}));
}

// The dialog timeout stays text, although it has to be numeric to be accepted, while the serve
// limit is converted to a number. 2.5 has an exact binary form, so plain equality works.
TEST(HostOptions, TakesTheDialogTimeoutScreenshotFolderAndServeLimit) {
  const char* argv[] = {"mayahost", "-dialogTimeout", "150", "-screenshotDir", "/tmp/shots", "-timeout", "2.5"};
  mayahost::Options o;
  std::string error;
  ASSERT_TRUE(mayahost::parseOptions(7, argv, o, error)) << error;
  EXPECT_EQ(o.dialogTimeout, "150");
  EXPECT_EQ(o.screenshotDir, "/tmp/shots");
  EXPECT_EQ(o.serveSeconds, 2.5);
}

// An option that needs a value fails when it is the last argument. For -timeout, zero, a decimal
// comma and "nan" are refused alike.
TEST(HostOptions, RejectsUnknownOptionsAndMissingValues) {
  struct Case {
    std::vector<const char*> argv;
    const char* error;
  } cases[] = {{{"mayahost", "-bogus"}, "mayahost: unknown option -bogus"},
               {{"mayahost", "-command"}, "mayahost: -command needs a value"},
               {{"mayahost", "-batch", "-file"}, "mayahost: -file needs a value"},
               {{"mayahost", "-dialogTimeout", "soon"}, "mayahost: -dialogTimeout needs a number of milliseconds"},
               {{"mayahost", "-screenshotDir"}, "mayahost: -screenshotDir needs a value"},
               {{"mayahost", "-timeout", "0"}, "mayahost: -timeout needs a positive number of seconds"},
               {{"mayahost", "-timeout", "2,5"}, "mayahost: -timeout needs a positive number of seconds"},
               {{"mayahost", "-timeout", "nan"}, "mayahost: -timeout needs a positive number of seconds"}};
  for (auto& c : cases) {
    // Fresh for each case, so a message left by the case before cannot satisfy the comparison.
    mayahost::Options o;
    std::string error;
    EXPECT_FALSE(mayahost::parseOptions(static_cast<int>(c.argv.size()), c.argv.data(), o, error));
    EXPECT_EQ(error, c.error);
  }
}

}  // namespace
