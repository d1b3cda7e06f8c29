/*
 * Runs the render command inside the test process on archives packed into temporary folders or
 * taken from the built examples, then inspects the exit status, the two text streams and the files
 * written. The tests cover stored bit depth, repeatable bytes, distinct file names, refused
 * requests and the replacement of existing files. The refusals are a table of argument builders
 * run by one parameterized test. A last test narrows the process's CPU affinity and checks that
 * availableCpuCount follows it.
 */
#include <gtest/gtest.h>

#include <sched.h>
#include <sys/stat.h>
#include <unistd.h>

#include <OpenImageIO/imageio.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>

#include "mvnar/available_cpus.h"
#include "mvnar/file_io.h"
#include "mvnar/packer.h"
#include "mvnar/render_command.h"
#include "test_support.h"

namespace mvn::mvnar {
namespace {

using test::readAll;
using test::TempDir;

struct CommandResult {
  int status;
  std::string out, err;
};

// The command shares the process with the test, so an environment variable set by a test is
// visible to it, and files are created under the test's umask.
CommandResult render(const Arguments& args) {
  std::ostringstream out, err;
  int status = runRender(args, out, err);
  return {status, out.str(), err.str()};
}

// Packs a source into DIR/NAME.mvnar and returns the archive's path.
std::string pack(const TempDir& dir, const std::string& name, const std::string& source) {
  std::string path = dir.file(name + ".mvnar"), error;
  // A failed write is reported without stopping, so the path comes back in either case and the
  // render that follows fails too.
  EXPECT_TRUE(writeFileAtomically(path, packSource(source, dir.path()), error)) << error;
  return path;
}

// The archive comes from the build folder, so the examples must have been packed before these
// tests run.
std::string example(const std::string& name) { return test::buildPath("examples/" + name + ".mvnar"); }

// File name -> contents of every file in a folder.
std::map<std::string, std::string> filesIn(const std::string& folder) {
  std::map<std::string, std::string> files;
  std::error_code ignored;
  // With the error code argument a folder that cannot be opened gives an empty map instead of an
  // exception, so callers have to check the number of files.
  for (const auto& entry : std::filesystem::directory_iterator(folder, ignored))
    files[entry.path().filename().string()] = readAll(entry.path().string());
  return files;
}

// Level 0 of an image file as floats, with its channel count and stored component type.
struct ReadImage {
  int width = 0, height = 0, channels = 0;
  OIIO::TypeDesc format;
  std::vector<float> pixels;
};

// OpenImageIO converts the pixels to float whatever the file stores, with integer types scaled to
// 0..1. The stored type is therefore kept apart in format, as the pixels no longer show it.
ReadImage readImage(const std::string& path) {
  ReadImage image;
  auto file = OIIO::ImageInput::open(path);
  if (!file) {
    ADD_FAILURE() << "cannot open " << path << ": " << OIIO::geterror();
    // ADD_FAILURE does not end the calling test, which goes on with an image without pixels. A
    // test must therefore assert the size before it indexes them.
    return image;
  }
  const OIIO::ImageSpec& spec = file->spec();
  image.width = spec.width;
  image.height = spec.height;
  image.channels = spec.nchannels;
  image.format = spec.format;
  // The cast comes first so that the whole product is computed as size_t and not as int.
  image.pixels.resize(static_cast<size_t>(spec.width) * spec.height * spec.nchannels);
  EXPECT_TRUE(file->read_image(0, 0, 0, spec.nchannels, OIIO::TypeDesc::FLOAT, image.pixels.data())) << path;
  return image;
}

// A ramp across 4096 x 1 pixels stored with 16 bits, colours beyond half-float range stored as 32-bit
// floats, and the same colour as half floats.
constexpr const char* DepthSource = R"({"graphs": [{"url": "pkg://tests/depth", "outputsize": [12, 0],
  "nodes": {"ramp": {"op": "gradient_linear"},
            "bright": {"op": "uniform", "color": [70000, 1000000, 0.1, 1]}},
  "outputs": {"ramp": {"node": "ramp", "format": "l16"},
              "bright": {"node": "bright", "format": "rgba32f", "size": {"absolute": [4, 4]}},
              "half": {"node": "bright", "format": "rgba16f", "size": {"absolute": [4, 4]}}}}]})";

