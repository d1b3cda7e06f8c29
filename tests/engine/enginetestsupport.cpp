/*
 * Builds small engine binaries in memory and runs them in a context whose callbacks write to a
 * shared record. BinaryBuilder appends inputs, nodes and outputs and returns their indices, which
 * later calls use as references, so a thing is added before whatever uses it. The callbacks are
 * plain functions that find their session through Session::current, so a session makes itself
 * current before it creates its context. Recording, allocating and freeing take that session's
 * mutex.
 */
#include "enginetestsupport.h"

#include <cstdlib>
#include <cstring>

namespace enginetest {

using mvn::asm_::BinaryInput;
using mvn::asm_::BinaryNode;
using mvn::asm_::BinaryOutput;
using mvn::asm_::BinaryParam;

Session* Session::current = nullptr;

// The result is the position in the list, not the uid: the first input gets 0 even if its uid is
// 10. The type comes from the default value, so the two cannot disagree.
uint32_t BinaryBuilder::input(uint32_t uid, const std::string& identifier, const Value& defaultValue,
                              uint32_t graphUid) {
  BinaryInput in;
  in.uid = uid;
  in.identifier = identifier;
  in.type = defaultValue.type;
  in.defaultValue = defaultValue;
  in.graphUid = graphUid;
  binary_.inputs.push_back(in);
  return static_cast<uint32_t>(binary_.inputs.size() - 1);
}

uint32_t BinaryBuilder::node(const std::string& op, const std::map<std::string, Value>& constants,
                             const std::map<std::string, uint32_t>& bindings,
                             const std::map<std::string, uint32_t>& images) {
  const int id = mvn::asm_::findOp(op);
  EXPECT_GE(id, 0) << op;
  const auto& spec = mvn::asm_::opTable()[id];
  BinaryNode node;
  node.op = static_cast<uint32_t>(id);
  // Parameters are stored in the op table's order, not the map's, so each position matches the
  // spec.
  for (const auto& param : spec.params) {
    BinaryParam p;
    p.constant = param.defaultValue;
    if (auto c = constants.find(param.name); c != constants.end()) p.constant = c->second;
    // A parameter named in both maps keeps its constant but is marked as read from the input.
    if (auto b = bindings.find(param.name); b != bindings.end()) {
      p.kind = BinaryParam::Kind::Input;
      p.input = b->second;
    }
    node.params.push_back(p);
  }
  for (const auto& in : spec.imageInputs) {
    auto it = images.find(in.name);
    // An unconnected image input still takes a slot, which keeps the later ones in position.
    node.imageInputs.push_back(it == images.end() ? BinaryNode::NoNode : it->second);
  }
  // The loops above look names up from the spec, so a misspelt one would be silently ignored;
  // these checks make it fail the test.
  for (const auto& [name, value] : constants) EXPECT_GE(spec.findParam(name), 0) << op << "." << name;
  for (const auto& [name, value] : bindings) EXPECT_GE(spec.findParam(name), 0) << op << "." << name;
  for (const auto& [name, value] : images) EXPECT_GE(spec.findImageInput(name), 0) << op << "." << name;
  binary_.nodes.push_back(node);
  return static_cast<uint32_t>(binary_.nodes.size() - 1);
}

uint32_t BinaryBuilder::imageOutput(uint32_t uid, uint32_t node, uint32_t format, uint32_t sizeInput,
                                    uint32_t mipmaps) {
  BinaryOutput out;
  out.uid = uid;
  out.identifier = "output" + std::to_string(uid);
  out.type = IOType::Image;
  out.format = format;
  out.mipmaps = mipmaps;
  out.node = node;
  out.sizeInput = sizeInput;
  // Without a size input the output is an absolute 32 x 32 (2^5), which a test can change through
  // output().
  if (sizeInput == NoInput) {
    out.relativeSize = false;
    out.widthLog2 = out.heightLog2 = 5;
  }
  out.graphUid = 1;
  binary_.outputs.push_back(out);
  return static_cast<uint32_t>(binary_.outputs.size() - 1);
}

uint32_t BinaryBuilder::valueOutput(uint32_t uid, uint32_t node, IOType type) {
  BinaryOutput out;
  out.uid = uid;
  out.identifier = "value" + std::to_string(uid);
  out.type = type;
  out.node = node;
  out.relativeSize = false;
  out.widthLog2 = out.heightLog2 = 4;
  out.graphUid = 1;
  binary_.outputs.push_back(out);
  return static_cast<uint32_t>(binary_.outputs.size() - 1);
}

namespace {

// The lock ends with this function, before a hook runs, so a hook can call events() without
// deadlocking on the same mutex.
void record(Event event) {
  Session* s = Session::current;
  std::lock_guard<std::mutex> lock(s->mutex);
  s->recorded.push_back(event);
}

// The event is recorded before the hook runs, so it stays recorded even if the hook throws.
void outputCompleted(MorvaneHandle* handle, uint32_t index, void* userData) {
  record({Event::OutputCompleted, index, userData});
  if (Session::current->onOutputCompleted) Session::current->onOutputCompleted(handle, index, userData);
}
void jobCompleted(MorvaneHandle* handle, void* userData) {
  record({Event::JobCompleted, 0, userData});
  if (Session::current->onJobCompleted) Session::current->onJobCompleted(handle, userData);
}
// The event's userData holds the owner of the input record, or null when there is no record.
void lockImage(MorvaneHandle*, uint32_t input, MorvaneTextureInput** record_) {
  record({Event::Lock, input, *record_ ? (*record_)->owner : nullptr});
}
void unlockImage(MorvaneHandle*, uint32_t input, MorvaneTextureInput* record_) {
  record({Event::Unlock, input, record_ ? record_->owner : nullptr});
}
void evicted(MorvaneHandle*, uint32_t flags, uint32_t uid, void*, size_t) {
  EXPECT_EQ(MORVANE_EVICT_DROPPED, flags);
  record({Event::Evict, uid, nullptr});
}
void* allocate(size_t size, size_t alignment) {
  // aligned_alloc needs a size that is a multiple of the alignment, hence the rounding up: 100
  // bytes aligned to 64 become 163 / 64 * 64 = 128.
  void* p = std::aligned_alloc(alignment, (size + alignment - 1) / alignment * alignment);
  Session* s = Session::current;
  std::lock_guard<std::mutex> lock(s->mutex);
  ++s->allocations_;
  s->live[p] = size;
  return p;
}
void release(void* p) {
  Session* s = Session::current;
  {
    // The entry goes before the memory is freed; otherwise another thread could be given the same
    // address and have its new entry erased. An unknown or already freed pointer erases nothing
    // and fails the test.
    std::lock_guard<std::mutex> lock(s->mutex);
    ++s->frees_;
    EXPECT_EQ(1u, s->live.erase(p)) << "freed a pointer the engine did not allocate";
  }
  std::free(p);
}

// Registration takes one generic function type, so the compiler cannot check that a callback's
// signature fits the constant it is registered under.
template <typename Fn>
void (*erase(Fn fn))() {
  return reinterpret_cast<void (*)()>(fn);
}

}  // namespace

Session::Session(bool registerCallbacks) : previous_(current) {
  current = this;
  MorvaneContextData data{};
  EXPECT_EQ(0, morvaneContextInitImpl(&context_, &data, MORVANE_API_VERSION, MORVANE_PLATFORM_MEMORY));
  if (!registerCallbacks) return;
  EXPECT_EQ(0, morvaneContextSetCallback(context_, MorvaneCallback_OutputCompleted, erase(&outputCompleted)));
  EXPECT_EQ(0, morvaneContextSetCallback(context_, MorvaneCallback_JobCompleted, erase(&jobCompleted)));
  EXPECT_EQ(0, morvaneContextSetCallback(context_, MorvaneCallback_InputImageLock, erase(&lockImage)));
  EXPECT_EQ(0, morvaneContextSetCallback(context_, MorvaneCallback_InputImageUnlock, erase(&unlockImage)));
  EXPECT_EQ(0, morvaneContextSetCallback(context_, MorvaneCallback_CacheEvict, erase(&evicted)));
  EXPECT_EQ(0, morvaneContextSetCallback(context_, MorvaneCallback_Allocate, erase(&allocate)));
  EXPECT_EQ(0, morvaneContextSetCallback(context_, MorvaneCallback_Free, erase(&release)));
}

// Handles go before their context, and leaks are checked only after both, since releasing them may
// still free textures. The previous session comes back last, so those frees are counted here;
// nested sessions must therefore close in reverse order of opening.
Session::~Session() {
  for (MorvaneHandle* handle : handles_) morvaneHandleRelease(handle);
  EXPECT_EQ(0, morvaneContextRelease(context_));
  EXPECT_TRUE(live.empty()) << live.size() << " textures never freed";
  current = previous_;
}

MorvaneResources Session::resources(int cores, uint64_t budget) {
  MorvaneResources r{};
  // Zero means usable: with 2 cores, entries 0 and 1 are 0 and entries 2 to 31 are 1.
  for (int i = 0; i < 32; ++i) r.coreDisabled[i] = i < cores ? 0 : 1;
  r.memoryBudget = r.memoryBudgetCopy = budget;
  return r;
}

MorvaneHandle* Session::open(const std::string& binary, int cores, uint64_t budget) {
  return open(binary, resources(cores, budget));
}

MorvaneHandle* Session::open(const std::string& binary, const MorvaneResources& resources) {
  MorvaneHandle* handle = nullptr;
  EXPECT_EQ(0, morvaneHandleInit(&handle, context_, binary.data(), binary.size(), &resources));
  // A failed init returns null and leaves nothing for the destructor to release.
  if (handle) handles_.push_back(handle);
  return handle;
}

std::vector<Event> Session::events() {
  std::lock_guard<std::mutex> lock(mutex);
  return recorded;
}

void Session::clearEvents() {
  std::lock_guard<std::mutex> lock(mutex);
  recorded.clear();
}

MorvaneEngineStatistics Session::statistics() const {
  MorvaneEngineStatistics s{};
  EXPECT_EQ(0, morvaneEngineGetStatistics(context_, &s));
  return s;
}

uint32_t bytesPerPixel(uint32_t format) { return mvn::asm_::bytesPerPixel(format); }

size_t levelBytes(const MorvaneTexture& texture, int level) {
  // Each side stops at one pixel: level 7 of a 256 x 64 texture is 2 x 1.
  size_t w = std::max(1, texture.width >> level), h = std::max(1, texture.height >> level);
  return w * h * bytesPerPixel(texture.format);
}

std::vector<uint8_t> Session::takeTexture(MorvaneHandle* handle, uint32_t output, MorvaneTexture* record_) {
  TextureAgnostic texture{};
  EXPECT_EQ(0, morvaneHandleGetOutputs(handle, MORVANE_GET_TEXTURE, output, 1, &texture));
  if (!texture.data.memory.pixels) return {};
  size_t total = 0;
  // The levels are read as one tightly packed block starting at level 0. The copy must be made
  // before the release below.
  for (int level = 0; level < texture.data.memory.mipCount; ++level) total += levelBytes(texture.data.memory, level);
  const auto* pixels = static_cast<const uint8_t*>(texture.data.memory.pixels);
  std::vector<uint8_t> bytes(pixels, pixels + total);
  if (record_) *record_ = texture.data.memory;
  EXPECT_EQ(0, morvaneContextTextureRelease(context_, &texture));
  return bytes;
}

void Session::render(MorvaneHandle* handle, const std::vector<uint32_t>& outputs, void* userData) {
  // A failed push returns from here without starting, but the calling test goes on.
  ASSERT_EQ(0, morvaneHandlePushOutputs(handle, 0, outputs.data(), static_cast<uint32_t>(outputs.size()), userData));
  ASSERT_EQ(0, morvaneHandleStart(handle, 0));
}

}  // namespace enginetest
