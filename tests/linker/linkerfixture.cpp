/*
 * Drives the linker's C API through one context and one handle per object, checking each call but
 * the assembly push with gtest as it goes. Assemblies go in encoded through push, and link decodes
 * what comes out. Collision reports return through the handle's user data, which the constructor
 * points at this object.
 */
#include "linkerfixture.h"

namespace mvn::linker::testing {

namespace {

void recordCollision(MorvaneLinkerHandle* handle, MorvaneLinkerUIDCollisionType type, unsigned previousUid,
                     unsigned newUid) {
  void* user = nullptr;
  // ASSERT_EQ returns from this function on failure, so a failed lookup never reaches the cast
  // below.
  ASSERT_EQ(morvaneLinkerHandleGetUserData(handle, &user), 0);
  static_cast<Linker*>(user)->collisions.push_back({type, previousUid, newUid});
}

}  // namespace

Linker::Linker() {
  EXPECT_EQ(morvaneLinkerContextInit(&context_, MORVANE_LINKER_API_VERSION, 7), 0);
  EXPECT_EQ(morvaneLinkerContextSetOption(context_, 3, 0), 0);
  EXPECT_EQ(morvaneLinkerContextSetCallback(context_, MorvaneLinkerCallback_UIDCollision,
                                            reinterpret_cast<MorvaneLinkerCallback>(&recordCollision)),
            0);
  EXPECT_EQ(morvaneLinkerHandleInit(&handle_, context_), 0);
  EXPECT_EQ(morvaneLinkerHandleSetUserData(handle_, this), 0);
}

Linker::~Linker() {
  EXPECT_EQ(morvaneLinkerHandleRelease(handle_), 0);
  EXPECT_EQ(morvaneLinkerContextRelease(context_), 0);
}

int Linker::push(const asm_::Assembly& assembly, uint32_t graphUid) {
  const std::string bytes = asm_::encodeAssembly(assembly);
  MorvaneLinkerAssemblyRecord record{};
  record.kind = 0;
  record.data = bytes.data();
  record.size = bytes.size();
  record.graphUid = graphUid;
  return morvaneLinkerHandlePushAssemblyEx(handle_, &record);
}

asm_::Binary Linker::link() {
  const void* data = nullptr;
  size_t size = 0;
  asm_::Binary binary;
  EXPECT_EQ(morvaneLinkerHandleLink(handle_, &data, &size), 0);
  std::string error;
  EXPECT_TRUE(asm_::decodeBinary(data, size, binary, error)) << error;
  return binary;
}

// Hands the mapping from the previous call back to the linker, null the first time, and keeps the
// new one for the next call.
const asm_::CacheMapping* Linker::cacheMapping() {
  void* mapping = nullptr;
  EXPECT_EQ(morvaneLinkerHandleGetCacheMapping(handle_, &mapping, 0, mapping_), 0);
  mapping_ = mapping;
  return static_cast<const asm_::CacheMapping*>(mapping);
}

}  // namespace mvn::linker::testing
