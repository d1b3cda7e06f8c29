// Reading archives through morvaneLinkerHandlePushAssemblyMemory.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fixtures.h"
#include "morvane_linker.h"
#include "mvn/asm/container.h"

namespace {

using mvn::asm_::Archive;
namespace fixtures = mvn::asm_::fixtures;

// What the callbacks saw, in order, like the framework's collector.
struct Collected {
  // One list shared by the three callbacks, which is what makes the order between different kinds
  // of call visible.
  std::vector<std::string> calls;
  std::string xml;
  std::string assembly;
  std::vector<std::pair<std::u16string, std::string>> extras;
  // Paths of the description and the assembly; an extra's path is stored beside its data instead.
  std::vector<std::u16string> names;
};

// Copies code units up to the terminating zero without decoding them, so a surrogate pair arrives
// as two units.
std::u16string wide(const unsigned short* text) {
  std::u16string out;
  while (*text) out.push_back(static_cast<char16_t>(*text++));
  return out;
}

// Finds the test's record through the handle's user data. The user data must be set before the
// first push, because the pointer is dereferenced even if the check above it fails.
Collected& collected(MorvaneLinkerHandle* handle) {
  void* user = nullptr;
  EXPECT_EQ(morvaneLinkerHandleGetUserData(handle, &user), 0);
  return *static_cast<Collected*>(user);
}

void onXml(MorvaneLinkerHandle* handle, const unsigned short* path, const char* xml) {
  Collected& c = collected(handle);
  c.calls.push_back("xml");
  c.names.push_back(wide(path));
  c.xml = xml;
}

// The assembly comes with a size and is copied by it, so zero bytes inside do not cut it short.
// The description, in contrast, is taken as a zero-terminated string.
void onAsm(MorvaneLinkerHandle* handle, const unsigned short* path, const char* data, size_t size) {
  Collected& c = collected(handle);
  c.calls.push_back("asm");
  c.names.push_back(wide(path));
  c.assembly.assign(data, size);
}

void onExtra(MorvaneLinkerHandle* handle, const unsigned short* path, const void* data, size_t size) {
  Collected& c = collected(handle);
  c.calls.push_back("extra");
  c.extras.emplace_back(wide(path), std::string(static_cast<const char*>(data), size));
}

class ArchiveReading : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(morvaneLinkerContextInit(&context_, 0x10002, 0), 0);
    // The callbacks differ in their parameters while the setter takes one function type, hence the
    // casts. The number selects the kind of call, so a number paired with the wrong function would
    // have it called with arguments it does not expect.
    ASSERT_EQ(morvaneLinkerContextSetCallback(context_, 2, reinterpret_cast<MorvaneLinkerCallback>(&onXml)), 0);
    ASSERT_EQ(morvaneLinkerContextSetCallback(context_, 3, reinterpret_cast<MorvaneLinkerCallback>(&onAsm)), 0);
    ASSERT_EQ(morvaneLinkerContextSetCallback(context_, 5, reinterpret_cast<MorvaneLinkerCallback>(&onExtra)), 0);
    ASSERT_EQ(morvaneLinkerHandleInit(&handle_, context_), 0);
    // The handle holds a pointer into the fixture, which stays valid because TearDown releases the
    // handle before the fixture is destroyed.
    ASSERT_EQ(morvaneLinkerHandleSetUserData(handle_, &seen_), 0);
  }
  void TearDown() override {
    EXPECT_EQ(morvaneLinkerHandleRelease(handle_), 0);
    EXPECT_EQ(morvaneLinkerContextRelease(context_), 0);
  }
  // The bytes live only for the duration of the push, so the callbacks have to copy what they
  // keep. A vector, unlike a std::string, has no terminating zero behind its last byte that a
  // reader could lean on.
  int pushArchive(const std::string& bytes) {
    const std::vector<char> copy(bytes.begin(), bytes.end());
    return morvaneLinkerHandlePushAssemblyMemory(handle_, copy.data(), copy.size());
  }

  MorvaneLinkerContext* context_ = nullptr;
  MorvaneLinkerHandle* handle_ = nullptr;
  Collected seen_;
};