TEST(RenderCommand, HighDepthOutputsKeepTheirDepth) {
  TempDir dir;
  CommandResult result = render({pack(dir, "depth", DepthSource), "-o", dir.file("out")});
  ASSERT_EQ(result.status, 0) << result.err;

  ReadImage ramp = readImage(dir.file("out/depth_ramp.png"));
  EXPECT_EQ(ramp.format, OIIO::TypeDesc::UINT16);
  // The outputsize [12, 0] holds powers of two, so the ramp is 2^12 = 4096 pixels wide and 2^0 = 1
  // high.
  ASSERT_EQ(ramp.width, 4096);
  std::set<float> distinct(ramp.pixels.begin(), ramp.pixels.end());
  // Each pixel of the ramp must keep a value of its own. With 8 bits there could be at most 256
  // different ones.
  EXPECT_EQ(distinct.size(), 4096u);

  ReadImage bright = readImage(dir.file("out/depth_bright.exr"));
  EXPECT_EQ(bright.format, OIIO::TypeDesc::FLOAT);
  // 4 x 4 pixels of 4 channels make 64 floats; the assertion guards the indexing below.
  ASSERT_EQ(bright.pixels.size(), 4u * 4u * 4u);
  for (size_t p = 0; p < 16; ++p) {
    EXPECT_EQ(bright.pixels[p * 4 + 0], 70000.f);
    EXPECT_EQ(bright.pixels[p * 4 + 1], 1000000.f);
    // 0.1 is well within half-float range but would be rounded to about 0.09998 there, so exact
    // equality shows that the value never passed through half precision.
    EXPECT_EQ(bright.pixels[p * 4 + 2], 0.1f);
  }
  ReadImage half = readImage(dir.file("out/depth_half.exr"));
  EXPECT_EQ(half.format, OIIO::TypeDesc::HALF);
}

TEST(RenderCommand, SameArchiveGivesByteIdenticalFiles) {
  TempDir dir;
  const std::string depth = pack(dir, "depth", DepthSource);
  // A value inherited from the caller's environment would put a time stamp into the files, and
  // this part is about renders without one.
  ASSERT_EQ(unsetenv("SOURCE_DATE_EPOCH"), 0);
  for (const std::string& archive : {depth, example("wood_planks")}) {
    for (const char* folder : {"first", "second"}) {
      CommandResult result = render({archive, "--size", "64x64", "-o", dir.file(folder)});
      ASSERT_EQ(result.status, 0) << archive << "\n" << result.err;
    }
  }
  const auto first = filesIn(dir.file("first")), second = filesIn(dir.file("second"));
  // The depth archive alone gives three files, so at least two must come from the example. This
  // also keeps two empty folders from passing as equal.
  EXPECT_GE(first.size(), 5u);
  EXPECT_EQ(first.size(), second.size());
  for (const auto& [name, bytes] : first) {
    EXPECT_FALSE(bytes.empty()) << name;
    // The count check stops at() from throwing on a missing name. Together with the equal sizes
    // above it shows that both folders hold the same names.
    EXPECT_TRUE(second.count(name) && second.at(name) == bytes) << name << " differs between two renders";
  }

  // A time stamp comes only from SOURCE_DATE_EPOCH.
  ASSERT_EQ(setenv("SOURCE_DATE_EPOCH", "86400", 1), 0);
  CommandResult stamped = render({depth, "--output", "bright", "-o", dir.file("stamped")});
  // Unset before the status is asserted, so that a failed render does not leave the variable set
  // for later tests.
  ASSERT_EQ(unsetenv("SOURCE_DATE_EPOCH"), 0);
  ASSERT_EQ(stamped.status, 0) << stamped.err;
  // 86400 seconds are one day, so the stamp is the second of January 1970 at midnight.
  EXPECT_NE(readAll(dir.file("stamped/depth_bright.exr")).find("1970:01:02 00:00:00"), std::string::npos);
}

