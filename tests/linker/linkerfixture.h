// A linker context and handle for tests, released in the usual order, recording UID collision reports.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "morvane_linker.h"
#include "mvn/asm/assembly.h"
#include "mvn/asm/binary.h"

namespace mvn::linker::testing {

struct Collision {
  MorvaneLinkerUIDCollisionType type;
  unsigned previousUid, newUid;
};

class Linker {
 public:
  Linker();
  ~Linker();
  Linker(const Linker&) = delete;
  Linker& operator=(const Linker&) = delete;

  MorvaneLinkerHandle* handle() const { return handle_; }
  // Pushes encoded `assembly` tagged with `graphUid`; returns the linker's result.
  int push(const asm_::Assembly& assembly, uint32_t graphUid);
  int select(unsigned uid) { return morvaneLinkerHandleSelectOutputs(handle_, 1, uid); }
  int clear() { return morvaneLinkerHandleSelectOutputs(handle_, 2, 0); }
  // Links and decodes the result (failing the test when it does not decode).
  asm_::Binary link();
  const asm_::CacheMapping* cacheMapping();

  std::vector<Collision> collisions;

 private:
  MorvaneLinkerContext* context_ = nullptr;
  MorvaneLinkerHandle* handle_ = nullptr;
  void* mapping_ = nullptr;
};

}  // namespace mvn::linker::testing