TEST_F(ArchiveReading, HandsOverDescriptionAssemblyAndExtrasInOrder) {
  Archive archive = fixtures::sampleArchive();
  archive.extras.push_back({"icons/\xc3\xa9t\xc3\xa9-\xf0\x9f\x8e\xa8.png", "second"});
  ASSERT_EQ(pushArchive(mvn::asm_::writeArchive(archive)), 0);
  EXPECT_EQ(seen_.calls, (std::vector<std::string>{"xml", "asm", "extra", "extra"}));
  EXPECT_EQ(seen_.xml, archive.description.data);
  EXPECT_EQ(seen_.assembly, archive.assembly.data);
  EXPECT_EQ(seen_.names, (std::vector<std::u16string>{u"description.xml", u"package.mvnasm"}));
  ASSERT_EQ(seen_.extras.size(), 2u);
  EXPECT_EQ(seen_.extras[0].first, u"icons/sample.png");
  EXPECT_EQ(seen_.extras[0].second, archive.extras[0].data);
  // Two-byte and four-byte UTF-8 sequences become one code unit and a surrogate pair.
  EXPECT_EQ(seen_.extras[1].first, u"icons/\u00e9t\u00e9-\U0001F3A8.png");
  EXPECT_EQ(seen_.extras[1].second, "second");
}

// The callbacks are cleared on the context after the handle was made from it, and the handle must
// still follow the change.
TEST_F(ArchiveReading, UnsetCallbacksAreSkipped) {
  ASSERT_EQ(morvaneLinkerContextSetCallback(context_, 3, nullptr), 0);
  ASSERT_EQ(morvaneLinkerContextSetCallback(context_, 5, nullptr), 0);
  ASSERT_EQ(pushArchive(mvn::asm_::writeArchive(fixtures::sampleArchive())), 0);
  EXPECT_EQ(seen_.calls, std::vector<std::string>{"xml"});
}

TEST_F(ArchiveReading, RejectedArchivesCallNothing) {
  // Alters the valid sample and then writes it as an archive again, so the container stays well
  // formed and the fault lies in the content alone.
  const auto with = [](auto change) {
    Archive archive = fixtures::sampleArchive();
    change(archive);
    return mvn::asm_::writeArchive(archive);
  };
  const std::string good = mvn::asm_::writeArchive(fixtures::sampleArchive());
  const struct {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"not a zip", "plain text that is not an archive"},
      {"truncated", good.substr(0, good.size() - 10)},
      {"malformed assembly", with([](Archive& a) { a.assembly.data.resize(a.assembly.data.size() - 3); })},
      {"description names a missing uid",
       with([](Archive& a) { a.description.data.replace(a.description.data.find("uid=\"103\""), 9, "uid=\"333\""); })},
      {"description disagrees on a type",
       with([](Archive& a) {
         // Changes the first entry declared with type 4, so that the description no longer agrees
         // with the assembly.
         a.description.data.replace(a.description.data.find("type=\"4\""), 8, "type=\"9\"");
       })},
      {"no description", with([](Archive& a) { a.description.data = "<notadescription/>"; })},
  };
  for (const auto& c : cases) {
    EXPECT_NE(pushArchive(c.bytes), 0) << c.name;
    // The record is shared by the cases and not cleared between them, so a call made during one
    // case also shows up in those after it.
    EXPECT_TRUE(seen_.calls.empty()) << c.name;
  }
  EXPECT_NE(morvaneLinkerHandlePushAssemblyMemory(handle_, nullptr, 10), 0);
  EXPECT_NE(morvaneLinkerHandlePushAssemblyMemory(nullptr, good.data(), good.size()), 0);
  EXPECT_TRUE(seen_.calls.empty());
}

}  // namespace