TEST(RenderCommand, EveryOutputGetsItsOwnFile) {
  TempDir dir;
  // Url tails and identifiers that join to the same name, also in another letter case.
  const std::string source = R"({"graphs": [
    {"url": "pkg://a/x_y", "nodes": {"n": {"op": "perlin"}}, "outputs": {"z": {"node": "n"}}},
    {"url": "pkg://b/x", "nodes": {"n": {"op": "cellular"}}, "outputs": {"y_z": {"node": "n"}}},
    {"url": "pkg://c/x.y", "nodes": {"n": {"op": "gradient_linear"}}, "outputs": {"z": {"node": "n"}}},
    {"url": "pkg://d/X_Y", "nodes": {"n": {"op": "gradient_radial"}}, "outputs": {"z": {"node": "n"}}}]})";
  CommandResult result = render({pack(dir, "clash", source), "--size", "16x16", "-o", dir.file("out")});
  ASSERT_EQ(result.status, 0) << result.err;
  const auto files = filesIn(dir.file("out"));
  EXPECT_EQ(files.size(), 4u);
  // The four graphs use different operations, so their images differ. Four distinct contents
  // therefore mean that no output replaced another, which the number of files alone would not
  // prove.
  std::set<std::string> contents;
  for (const auto& [name, bytes] : files) contents.insert(bytes);
  EXPECT_EQ(contents.size(), 4u) << "an output overwrote another";
  std::istringstream listed(result.out);
  std::string line;
  std::set<std::string> paths;
  while (std::getline(listed, line)) paths.insert(line);
  // The command prints one path per line. A path printed twice would collapse in the set and leave
  // fewer than four.
  EXPECT_EQ(paths.size(), 4u) << result.out;
  for (const std::string& path : paths) EXPECT_TRUE(std::filesystem::is_regular_file(path)) << path;
}

// Every refusal: exit status 1, a message naming the fault, and the output folder as it was.
struct Refusal {
  const char* name;
  // A function and not a ready list, because the arguments contain paths inside the temporary
  // folder that each test creates for itself.
  Arguments (*args)(const TempDir& dir);
  const char* message;
};

// GoogleTest finds this overload by argument type and prints the case name instead of the raw
// bytes of the struct.
void PrintTo(const Refusal& r, std::ostream* os) { *os << r.name; }

// The cases differ in where the excessive size comes from: the --size option, the sizes stored in
// the archive, an image file bound with --set, and an archive path that never reaches an end.
const Refusal refusals[] = {
    {"ExampleAt8192", [](const TempDir& dir) -> Arguments {
       return {example("bricks"), "--size", "8192x8192", "-o", dir.file("out")};
     }, "too large"},
    {"OutputsClaiming8192", [](const TempDir& dir) -> Arguments {
       return {pack(dir, "big", R"({"graphs": [{"url": "pkg://tests/big", "nodes": {"n": {"op": "perlin"}, "c": {"op": "uniform"}},
                 "outputs": {"h": {"node": "n", "size": {"absolute": [8192, 8192]}},
                             "c": {"node": "c", "size": {"absolute": [8192, 8192]}}}}]})"),
               "-o", dir.file("out")};
     }, "too large"},
    {"ImageHeaderOf65535Squared", [](const TempDir& dir) -> Arguments {
       return {example("wood_planks"), "--set",
               "dirt_mask=" + test::sourcePath("tests/fixtures/mvnar/huge_header.png"), "-o", dir.file("out")};
     }, "too large"},
    {"UnboundedDevice", [](const TempDir& dir) -> Arguments { return {"/dev/zero", "-o", dir.file("out")}; },
     "too large"},
};

