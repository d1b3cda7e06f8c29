/*
 * Runs the pack, info and ops commands in process and checks their exit status, their text and the
 * files they leave. run() hands a command string streams, so its output can be compared as plain
 * values. Packed archives are read back through readArchive and decodeAssembly or compared byte
 * for byte with those in the build tree. Tests that write files do so in a TempDir of their own,
 * and counting its entries reveals leftover temporaries. Status 0 means success, 1 a source or
 * archive that could not be handled, and 2 wrong usage.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <sstream>

#include "mvn/asm/assembly.h"
#include "mvn/asm/consistency.h"
#include "mvn/asm/container.h"
#include "mvn/asm/optable.h"
#include "mvnar/commands.h"
#include "mvnar/file_io.h"
#include "test_support.h"

namespace mvn::mvnar {
namespace {

using test::readAll;
using test::TempDir;

struct CommandResult {
  int status;
  std::string out, err;
};

CommandResult run(int (*command)(const Arguments&, std::ostream&, std::ostream&), const Arguments& args) {
  std::ostringstream out, err;
  int status = command(args, out, err);
  return {status, out.str(), err.str()};
}

// Each name needs a .json source under examples and a .mvnar of the same name in the build tree.
const char* exampleNames[] = {"wood_planks", "bricks", "rusted_metal", "fabrics"};

TEST(PackCommand, SameSourceGivesByteIdenticalArchives) {
  TempDir dir;
  for (const char* name : exampleNames) {
    std::string source = test::sourcePath(std::string("examples/") + name + ".json");
    CommandResult first = run(runPack, {source, "-o", dir.file("a.mvnar")});
    CommandResult second = run(runPack, {source, "-o", dir.file("b.mvnar")});
    ASSERT_EQ(first.status, 0) << first.err;
    ASSERT_EQ(second.status, 0) << second.err;
    std::string bytes = readAll(dir.file("a.mvnar"));
    // Two empty reads would compare equal below, so an empty archive is ruled out first.
    EXPECT_FALSE(bytes.empty());
    EXPECT_EQ(bytes, readAll(dir.file("b.mvnar"))) << name;
    // The built archive has another name and folder, so neither may find its way into the bytes.
    EXPECT_EQ(bytes, readAll(test::buildPath(std::string("examples/") + name + ".mvnar"))) << name;
    // Everything the description names exists in the assembly with the same type.
    asm_::Archive archive;
    asm_::Assembly assembly;
    std::string error;
    ASSERT_TRUE(asm_::readArchive(bytes.data(), bytes.size(), archive, error)) << error;
    ASSERT_TRUE(asm_::decodeAssembly(archive.assembly.data.data(), archive.assembly.data.size(), assembly, error))
        << name << ": " << error;
    EXPECT_TRUE(asm_::checkConsistency(archive.description.data, assembly, error)) << name << ": " << error;
  }
}

TEST(PackCommand, ErrorsLeaveTheOutputAloneAndNameTheSource) {
  TempDir dir;
  dir.write("bad.json", "{\"graphs\": [{\"url\": \"u\",\n \"nodes\": {\"n\": {\"op\": \"nope\"}}, \"outputs\": {}}]}");
  dir.write("out.mvnar", "earlier archive");
  CommandResult result = run(runPack, {dir.file("bad.json"), "-o", dir.file("out.mvnar")});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, dir.file("bad.json") + ":2:24: graphs[0].nodes.n.op: unknown operation 'nope' (see \"mvnar ops\")\n");
  EXPECT_EQ(readAll(dir.file("out.mvnar")), "earlier archive");
  size_t files = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir.path())) ++files;
  // The two files are the ones written above, so a failed pack leaves no temporary behind.
  EXPECT_EQ(files, 2u);
}

TEST(PackCommand, UsageAndUnreadableFiles) {
  TempDir dir;
  EXPECT_EQ(run(runPack, {}).status, 2);
  EXPECT_EQ(run(runPack, {"a.json"}).status, 2);
  // --raw takes two sources, a description and an assembly, so a single one is a usage error. The
  // test creates no a.json, and status 2 rather than 1 shows that arguments are checked before
  // files are opened.
  EXPECT_EQ(run(runPack, {"--raw", "a.json", "-o", "x"}).status, 2);
  CommandResult missing = run(runPack, {dir.file("none.json"), "-o", dir.file("x.mvnar")});
  EXPECT_EQ(missing.status, 1);
  EXPECT_NE(missing.err.find("cannot open"), std::string::npos);
  // The output must not be created before the source has been read.
  EXPECT_FALSE(std::filesystem::exists(dir.file("x.mvnar")));
}

TEST(PackCommand, RawCopiesTheDescriptionAndCompilesTheAssembly) {
  TempDir dir;
  std::string description = test::sourcePath("tests/fixtures/mvnar/raw_description.xml");
  CommandResult result = run(runPack, {"--raw", description, test::sourcePath("tests/fixtures/mvnar/raw_assembly.json"), "-o",
                             dir.file("raw.mvnar")});
  ASSERT_EQ(result.status, 0) << result.err;
  std::string bytes = readAll(dir.file("raw.mvnar")), error;
  asm_::Archive archive;
  ASSERT_TRUE(asm_::readArchive(bytes.data(), bytes.size(), archive, error)) << error;
  // The description goes in byte for byte; only the assembly is compiled from its JSON.
  EXPECT_EQ(archive.description.data, readAll(description));
  ASSERT_EQ(archive.extras.size(), 1u);
  EXPECT_EQ(archive.extras[0].name, "x.PNG");
  EXPECT_EQ(archive.extras[0].data, "not really a png\n");
  asm_::Assembly assembly;
  ASSERT_TRUE(asm_::decodeAssembly(archive.assembly.data.data(), archive.assembly.data.size(), assembly, error)) << error;
  // The uids and counts from here on belong to the raw_assembly.json fixture, so a change there
  // has to be matched here.
  EXPECT_EQ(assembly.packageUid, 42u);
  ASSERT_EQ(assembly.graphs.size(), 1u);
  const asm_::Graph& graph = assembly.graphs[0];
  ASSERT_EQ(graph.inputs.size(), 2u);
  EXPECT_EQ(graph.inputs[1].uid, 4u);
  ASSERT_EQ(graph.outputs.size(), 1u);
  EXPECT_EQ(graph.outputs[0].uid, 12u);
  EXPECT_EQ(graph.outputs[0].format, 12u);
  EXPECT_EQ(graph.outputs[0].sizeInputUid, 3u);
  // Nothing is added to an assembly-only source: perlin's "randomseed" keeps its constant.
  const asm_::Node& noise = graph.nodes.at(0);
  const asm_::OpSpec& perlin = asm_::opTable().at(noise.op);
  // A node's params run parallel to those of its operation, so the index found in the operation's
  // table picks the node's own binding.
  EXPECT_EQ(noise.params.at(perlin.findParam("randomseed")).kind, asm_::ParamSource::Kind::Constant);
  // Uid 4 is the second graph input checked above, so "scale" is driven by an input while
  // "randomseed" is not.
  EXPECT_EQ(noise.params.at(perlin.findParam("scale")).inputUid, 4u);
}

// Extra files that would take the place of the description or the assembly, or cannot be named.
TEST(PackCommand, RawRejectsFilesThatCannotStandBesideTheEntries) {
  // files is the JSON object put in place of the fixture's own, and message is a part of the error
  // it must cause.
  struct Case {
    const char* files;
    const char* message;
  };
  const Case cases[] = {
      {R"({"description.xml": "raw_icon.bin"})", "'description.xml' is the name of the archive's description"},
      {R"({"package.mvnasm": "raw_icon.bin"})", "'package.mvnasm' is the name of the archive's assembly"},
      {R"({"": "raw_icon.bin"})", "an archive file needs a name"},
      {R"({"icons/": "raw_icon.bin"})", "'icons/' names a folder, not a file"},
      {R"({"a\u0000b": "raw_icon.bin"})", "an archive file name cannot hold control characters"},
      // Named innocently, but read back it would be a second description.
      {R"({"notes.xml": "second_description.xml"})", "would not read back"},
  };
  TempDir dir;
  std::string assembly = readAll(test::sourcePath("tests/fixtures/mvnar/raw_assembly.json"));
  const std::string description = readAll(test::sourcePath("tests/fixtures/mvnar/raw_description.xml"));
  dir.write("description.xml", description);
  dir.write("second_description.xml", description);
  dir.write("raw_icon.bin", "bytes");
  dir.write("out.mvnar", "earlier archive");
  const std::string files = R"({"x.PNG": "raw_icon.bin"})";
  // If the fixture spelled this object differently, find would return npos and replace would
  // throw; the assertion reports that plainly before the loop.
  ASSERT_NE(assembly.find(files), std::string::npos);
  for (const Case& c : cases) {
    std::string source = assembly;
    source.replace(source.find(files), files.size(), c.files);
    dir.write("assembly.json", source);
    CommandResult result = run(runPack, {"--raw", dir.file("description.xml"), dir.file("assembly.json"), "-o",
                                         dir.file("out.mvnar")});
    EXPECT_EQ(result.status, 1) << c.files;
    EXPECT_NE(result.err.find(c.message), std::string::npos) << c.files << ": " << result.err;
    // All cases share one output path, and since each must leave the earlier text in place, no
    // case depends on the one before.
    EXPECT_EQ(readAll(dir.file("out.mvnar")), "earlier archive") << c.files;
  }
}

TEST(PackCommand, ReplacesTheArchiveKeepingItsModeAndNeverFollowsALink) {
  TempDir dir;
  const std::string source = test::sourcePath("examples/bricks.json");
  dir.write("kept.mvnar", "old");
  ASSERT_EQ(::chmod(dir.file("kept.mvnar").c_str(), 0600), 0);
  dir.write("victim", "not to be touched");
  // Writing through this path would overwrite victim. Afterwards the path reads as the archive
  // while victim keeps its text, so the link itself must have been replaced.
  ASSERT_EQ(::symlink(dir.file("victim").c_str(), dir.file("linked.mvnar").c_str()), 0);
  for (const char* name : {"kept.mvnar", "linked.mvnar"}) {
    CommandResult result = run(runPack, {source, "-o", dir.file(name)});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(readAll(dir.file(name)), readAll(test::buildPath("examples/bricks.mvnar"))) << name;
  }
  struct stat info {};
  ASSERT_EQ(::stat(dir.file("kept.mvnar").c_str(), &info), 0);
  // The mask keeps the permission bits and drops the file type, which st_mode also holds.
  EXPECT_EQ(info.st_mode & 07777, 0600u);
  EXPECT_EQ(readAll(dir.file("victim")), "not to be touched");
  size_t files = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir.path())) ++files;
  // The three are kept.mvnar, linked.mvnar and victim.
  EXPECT_EQ(files, 3u) << "a temporary file was left behind";
}

TEST(ReadFile, BoundsEveryKindOfFile) {
  TempDir dir;
  dir.write("ten", "0123456789");
  std::string data, error;
  // The limit is inclusive: ten bytes pass with a limit of 10 and fail with 9.
  EXPECT_TRUE(readFile(dir.file("ten"), data, error, 10)) << error;
  EXPECT_EQ(data, "0123456789");
  EXPECT_FALSE(readFile(dir.file("ten"), data, error, 9));
  EXPECT_NE(error.find("too large"), std::string::npos) << error;
  // data still held the ten digits from the successful call, so an empty string shows that a
  // failed read clears it.
  EXPECT_TRUE(data.empty());
  EXPECT_FALSE(readFile("/dev/zero", data, error, 1 << 20));  // no size, never ends
  EXPECT_NE(error.find("too large"), std::string::npos) << error;
  EXPECT_FALSE(readFile(dir.path(), data, error, 1 << 20));
  EXPECT_NE(error.find("is a folder"), std::string::npos) << error;
}

TEST(InfoCommand, ListsWhatAnExampleHolds) {
  CommandResult result = run(runInfo, {test::buildPath("examples/wood_planks.mvnar")});
  ASSERT_EQ(result.status, 0) << result.err;
  // These are plain substring checks, which require each item to be printed but leave its place
  // and the layout free.
  for (const char* expected : {"graph pkg://examples/wood_planks", "\"Wood Planks\"", "plank_layout", "int2", "2,6",
                               "togglebutton", "dirt_mask", "baseColor", "ambientOcclusion", "l16", "Dark Oak",
                               "icons/wood_planks.png", "$randomseed", "$normalformat"})
    EXPECT_NE(result.out.find(expected), std::string::npos) << expected << "\n" << result.out;
}

TEST(InfoCommand, DamagedArchivesFailWithAReason) {
  TempDir dir;
  std::string good = readAll(test::buildPath("examples/bricks.mvnar"));
  ASSERT_FALSE(good.empty());
  dir.write("truncated.mvnar", good.substr(0, good.size() / 2));
  dir.write("garbage.mvnar", "this is not a zip file at all");
  asm_::Archive archive;
  std::string error;
  ASSERT_TRUE(asm_::readArchive(good.data(), good.size(), archive, error)) << error;
  // One byte is flipped in the middle and three are cut from the end. writeArchive then builds a
  // new container around the result, so unlike the first two files this one fails because of its
  // assembly.
  archive.assembly.data[archive.assembly.data.size() / 2] ^= 0x5A;
  archive.assembly.data.resize(archive.assembly.data.size() - 3);
  dir.write("bad-assembly.mvnar", asm_::writeArchive(archive));
  for (const char* name : {"truncated.mvnar", "garbage.mvnar", "bad-assembly.mvnar", "missing.mvnar", ""}) {
    CommandResult result = run(runInfo, {dir.file(name)});
    EXPECT_EQ(result.status, 1) << name;
    // Nothing may be printed before the archive has proved readable, so a failure leaves no
    // partial listing.
    EXPECT_TRUE(result.out.empty()) << name;
    EXPECT_NE(result.err.find(dir.file(name)), std::string::npos) << result.err;
  }
  // The device never reaches an end, so the command can return only if its read is bounded.
  CommandResult endless = run(runInfo, {"/dev/zero"});
  EXPECT_EQ(endless.status, 1);
  EXPECT_NE(endless.err.find("/dev/zero' is too large"), std::string::npos) << endless.err;
}

TEST(OpsCommand, ListsEveryOperationWithItsParameters) {
  CommandResult result = run(runOps, {});
  ASSERT_EQ(result.status, 0);
  // The loop runs over the operation table itself, so a new operation is covered without a change
  // here.
  for (const auto& op : asm_::opTable()) {
    // The arrow after the name keeps it from matching as the mere beginning of a longer one.
    EXPECT_NE(result.out.find(op.name + " -> "), std::string::npos) << op.name;
    for (const auto& param : op.params) EXPECT_NE(result.out.find(param.name), std::string::npos) << param.name;
  }
  EXPECT_EQ(run(runOps, {"extra"}).status, 2);
}

}  // namespace
}  // namespace mvn::mvnar
