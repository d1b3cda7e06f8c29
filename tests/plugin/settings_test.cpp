// The configuration file: clamps, first occurrence, line trimming, round trip, and the resolution helpers.
#include "core/melstring.h"
#include "core/resolution.h"
#include "core/settings.h"
#include "core/versions.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <unistd.h>

namespace {

using Qor::Maya::Core::Settings;

// Checks how Settings reads and writes its configuration text, then the resolution, MEL string and
// linker version helpers, which need no file. A ConfigFile test gets a temporary folder of its
// own, and mPath names a file in it that exists only once something writes it. Reading tests put
// exact bytes there with write(), let readConfig parse them and compare the fields; writing tests
// fill a Settings, call writeConfig and look at the result through read() or a second Settings.
// The expected values lean on the defaults that the missing-file test pins down, since a line that
// is ignored shows up as an unchanged default.
class ConfigFile : public ::testing::Test {
protected:
  void SetUp() override {
    // mkdtemp replaces the X characters in place, so this has to be a writable array and not a
    // pointer to a literal.
    char pattern[] = "/tmp/morvane-settings-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    mFolder = pattern;
    mPath = mFolder + "/morvane.cfg";
  }
  // The file goes first because rmdir removes only an empty folder. A test that never wrote the
  // file is fine: the failed remove is ignored.
  void TearDown() override {
    std::remove(mPath.c_str());
    ::rmdir(mFolder.c_str());
  }
  // Binary mode keeps "\r\n" and control bytes exactly as given. The temporary stream closes at
  // the end of the statement, so the text is on disk before readConfig opens it, and opening
  // truncates, so a second write() replaces the first.
  void write(const std::string& text) { std::ofstream(mPath, std::ios::binary) << text; }
  std::string read() const {
    std::ifstream file(mPath, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
  }
  std::string mFolder;
  std::string mPath;
};

TEST_F(ConfigFile, MissingFileKeepsTheDefaults) {
  Settings settings;
  EXPECT_FALSE(settings.readConfig(mPath));
  EXPECT_EQ(settings.mEngineType, Qor::Maya::Core::EngineType_CPU);
  EXPECT_EQ(settings.mMemoryAmount, 512u);
  EXPECT_EQ(settings.mCoreCount, 32u);
  EXPECT_EQ(settings.mGlobalResolutionW, 512u);
  EXPECT_EQ(settings.mGlobalResolutionH, 512u);
  EXPECT_TRUE(settings.mLockResolution);
  EXPECT_TRUE(settings.mAutoBake);
  EXPECT_STREQ(settings.mWorkflow.asChar(), "Arnold");
  EXPECT_EQ(settings.mFiletype, 0u);
  EXPECT_EQ(settings.mCacheType, 0u);
  EXPECT_FALSE(settings.mBlockingRenders);
  EXPECT_STREQ(settings.mVersion, "2.1.0");
}

TEST_F(ConfigFile, NumbersAreClamped) {
  // The settings have two integer widths, so a row sets exactly one of the two member pointers and
  // leaves the other null.
  struct Case {
    const char* line;
    std::uint64_t Settings::*field64;
    std::uint32_t Settings::*field32;
    std::uint64_t expected;
  };
  // Negative numbers go to the lower bound instead of wrapping to a huge unsigned value: -5 gives
  // 512 for the memory amount, -3 gives 1 core. Resolutions are also rounded down to a power of
  // two, so 1000 becomes 512 and 5000 becomes 4096, and text that is no number ends at the minimum
  // as 0 does.
  const Case cases[] = {
      {"MemoryAmount:100", &Settings::mMemoryAmount, nullptr, 512},
      {"MemoryAmount:70000", &Settings::mMemoryAmount, nullptr, 65536},
      {"MemoryAmount:-5", &Settings::mMemoryAmount, nullptr, 512},
      {"MemoryAmount:2048", &Settings::mMemoryAmount, nullptr, 2048},
      {"CoreCount:0", &Settings::mCoreCount, nullptr, 1},
      {"CoreCount:-3", &Settings::mCoreCount, nullptr, 1},
      {"CoreCount:64", &Settings::mCoreCount, nullptr, 64},
      {"GlobalWidth:1000", nullptr, &Settings::mGlobalResolutionW, 512},
      {"GlobalWidth:1", nullptr, &Settings::mGlobalResolutionW, 256},
      {"GlobalWidth:5000", nullptr, &Settings::mGlobalResolutionW, 4096},
      {"GlobalHeight:0", nullptr, &Settings::mGlobalResolutionH, 256},
      {"GlobalHeight:abc", nullptr, &Settings::mGlobalResolutionH, 256},
      {"BakeType:7", nullptr, &Settings::mFiletype, 2},
      {"BakeType:-1", nullptr, &Settings::mFiletype, 0},
      {"CacheType:1", nullptr, &Settings::mCacheType, 1},
      {"CacheType:9", nullptr, &Settings::mCacheType, 2},
  };
  for (const Case& c : cases) {
    write(std::string(c.line) + "\n");
    // A fresh object for each row, so that a value read for an earlier row cannot satisfy a later
    // one.
    Settings settings;
    ASSERT_TRUE(settings.readConfig(mPath));
    const std::uint64_t value = c.field64 != nullptr ? settings.*c.field64 : settings.*c.field32;
    EXPECT_EQ(value, c.expected) << c.line;
  }
}

TEST_F(ConfigFile, EngineTypeAndBlockingRendersSetTheLoadedValuesToo) {
  write("EngineType:5\nBlockingRenders:3\n");
  Settings settings;
  ASSERT_TRUE(settings.readConfig(mPath));
  EXPECT_EQ(settings.mEngineType, Qor::Maya::Core::EngineType_GPU);
  EXPECT_EQ(settings.mLoadedEngineType, 1);
  EXPECT_TRUE(settings.mBlockingRenders);
  EXPECT_TRUE(settings.mLoadedBlockingRenders);
  // The same object is read again: the rule that the first occurrence wins holds within one read,
  // and a later read replaces what an earlier one set.
  write("EngineType:-2\n");
  ASSERT_TRUE(settings.readConfig(mPath));
  EXPECT_EQ(settings.mEngineType, Qor::Maya::Core::EngineType_CPU);
  EXPECT_EQ(settings.mLoadedEngineType, 0);
}

TEST_F(ConfigFile, FirstOccurrenceOfAKeyWins) {
  // The differing third EngineType line is what tells the first occurrence from the last: were the
  // last to win, the engine would be the CPU.
  write("EngineType:1\nEngineType:1\nEngineType:0\nWorkflow:\nWorkflow:First\nWorkflow:Second\n");
  Settings settings;
  ASSERT_TRUE(settings.readConfig(mPath));
  EXPECT_EQ(settings.mEngineType, Qor::Maya::Core::EngineType_GPU);
  // An empty value is no occurrence.
  EXPECT_STREQ(settings.mWorkflow.asChar(), "First");
}

TEST_F(ConfigFile, LinesAreTrimmedAndMalformedOnesIgnored) {
  write(" \tEngineType:1\r\n"
        "MemoryAmount:\t  1024 \t\r\r\n"
        "CoreCount :8\n"          // space before the colon: not the key
        "corecount:4\n"           // keys are case-sensitive
        "GlobalWidth\n"           // no colon
        "GlobalHeight:\n"         // colon last
        "LockResolution:0\t\t\n"
        "AutoBake:0\r\n"
        "CacheFolder:/a b/c:d\n"  // the value keeps inner spaces and colons
        "UnknownKey:5\n"
        "Workflow:Renderer X\r\n");
  Settings settings;
  ASSERT_TRUE(settings.readConfig(mPath));
  EXPECT_EQ(settings.mEngineType, Qor::Maya::Core::EngineType_GPU);
  EXPECT_EQ(settings.mMemoryAmount, 1024u);
  // 32 and 512 are the defaults, which shows that neither near miss of CoreCount nor the empty
  // GlobalHeight was taken as a value.
  EXPECT_EQ(settings.mCoreCount, 32u);
  EXPECT_EQ(settings.mGlobalResolutionH, 512u);
  EXPECT_FALSE(settings.mLockResolution);
  EXPECT_FALSE(settings.mAutoBake);
  EXPECT_STREQ(settings.mCacheFolder.asChar(), "/a b/c:d");
  EXPECT_STREQ(settings.mWorkflow.asChar(), "Renderer X");
}

TEST_F(ConfigFile, GarbageLongLinesAndBinaryBytesNeverBreakTheRead) {
  std::string text(5000, 'x');
  text += "\n";
  // The 1023 filler characters use up exactly one piece, so the next piece starts at the "C" of
  // the key. With a limit one character longer the key would arrive as "oreCount" and the default
  // of 32 would remain.
  text += std::string(1023, 'y') + "CoreCount:7\n";  // split by the line limit: the second piece is a line
  // The length is passed because the text starts with a zero byte; without it the string would end
  // there and be empty.
  text += std::string("\0\x01\xff:\x80\n", 6);
  text += "MemoryAmount:4096\n";
  write(text);
  Settings settings;
  ASSERT_TRUE(settings.readConfig(mPath));
  EXPECT_EQ(settings.mCoreCount, 7u);
  EXPECT_EQ(settings.mMemoryAmount, 4096u);
}

TEST_F(ConfigFile, WriteThenReadReproducesEveryField) {
  // The numbers and flags all differ from their defaults and lie within the clamps, so a field
  // that is dropped by either the writer or the reader shows up as a difference.
  Settings written;
  written.mEngineType = Qor::Maya::Core::EngineType_GPU;
  written.mMemoryAmount = 8192;
  written.mCoreCount = 12;
  written.mGlobalResolutionW = 2048;
  written.mGlobalResolutionH = 256;
  written.mLockResolution = false;
  written.mAutoBake = false;
  written.mWorkflow = "Custom Flow";
  written.mFiletype = 2;
  written.mCacheType = 1;
  written.mCacheFolder = "/data/cache folder";
  written.mBlockingRenders = true;
  written.writeConfig(mPath);

  Settings read;
  ASSERT_TRUE(read.readConfig(mPath));
  EXPECT_EQ(read.mEngineType, written.mEngineType);
  EXPECT_EQ(read.mMemoryAmount, written.mMemoryAmount);
  EXPECT_EQ(read.mCoreCount, written.mCoreCount);
  EXPECT_EQ(read.mGlobalResolutionW, written.mGlobalResolutionW);
  EXPECT_EQ(read.mGlobalResolutionH, written.mGlobalResolutionH);
  EXPECT_EQ(read.mLockResolution, written.mLockResolution);
  EXPECT_EQ(read.mAutoBake, written.mAutoBake);
  EXPECT_STREQ(read.mWorkflow.asChar(), written.mWorkflow.asChar());
  EXPECT_EQ(read.mFiletype, written.mFiletype);
  EXPECT_EQ(read.mCacheType, written.mCacheType);
  EXPECT_STREQ(read.mCacheFolder.asChar(), written.mCacheFolder.asChar());
  EXPECT_EQ(read.mBlockingRenders, written.mBlockingRenders);
}

TEST_F(ConfigFile, DefaultsAreWrittenInTheFixedOrder) {
  Settings settings;
  // Set here so that the expected text does not depend on the folder a new Settings starts with.
  settings.mCacheFolder = "/home/u/maya/2018/morvane/baked_images";
  settings.mMemoryAmount = 65536;
  settings.writeConfig(mPath);
  // Comparing the whole text pins the key names, their order, booleans as 1 or 0 and the final
  // line break.
  EXPECT_EQ(read(),
            "EngineType:0\nMemoryAmount:65536\nCoreCount:32\nGlobalWidth:512\nGlobalHeight:512\nLockResolution:1\n"
            "AutoBake:1\nWorkflow:Arnold\nBakeType:0\nCacheType:0\n"
            "CacheFolder:/home/u/maya/2018/morvane/baked_images\nBlockingRenders:0\n");
}

TEST_F(ConfigFile, TextValuesEndAtTheirFirstLineBreak) {
  Settings written;
  // Written unshortened, this would put a line "BlockingRenders:1" ahead of the real
  // "BlockingRenders:0", and as the first occurrence wins, a workflow name would switch the
  // setting on.
  written.mWorkflow = "Arnold\nBlockingRenders:1";
  written.mCacheFolder = "/cache\r\nEngineType:1";
  written.writeConfig(mPath);
  Settings read;
  ASSERT_TRUE(read.readConfig(mPath));
  EXPECT_STREQ(read.mWorkflow.asChar(), "Arnold");
  EXPECT_STREQ(read.mCacheFolder.asChar(), "/cache");
  EXPECT_FALSE(read.mBlockingRenders);
  EXPECT_EQ(read.mEngineType, Qor::Maya::Core::EngineType_CPU);
}

TEST_F(ConfigFile, AnUnwritableFolderLeavesTheOldFileAlone) {
  write("CoreCount:3\n");
  Settings settings;
  settings.writeConfig(mFolder + "/missing/morvane.cfg");
  EXPECT_EQ(read(), "CoreCount:3\n");
}

TEST(Resolution, PowersOfTwoAndExponents) {
  using Qor::Maya::Core::log2Floor;
  using Qor::Maya::Core::qorMayaConvertPowerOfTwo;
  // The result is never below 256, and larger values drop to the power of two beneath them. -1 is
  // taken as the unsigned 0xFFFFFFFF, whose highest bit is bit 31.
  const std::pair<int, unsigned int> powers[] = {{0, 256},     {1, 256},       {255, 256},   {256, 256}, {257, 256},
                                                 {1000, 512},  {1024, 1024},   {5000, 4096}, {-1, 1u << 31}};
  for (const auto& [value, expected] : powers) EXPECT_EQ(qorMayaConvertPowerOfTwo(value), expected) << value;
  // 0 has no logarithm and gives 0, the same as 1. 1023 gives 9 because 512 is the highest power
  // of two it contains.
  const std::pair<unsigned int, unsigned int> exponents[] = {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {512, 9}, {1023, 9}, {0xFFFFFFFFu, 31}};
  for (const auto& [value, expected] : exponents) EXPECT_EQ(log2Floor(value), expected) << value;
}

TEST(MelStringLiteral, EscapesWhatMelWouldReadDifferently) {
  using Qor::Maya::Core::melStringLiteral;
  EXPECT_STREQ(melStringLiteral("plain").asChar(), "\"plain\"");
  // The expected text is escaped twice, once for MEL and once for C++: four backslashes here are
  // two in the result, which MEL reads as one. The surrounding quotes are part of the result.
  EXPECT_STREQ(melStringLiteral("C:\\dir\\a \"b\".mvnar").asChar(), "\"C:\\\\dir\\\\a \\\"b\\\".mvnar\"");
  EXPECT_STREQ(melStringLiteral("a\nb\tc\rd").asChar(), "\"a\\nb\\tc\\rd\"");
  EXPECT_STREQ(melStringLiteral("").asChar(), "\"\"");
}

TEST(Versions, LinkerVersionAndHashTexts) {
  // Only the form is checked, three dotted numbers and upper-case hexadecimal digits, so a
  // different linker version needs no change here.
  EXPECT_TRUE(std::regex_match(Qor::Maya::Core::getMorvaneLinkerVersion(), std::regex("[0-9]+\\.[0-9]+\\.[0-9]+")))
      << Qor::Maya::Core::getMorvaneLinkerVersion();
  EXPECT_TRUE(std::regex_match(Qor::Maya::Core::getMorvaneLinkerHash(), std::regex("0x[0-9A-F]+")))
      << Qor::Maya::Core::getMorvaneLinkerHash();
}

}  // namespace
