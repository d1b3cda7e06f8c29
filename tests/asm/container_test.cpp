// Archive container: deterministic writing, reading back, and every kind of file the reader refuses.
#include <gtest/gtest.h>
#include <zip.h>

#include <cstring>
#include <functional>

#include "fixtures.h"
#include "mvn/asm/container.h"

namespace mvn::asm_ {
namespace {

// Writes entries with libzip directly, for archives that writeArchive never makes.
std::string rawZip(const std::vector<ArchiveFile>& files, const char* password = nullptr) {
  // The archive is built in memory: zip_close writes it into `target`, which is then read back
  // into a string.
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* target = zip_source_buffer_create(nullptr, 0, 0, &error);
  zip_t* zip = zip_open_from_source(target, ZIP_TRUNCATE, &error);
  // zip_close gives up the archive's reference to the source. This extra one keeps the buffer
  // alive for reading and is dropped by zip_source_free below.
  zip_source_keep(target);
  for (const ArchiveFile& file : files) {
    // libzip does not copy the buffer and reads it only in zip_close, so `files` must stay
    // unchanged until then.
    zip_source_t* source = zip_source_buffer(zip, file.data.data(), file.data.size(), 0);
    const zip_int64_t index = zip_file_add(zip, file.name.c_str(), source, 0);
    EXPECT_GE(index, 0);
    if (password) {
      EXPECT_EQ(zip_file_set_encryption(zip, static_cast<zip_uint64_t>(index), ZIP_EM_AES_256, password), 0);
    }
  }
  EXPECT_EQ(zip_close(zip), 0);
  zip_stat_t stat;
  zip_source_stat(target, &stat);
  std::string bytes(stat.size, '\0');
  zip_source_open(target);
  zip_source_read(target, bytes.data(), bytes.size());
  zip_source_close(target);
  zip_source_free(target);
  zip_error_fini(&error);
  return bytes;
}

// Rewrites a 32-bit field of every local and central header whose name is `name`.
void patchHeaders(std::string& zip, const std::string& name, size_t localOffset, size_t centralOffset,
                  uint32_t value) {
  // The value is copied in host byte order, which matches ZIP's little-endian fields on a
  // little-endian host.
  const auto patch = [&](size_t at) { std::memcpy(&zip[at], &value, 4); };
  // The name follows the fixed part of a header, which is 30 bytes long here and 46 in the central
  // directory. Only name.size() characters are compared, so a longer name that starts with `name`
  // is patched too.
  for (size_t at = 0; (at = zip.find("PK\x03\x04", at)) != std::string::npos; at += 4)
    if (zip.compare(at + 30, name.size(), name) == 0) patch(at + localOffset);
  for (size_t at = 0; (at = zip.find("PK\x01\x02", at)) != std::string::npos; at += 4)
    if (zip.compare(at + 46, name.size(), name) == 0) patch(at + centralOffset);
}

bool read(const std::string& bytes, Archive& out, std::string& error, const ReadLimits& limits = {}) {
  // An exact-size copy, so that a read past the end is caught by the address sanitizer.
  const std::vector<char> copy(bytes.begin(), bytes.end());
  // For empty input the vector's data() may be null, so the reader can get a null pointer with
  // size 0.
  return readArchive(copy.data(), copy.size(), out, error, limits);
}

TEST(Container, RoundTripIsDeterministicAndComplete) {
  const Archive archive = fixtures::sampleArchive();
  const std::string bytes = writeArchive(archive);
  // writeArchive reports failure by returning an empty string.
  ASSERT_FALSE(bytes.empty());
  EXPECT_EQ(writeArchive(archive), bytes);

  Archive back;
  std::string error;
  ASSERT_TRUE(read(bytes, back, error)) << error;
  EXPECT_EQ(back.description.name, DescriptionEntryName);
  EXPECT_EQ(back.description.data, archive.description.data);
  EXPECT_EQ(back.assembly.name, AssemblyEntryName);
  EXPECT_EQ(back.assembly.data, archive.assembly.data);
  ASSERT_EQ(back.extras.size(), 1u);
  EXPECT_EQ(back.extras[0].name, "icons/sample.png");
  EXPECT_EQ(back.extras[0].data, archive.extras[0].data);
}

// Neither entry has its usual name here, so only the content can identify them. "b-notes.xml" is
// XML with another root and must stay an extra, and the extras are deliberately not in
// alphabetical order, so a reader that sorted them would fail.
TEST(Container, RecognisesEntriesByContentAndKeepsExtraOrder) {
  Archive archive = fixtures::sampleArchive();
  archive.description.name = "any/name.txt";
  archive.assembly.name = "graphs.bin";
  archive.extras.insert(archive.extras.begin(), {"b-notes.xml", "<notes/>"});
  archive.extras.push_back({"a-empty", ""});
  archive.extras.push_back({"\xc3\xa9t\xc3\xa9.png", "utf-8 name"});
  Archive back;
  std::string error;
  ASSERT_TRUE(read(writeArchive(archive), back, error)) << error;
  EXPECT_EQ(back.description.name, "any/name.txt");
  EXPECT_EQ(back.assembly.name, "graphs.bin");
  ASSERT_EQ(back.extras.size(), 4u);
  EXPECT_EQ(back.extras[0].name, "b-notes.xml");
  EXPECT_EQ(back.extras[1].name, "icons/sample.png");
  EXPECT_EQ(back.extras[2].name, "a-empty");
  EXPECT_EQ(back.extras[3].name, "\xc3\xa9t\xc3\xa9.png");
}

TEST(Container, WriteFailsOnRepeatedName) {
  Archive archive = fixtures::sampleArchive();
  archive.extras.push_back({DescriptionEntryName, "again"});
  EXPECT_TRUE(writeArchive(archive).empty());
}

TEST(Container, EveryTruncationIsRejected) {
  const std::string bytes = writeArchive(fixtures::sampleArchive());
  // The loop covers every proper prefix, including the empty one. The full length is left out
  // because it is a valid archive.
  for (size_t length = 0; length < bytes.size(); ++length) {
    Archive back;
    std::string error;
    EXPECT_FALSE(read(bytes.substr(0, length), back, error)) << "length " << length;
  }
}

struct Rejected {
  const char* name;
  // A function, so that the archive is built when its test runs and not during static
  // initialization, whose order across source files is not fixed.
  std::function<std::string()> make;
  const char* reason;
  ReadLimits limits{};
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// Rejected. Without it, parameters would be printed as raw bytes.
void PrintTo(const Rejected& c, std::ostream* os) { *os << c.name; }

class ContainerRejects : public testing::TestWithParam<Rejected> {};

TEST_P(ContainerRejects, WithReason) {
  Archive back;
  std::string error;
  EXPECT_FALSE(read(GetParam().make(), back, error, GetParam().limits));
  EXPECT_NE(error.find(GetParam().reason), std::string::npos) << error;
}

// The change is made before writing, so it can only give archives that writeArchive agrees to
// make. Repeated names and false sizes need the finished bytes patched instead.
std::string sampleWith(const std::function<void(Archive&)>& change) {
  Archive archive = fixtures::sampleArchive();
  change(archive);
  return writeArchive(archive);
}

ReadLimits limitsOf(uint64_t entry, uint64_t total, uint64_t entries) { return {entry, total, entries}; }

// Each of the three limit rows tightens one bound and leaves the others roomy: 100 bytes for an
// entry, 1000 bytes in total, or 2 entries when the sample has three.
const Rejected rejectedArchives[] = {
    {"NotAZip", [] { return std::string("just some text, long enough to look like a file"); }, "not a readable ZIP"},
    {"Empty", [] { return std::string(); }, "no data"},
    {"NoDescription", [] { return sampleWith([](Archive& a) { a.description.data = "<other/>"; }); },
     "no description"},
    {"DescriptionNotXml",
     [] { return sampleWith([](Archive& a) { a.description.data = "<mvndescription><graphs>"; }); },
     "no description"},
    {"TwoDescriptions",
     [] { return sampleWith([](Archive& a) { a.extras.push_back({"copy.xml", a.description.data}); }); },
     "several descriptions"},
    {"NoAssembly", [] { return sampleWith([](Archive& a) { a.assembly.data = "MVNAS"; }); }, "no assembly"},
    {"TwoAssemblies",
     [] { return sampleWith([](Archive& a) { a.extras.push_back({"copy.mvnasm", a.assembly.data}); }); },
     "several assemblies"},
    {"DuplicateName",
     [] {
       std::string bytes = sampleWith([](Archive& a) { a.extras.push_back({"icons/sampl2.png", "other"}); });
       // writeArchive refuses repeated names, so the extra is written under a name of equal length
       // and renamed here, which keeps all offsets valid. Index 11 is the '2'. The loop needs no
       // step because a renamed match is not found again.
       for (size_t at = 0; (at = bytes.find("icons/sampl2.png", at)) != std::string::npos;) bytes[at + 11] = 'e';
       return bytes;
     },
     "not a readable ZIP"},
    {"EncryptedEntry",
     [] {
       const Archive a = fixtures::sampleArchive();
       return rawZip({a.description, a.assembly, a.extras[0]}, "secret");
     },
     "encrypted"},
    {"EntryOverLimit", [] { return writeArchive(fixtures::sampleArchive()); }, "exceeds the limits",
     limitsOf(100, 1 << 20, 10)},
    {"TotalOverLimit", [] { return writeArchive(fixtures::sampleArchive()); }, "exceeds the limits",
     limitsOf(1 << 20, 1000, 10)},
    {"TooManyEntries", [] { return writeArchive(fixtures::sampleArchive()); }, "more than the limit of 2",
     limitsOf(1 << 20, 1 << 20, 2)},
    {"HeaderUnderstatesSize",
     [] {
       std::string bytes = sampleWith([](Archive& a) { a.extras[0].data = std::string(200000, 'x'); });
       // 22 and 24 are the offsets of the uncompressed size in the local and central headers. Both
       // are set to 1000 so that they agree with each other but not with the 200000 bytes of data.
       patchHeaders(bytes, "icons/sample.png", 22, 24, 1000);
       return bytes;
     },
     "inflates to 200000 bytes, not the 1000 its header declares"},
};

// The row's name becomes part of the test's name, so it must be unique and hold only letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(Table, ContainerRejects, testing::ValuesIn(rejectedArchives),
                         [](const testing::TestParamInfo<Rejected>& info) { return info.param.name; });

TEST(Container, LyingHeaderNeverInflatesPastTheLimit) {
  // A 20 MB entry that compresses to a few kilobytes and declares 1000 bytes: reading must stop at the
  // limit instead of inflating the whole entry.
  std::string bytes = sampleWith([](Archive& a) { a.extras[0].data = std::string(20 << 20, '\0'); });
  // Guards the premise: the entry must really be stored small for the inflating to matter.
  ASSERT_LT(bytes.size(), 200000u);
  patchHeaders(bytes, "icons/sample.png", 22, 24, 1000);
  Archive back;
  std::string error;
  // The declared 1000 bytes pass the 1 MiB entry limit, so a check of the header alone would let
  // the entry through. Only counting the bytes as they inflate can stop it.
  EXPECT_FALSE(read(bytes, back, error, limitsOf(1 << 20, 4 << 20, 10)));
  EXPECT_NE(error.find("icons/sample.png"), std::string::npos) << error;
  EXPECT_TRUE(back.extras.empty());
}

}  // namespace
}  // namespace mvn::asm_
