// What has been pushed and selected for the next link: the assemblies with their uid renamings, and
// one output slot per output that a link may deliver (pushed outputs and created ones, in the order
// they appeared, so that a created output's channel sources always come before it).
//
// Renaming is stable for the life of the session: an input or output keeps the uid it was first given
// in every later link (it is named by its push tag and assembly uid, whatever else is pushed and in
// which order), and a uid once given is never given to anything else. So a uid names the same graph's
// input or output in every binary of this handle, which is what lets the engine carry input values and
// finished outputs from one binary to the next by uid.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "morvane_linker.h"
#include "mvn/asm/assembly.h"

namespace mvn::linker {

struct PushedAssembly {
  uint32_t graphUid = 0;
  asm_::Assembly assembly;
  std::map<uint32_t, uint32_t> inputUids;   // assembly uid -> uid in this link
};

struct ChannelRef {
  static constexpr size_t None = static_cast<size_t>(-1);
  size_t slot = None;                       // index into LinkSession::slots(), None: channel is 0
  uint32_t channel = 0;
  float rangeLow = 0.f, rangeHigh = 1.f;
};

struct OutputSlot {
  uint32_t uid = 0;
  // The assembly output this slot delivers (a created output: its source's).
  size_t push = 0, graph = 0, output = 0;
  uint32_t format = 0, mipmaps = 0;
  bool selected = false;
  bool created = false;
  uint32_t flip = 0, widthOverride = 0, heightOverride = 0;
  bool remapped = false;
  std::array<ChannelRef, 4> channels{};
};

struct UidRenaming {
  MorvaneLinkerUIDCollisionType type;
  uint32_t previousUid, newUid;
};

class LinkSession {
 public:
  // Decodes and adds one assembly; returns false (and changes nothing) when it is malformed. Input and
  // output uids that are already present in this link get fresh ones, listed in `renamed`.
  bool push(const void* data, size_t size, uint32_t graphUid, std::vector<UidRenaming>& renamed);
  // Forgets pushes, selection, formats and created outputs (the names given so far stay).
  void clear();
  bool select(uint32_t uid);
  bool setFormat(uint32_t uid, uint32_t format, uint32_t mipmaps);
  // Adds a selected output derived from record.outputUid; its uid goes to `uid`.
  bool createOutput(const MorvaneLinkerOutputCreateRecord& record, uint32_t& uid);

  const std::vector<PushedAssembly>& pushes() const { return pushes_; }
  const std::vector<OutputSlot>& slots() const { return slots_; }
  const asm_::GraphOutput& outputOf(const OutputSlot& slot) const {
    return pushes_[slot.push].assembly.graphs[slot.graph].outputs[slot.output];
  }

 private:
  // What a uid names: an input or output of a push, by push tag and assembly uid, or the n-th output
  // created in a link from an output of a push.
  enum class NameKind : uint32_t { Input, Output, Created };
  using NameKey = std::tuple<NameKind, uint32_t, uint32_t, uint32_t>;

  // The uid of `key` in this link: the one it had before, else `wanted` when it is not 0 and no one
  // ever had it, else a fresh one.
  uint32_t claim(const NameKey& key, uint32_t wanted);
  uint32_t freshUid();
  OutputSlot* imageSlot(uint32_t uid);

  // This link.
  std::vector<PushedAssembly> pushes_;
  std::vector<OutputSlot> slots_;
  std::map<uint32_t, size_t> slotByUid_;
  std::set<uint32_t> usedUids_;
  std::map<size_t, uint32_t> createdFromSlot_;  // outputs created from a slot so far
  // Every link of the session.
  std::map<NameKey, uint32_t> names_;
  std::set<uint32_t> givenUids_;
  uint32_t nextFresh_ = 0;
};

}  // namespace mvn::linker