class RenderRefusals : public ::testing::TestWithParam<Refusal> {};

TEST_P(RenderRefusals, FailCleanlyAndLeaveFilesAlone) {
  const Refusal& refusal = GetParam();
  TempDir dir;
  // The file bears the name of an output of the "bricks" example, so a render that wrote before
  // refusing would replace it.
  dir.write("out/bricks_baseColor.png", "earlier file");
  CommandResult result = render(refusal.args(dir));
  EXPECT_EQ(result.status, 1);
  EXPECT_NE(result.err.find(refusal.message), std::string::npos) << result.err;
  EXPECT_EQ(result.out, "");
  const auto files = filesIn(dir.file("out"));
  // Asserted, not merely expected, because the next line dereferences begin().
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(files.begin()->second, "earlier file");
}

// GoogleTest requires these names to be unique and to consist of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Table, RenderRefusals, ::testing::ValuesIn(refusals),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(RenderCommand, WritesThroughFreshFilesWithTheModeOfTheOldOnes) {
  TempDir dir;
  dir.write("victim", "not to be touched");
  dir.write("out/bricks_normal.png", "old");
  // 0640 differs from what a new file gets under the common umask 022, which is 0644, so a mode
  // that was not carried over shows up.
  ASSERT_EQ(::chmod(dir.file("out/bricks_normal.png").c_str(), 0640), 0);
  // Writing through this link would change "victim"; the render has to replace the link itself
  // with a regular file.
  ASSERT_EQ(::symlink(dir.file("victim").c_str(), dir.file("out/bricks_baseColor.png").c_str()), 0);
  CommandResult result = render({example("bricks"), "--size", "16x16", "-o", dir.file("out")});
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(readAll(dir.file("victim")), "not to be touched");
  EXPECT_FALSE(std::filesystem::is_symlink(dir.file("out/bricks_baseColor.png")));
  struct stat info {};
  ASSERT_EQ(::stat(dir.file("out/bricks_normal.png").c_str(), &info), 0);
  // The mask 07777 removes the file type bits that st_mode also contains.
  EXPECT_EQ(info.st_mode & 07777, 0640u);
  // The umask can only be read by setting it, so it is put to 0 for a moment and restored at once.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  ASSERT_EQ(::stat(dir.file("out/bricks_height.png").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0666u & ~mask);
  for (const auto& [name, bytes] : filesIn(dir.file("out"))) EXPECT_EQ(name.find(".tmp"), std::string::npos) << name;
}

TEST(AvailableCpus, FollowTheAffinityMask) {
  cpu_set_t original;
  ASSERT_EQ(sched_getaffinity(0, sizeof original, &original), 0);
  std::vector<int> cpus;
  // The permitted CPUs need not be numbered from 0 or without gaps, so their numbers are collected
  // first and the narrowed masks are built from these.
  for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
    if (CPU_ISSET(cpu, &original)) cpus.push_back(cpu);
  EXPECT_EQ(availableCpuCount(), cpus.size());
  // Tries one CPU and then two, or just one where the process may use no more.
  for (size_t count = 1; count <= std::min<size_t>(2, cpus.size()); ++count) {
    cpu_set_t narrowed;
    CPU_ZERO(&narrowed);
    for (size_t k = 0; k < count; ++k) CPU_SET(cpus[k], &narrowed);
    ASSERT_EQ(sched_setaffinity(0, sizeof narrowed, &narrowed), 0);
    EXPECT_EQ(availableCpuCount(), count);
  }
  // The mask stays with the calling thread after the test, so later tests would otherwise run on
  // the narrowed set.
  ASSERT_EQ(sched_setaffinity(0, sizeof original, &original), 0);
}

}  // namespace
}  // namespace mvn::mvnar
