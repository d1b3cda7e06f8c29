// Whole-file reading and atomic writing: only bounded regular files are read; writes replace the target
// in one step and leave nothing behind when they fail.
#include "core/fileio.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <dirent.h>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace Qor::Maya::Core;

// Gives each test its own folder under /tmp. The entries() listing serves both for the clean-up
// and for checking that a write left no extra file.
class FileIo : public ::testing::Test {
protected:
  void SetUp() override {
    char pattern[] = "/tmp/morvane-fileio-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    mFolder = pattern;
  }
  void TearDown() override {
    // remove deletes a link itself and not its target, so the order of the names does not matter.
    // The folder can go only once it is empty.
    for (const std::string& name : entries()) std::remove((mFolder + "/" + name).c_str());
    ::rmdir((mFolder + "/sub").c_str());
    ::rmdir(mFolder.c_str());
  }
  // Returns bare names in whatever order readdir gives them. Hidden files are included, so a
  // leftover such as ".name.tmp" shows up in the counts.
  std::vector<std::string> entries() const {
    std::vector<std::string> names;
    if (DIR* dir = ::opendir(mFolder.c_str())) {
      while (dirent* entry = ::readdir(dir))
        if (std::string(entry->d_name) != "." && std::string(entry->d_name) != "..") names.push_back(entry->d_name);
      ::closedir(dir);
    }
    return names;
  }
  std::string mFolder;
};

TEST_F(FileIo, ReadsOnlyBoundedRegularFiles) {
  const std::string path = mFolder + "/text.cfg";
  // The explicit length keeps the zero byte, so a reader that stops at it would return only "a".
  // The file is exactly 3 bytes, which also shows that the limit of 3 is inclusive.
  std::ofstream(path, std::ios::binary) << std::string("a\0b", 3);
  std::string content = "untouched";
  ASSERT_TRUE(readRegularFile(path, 3, content));
  EXPECT_EQ(content, std::string("a\0b", 3));

  // This marker must survive all the failing reads below; it is compared once at the end.
  content = "untouched";
  EXPECT_FALSE(readRegularFile(path, 2, content));  // larger than the limit
  EXPECT_FALSE(readRegularFile(mFolder, 1 << 20, content));
  // The device never reaches an end and is no regular file, so it has to be refused by its type.
  EXPECT_FALSE(readRegularFile("/dev/zero", 1 << 20, content));
  EXPECT_FALSE(readRegularFile(mFolder + "/missing", 1 << 20, content));
  const std::string pipe = mFolder + "/pipe";
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  EXPECT_FALSE(readRegularFile(pipe, 1 << 20, content));  // returns at once, nobody writes the pipe
  EXPECT_EQ(content, "untouched");
}

TEST_F(FileIo, WritesReplaceTheTargetAndLeaveNoTemporary) {
  const std::string path = mFolder + "/morvane.cfg";
  std::ofstream(path) << "old";
  ASSERT_TRUE(writeFileAtomically(path, "new content\n"));
  std::string content;
  ASSERT_TRUE(readRegularFile(path, 1 << 20, content));
  EXPECT_EQ(content, "new content\n");
  // Comparing the whole listing also catches a temporary file left beside the target.
  EXPECT_EQ(entries(), std::vector<std::string>{"morvane.cfg"});

  // A target that cannot be replaced (a non-empty folder) stays as it is, and nothing is left behind.
  ASSERT_EQ(::mkdir((mFolder + "/sub").c_str(), 0777), 0);
  std::ofstream(mFolder + "/sub/keep") << "x";
  EXPECT_FALSE(writeFileAtomically(mFolder + "/sub", "text"));
  EXPECT_FALSE(writeFileAtomically(mFolder + "/missing/file", "text"));
  // The file inside has to go before TearDown, which can remove "sub" only when it is empty.
  std::remove((mFolder + "/sub/keep").c_str());
  // The two entries are morvane.cfg and sub.
  EXPECT_EQ(entries().size(), 2u);
}

TEST_F(FileIo, WritesThroughLinksAndRefusesWhatIsNotARegularFile) {
  const std::string target = mFolder + "/presets.xml";
  const std::string link = mFolder + "/link.xml";
  std::ofstream(target) << "old";
  ASSERT_EQ(::symlink(target.c_str(), link.c_str()), 0);
  ASSERT_TRUE(writeFileAtomically(link, "new"));
  struct stat info {};
  // lstat looks at the link itself. Renaming a new file onto the link's path would have turned it
  // into a regular file.
  ASSERT_EQ(::lstat(link.c_str(), &info), 0);
  EXPECT_TRUE(S_ISLNK(info.st_mode));
  std::string content;
  ASSERT_TRUE(readRegularFile(target, 1 << 20, content));
  EXPECT_EQ(content, "new");

  const std::string pipe = mFolder + "/pipe";
  const std::string dangling = mFolder + "/dangling";
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  ASSERT_EQ(::symlink((mFolder + "/nowhere").c_str(), dangling.c_str()), 0);
  // A rename over a pipe would succeed and destroy it, so the refusal needs a check of the
  // target's type beforehand.
  EXPECT_FALSE(writeFileAtomically(pipe, "text"));
  EXPECT_FALSE(writeFileAtomically(dangling, "text"));
  ASSERT_EQ(::lstat(pipe.c_str(), &info), 0);
  EXPECT_TRUE(S_ISFIFO(info.st_mode));
  ASSERT_EQ(::lstat(dangling.c_str(), &info), 0);
  EXPECT_TRUE(S_ISLNK(info.st_mode));
  // The four are presets.xml, link.xml, pipe and dangling.
  EXPECT_EQ(entries().size(), 4u);  // nothing left behind
}

TEST(TemporaryPath, StaysInTheFolderAndKeepsTheExtension) {
  const std::string temporary = temporaryPathBeside("/a/b/image.png", 3);
  // rfind limited to position 0 is a prefix test: same folder, a leading dot, then the full old
  // name.
  EXPECT_EQ(temporary.rfind("/a/b/.image.png.tmp", 0), 0u) << temporary;
  EXPECT_EQ(temporary.substr(temporary.size() - 4), ".png");
  // The number makes the difference, so two writers of one target need different numbers.
  EXPECT_NE(temporary, temporaryPathBeside("/a/b/image.png", 4));
  // A dot in a folder name is no extension.
  const std::string plain = temporaryPathBeside("/a.b/name", 0);
  EXPECT_EQ(plain.rfind("/a.b/.name.tmp", 0), 0u) << plain;
  // The search starts after the slash at index 4, so another slash would mean that the file had
  // left "/a.b".
  EXPECT_EQ(plain.find('/', 5), std::string::npos) << plain;
}

}  // namespace
