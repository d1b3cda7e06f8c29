// The C interface's contract: version record, context and handle checks, refused input.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "enginetestsupport.h"

namespace enginetest {
namespace {

// Exercises the engine's C calls and checks their return codes: zero means success, anything else
// a refusal. The tests that need a working handle open one from this small binary, so its layout
// fixes the indices they use. Inputs 0 to 2 are the size, the tint and the label, output 0 is an
// image and output 1 a value. Calls address inputs and outputs by these positions, while the uids
// 10 to 12, 100 and 101 only come back in descriptions. Adding or reordering an entry here shifts
// the limits that the refusal tests probe.
std::string smallBinary() {
  BinaryBuilder b;
  uint32_t size = b.input(10, "$outputsize", Value::ints(IOType::Int2, 4, 4));
  b.input(11, "tint", Value::floats(IOType::Float4, 1, 0, 0, 1));
  b.input(12, "label", Value::string("oak"));
  // The 1 is the position of the tint input, the second one added above, not its uid 11.
  uint32_t uniform = b.node("uniform", {}, {{"color", 1}});
  b.imageOutput(100, uniform, 0, size);
  b.valueOutput(101, b.node("value", {{"value", Value::floats(IOType::Float4, 1.5f, 2, 3, 4)}}), IOType::Float2);
  return b.encode();
}

TEST(EngineApi, VersionRecordAndContextRequirements) {
  MorvaneVersion version;
  // Filling the record with a nonzero pattern first means the zero fields checked below must have
  // been written by the call.
  std::memset(&version, 0xAB, sizeof version);
  ASSERT_EQ(0, morvaneGetCurrentVersionImpl(&version, MORVANE_API_VERSION));
  EXPECT_EQ(MORVANE_API_VERSION, version.apiVersion);
  EXPECT_EQ(0u, version.platformApiEnum);
  EXPECT_NE(0u, version.engineIdentifier);
  EXPECT_EQ(1u, version.major);
  EXPECT_EQ(0u, version.reserved2);
  EXPECT_NE(0, morvaneGetCurrentVersionImpl(nullptr, MORVANE_API_VERSION));

  // A non-null start value shows that a refused init also clears the caller's pointer. Each
  // refused call below differs from the accepted one in a single argument: the version, the
  // platform or the output pointer.
  MorvaneContext* context = reinterpret_cast<MorvaneContext*>(1);
  MorvaneContextData data{};
  EXPECT_NE(0, morvaneContextInitImpl(&context, &data, 0x10008, 0));
  EXPECT_EQ(nullptr, context);
  EXPECT_NE(0, morvaneContextInitImpl(&context, &data, MORVANE_API_VERSION, 1));
  EXPECT_NE(0, morvaneContextInitImpl(nullptr, &data, MORVANE_API_VERSION, 0));
  ASSERT_EQ(0, morvaneContextInitImpl(&context, &data, MORVANE_API_VERSION, 0));
  EXPECT_NE(0, morvaneContextSetCallback(context, 3, nullptr)) << "type 3 is no callback";
  EXPECT_NE(0, morvaneContextSetCallback(context, 99, nullptr));
  // A null function is accepted for a real callback type, so the two refusals above come from the
  // type and not from the null.
  EXPECT_EQ(0, morvaneContextSetCallback(context, MorvaneCallback_Free, nullptr));
  EXPECT_EQ(0, morvaneContextRestoreStates(context));
  EXPECT_EQ(0, morvaneContextMemoryFree(context));
  EXPECT_EQ(0, morvaneContextRelease(context));
  // The pointer is stale from here on, and the engine has to answer with an error code for it.
  EXPECT_NE(0, morvaneContextRelease(context)) << "released twice";
  EXPECT_NE(0, morvaneContextRestoreStates(context));
}

TEST(EngineApi, DescriptionsOfInputsAndOutputs) {
  Session session;
  MorvaneHandle* handle = session.open(smallBinary());
  ASSERT_NE(nullptr, handle);
  EXPECT_EQ(session.context(), morvaneHandleGetParentContext(handle));
  MorvaneHandleDesc desc{};
  ASSERT_EQ(0, morvaneHandleGetDesc(handle, &desc));
  EXPECT_EQ(2u, desc.outputCount);
  EXPECT_EQ(3u, desc.inputCount);
  MorvaneInputDesc input{};
  // Index 2 is the third input, the label, whose uid is 12.
  ASSERT_EQ(0, morvaneHandleGetInputDesc(handle, 2, &input));
  EXPECT_EQ(12u, input.uid);
  EXPECT_EQ(static_cast<uint32_t>(IOType::String), input.type);
  MorvaneOutputDesc output{};
  ASSERT_EQ(0, morvaneHandleGetOutputDesc(handle, 0, &output));
  EXPECT_EQ(100u, output.uid);
  // The size input holds base-two exponents, so its 4 gives 2^4 = 16 pixels.
  EXPECT_EQ(16u, output.width);
  EXPECT_EQ(1u, output.mipCount);
  ASSERT_EQ(0, morvaneHandleGetOutputDesc(handle, 1, &output));
  EXPECT_EQ(static_cast<uint32_t>(IOType::Float2), output.type);

  void* userData = nullptr;
  // The address of desc is just a convenient unique pointer; the engine has to hand back the same
  // one.
  EXPECT_EQ(0, morvaneHandleSetUserData(handle, &desc));
  EXPECT_EQ(0, morvaneHandleGetUserData(handle, &userData));
  EXPECT_EQ(&desc, userData);
  uint64_t label = 0;
  EXPECT_EQ(0, morvaneHandleSyncSetLabel(handle, 77));
  EXPECT_EQ(0, morvaneHandleSyncGetLabel(handle, &label));
  EXPECT_EQ(77u, label);
}

TEST(EngineApi, RefusesBadArgumentsWithoutCrashing) {
  Session session;
  MorvaneHandle* handle = session.open(smallBinary());
  ASSERT_NE(nullptr, handle);
  MorvaneInputDesc input{};
  MorvaneOutputDesc output{};
  uint32_t state = 0;
  // Valid output indices are 0 and 1, so 2 is the first one out of range.
  const uint32_t bad[] = {2};
  float value[4] = {};
  EXPECT_NE(0, morvaneHandleGetInputDesc(handle, 3, &input));
  EXPECT_NE(0, morvaneHandleGetOutputDesc(handle, 2, &output));
  EXPECT_NE(0, morvaneHandleGetOutputDesc(handle, 0, nullptr));
  EXPECT_NE(0, morvaneHandleGetDesc(handle, nullptr));
  EXPECT_NE(0, morvaneHandlePushOutputs(handle, 0, bad, 1, nullptr));
  EXPECT_NE(0, morvaneHandlePushOutputs(handle, 0, nullptr, 1, nullptr));
  // With a count of 0 the bad index is not part of the request, which leaves the flag as the
  // reason to refuse.
  EXPECT_NE(0, morvaneHandlePushOutputs(handle, 0x4, bad, 0, nullptr)) << "unknown flag";
  EXPECT_NE(0, morvaneHandlePushSetInput(handle, 0, 3, 0, value, nullptr));
  // The tint is a Float4, and a Float is not converted to it. The next call has the right type but
  // no data.
  EXPECT_NE(0, morvaneHandlePushSetInput(handle, 0, 1, static_cast<uint32_t>(IOType::Float), value, nullptr))
      << "wrong type";
  EXPECT_NE(0, morvaneHandlePushSetInput(handle, 0, 1, static_cast<uint32_t>(IOType::Float4), nullptr, nullptr));
  // Nothing has been pushed or started on this handle, so output 1 has no result yet.
  EXPECT_NE(0, morvaneHandleGetOutputs(handle, MORVANE_GET_VALUE, 1, 1, value)) << "not computed yet";
  EXPECT_NE(0, morvaneHandleGetOutputs(handle, MORVANE_GET_VALUE, 0, 1, value)) << "an image output";
  // Starting at output 1, a count of 2 would cover outputs 1 and 2, and only the first exists.
  EXPECT_NE(0, morvaneHandleGetOutputs(handle, MORVANE_GET_VALUE, 1, 2, value)) << "beyond the outputs";
  EXPECT_NE(0, morvaneHandleGetOutputs(handle, MORVANE_GET_VALUE, 1, 1, nullptr));
  EXPECT_NE(0, morvaneHandleGetState(handle, 1, &state));
  EXPECT_NE(0, morvaneHandleGetState(handle, 0, nullptr));
  EXPECT_NE(0, morvaneHandleStart(handle, 5));
  EXPECT_NE(0, morvaneHandleStop(handle, 0));
  EXPECT_NE(0, morvaneHandleSwitchHard(handle, 2, nullptr, nullptr, 0));
  EXPECT_NE(0, morvaneHandleTransferCache(handle, handle, nullptr));
  TextureAgnostic foreign{};
  // The record points at a local array, memory the engine never handed out as a texture.
  foreign.data.memory.pixels = value;
  EXPECT_NE(0, morvaneContextTextureRelease(session.context(), &foreign)) << "not an engine texture";
  foreign.platform = 1;
  EXPECT_NE(0, morvaneContextTextureRelease(session.context(), &foreign));
  EXPECT_NE(0, morvaneContextTextureRelease(session.context(), nullptr));
}

TEST(EngineApi, ReleasedAndForeignHandlesAreRefused) {
  Session session;
  MorvaneHandle* handle = session.open(smallBinary());
  ASSERT_NE(nullptr, handle);
  ASSERT_EQ(0, morvaneHandleRelease(handle));
  MorvaneHandleDesc desc{};
  int local = 0;
  // The address of a local int stands for a pointer that never came from the engine. Only an int
  // lies behind it, so a handle's contents cannot be read there to find out whether it is valid.
  auto* foreign = reinterpret_cast<MorvaneHandle*>(&local);
  for (MorvaneHandle* h : {handle, foreign, static_cast<MorvaneHandle*>(nullptr)}) {
    EXPECT_NE(0, morvaneHandleGetDesc(h, &desc));
    // The start flag here and the stop mode below are valid ones, so it is the handle that gets
    // refused.
    EXPECT_NE(0, morvaneHandleStart(h, 0));
    EXPECT_NE(0, morvaneHandleStop(h, MORVANE_STOP_ASYNC));
    EXPECT_NE(0, morvaneHandleFlush(h));
    EXPECT_NE(0, morvaneHandleRelease(h));
    EXPECT_NE(0, morvaneHandleSetMaxNodeSize(h, 4, 4));
    // This call returns a pointer instead of a code, so null is its refusal.
    EXPECT_EQ(nullptr, morvaneHandleGetParentContext(h));
  }
  // A handle released with its context is refused too.
  MorvaneHandle* second = session.open(smallBinary());
  MorvaneContext* other = nullptr;
  MorvaneContextData data{};
  ASSERT_EQ(0, morvaneContextInitImpl(&other, &data, MORVANE_API_VERSION, 0));
  std::string binary = smallBinary();
  MorvaneHandle* orphan = nullptr;
  ASSERT_EQ(0, morvaneHandleInit(&orphan, other, binary.data(), binary.size(), nullptr));
  // The orphan is deliberately still open when its context goes; the second handle belongs to the
  // session's context and must be unaffected.
  ASSERT_EQ(0, morvaneContextRelease(other));
  EXPECT_NE(0, morvaneHandleGetDesc(orphan, &desc));
  EXPECT_EQ(0, morvaneHandleGetDesc(second, &desc)) << "other contexts' handles live on";
}

TEST(EngineApi, MalformedBinariesAreRejected) {
  Session session;
  const std::string good = smallBinary();
  std::string flipped = good;
  // Flipping one bit of the first byte leaves the length and all other bytes intact.
  flipped[0] ^= 0x20;
  std::string truncated = good.substr(0, good.size() / 2);
  std::string trailing = good + "xx";
  struct Case {
    const char* name;
    std::string bytes;
  };
  const Case cases[] = {{"magic", flipped},       {"truncated", truncated},      {"trailing bytes", trailing},
                        {"empty", std::string()}, {"text", "not a binary at all"}, {"one byte", "M"}};
  for (const Case& c : cases) {
    // As with contexts, the non-null start value proves that a failed init resets the handle
    // pointer.
    MorvaneHandle* handle = reinterpret_cast<MorvaneHandle*>(1);
    EXPECT_NE(0, morvaneHandleInit(&handle, session.context(), c.bytes.data(), c.bytes.size(), nullptr)) << c.name;
    EXPECT_EQ(nullptr, handle) << c.name;
  }
  // Every truncation of a valid binary is refused.
  for (size_t size = 1; size < good.size(); ++size) {
    // The loop covers sizes from 1 to one byte short of the whole; size 0 is the "empty" case
    // above.
    MorvaneHandle* handle = nullptr;
    EXPECT_NE(0, morvaneHandleInit(&handle, session.context(), good.data(), size, nullptr)) << size;
  }
  MorvaneHandle* handle = nullptr;
  // The bytes are valid in this call, so only the missing context can be at fault; the next call
  // has a context but null data.
  EXPECT_NE(0, morvaneHandleInit(&handle, nullptr, good.data(), good.size(), nullptr));
  EXPECT_NE(0, morvaneHandleInit(&handle, session.context(), nullptr, good.size(), nullptr));
}


// A client may release what it holds from an exit handler registered before its first engine call, so
// running after the engine's own static objects would be destroyed.
MorvaneContext* exitContext = nullptr;
// These are globals because an exit handler takes no arguments.
MorvaneHandle* exitHandle = nullptr;
void releaseAtExit() {
  // The handle goes first, since releasing the context would invalidate it and make its own
  // release fail. Both calls run before either result is looked at.
  const int handle = morvaneHandleRelease(exitHandle), context = morvaneContextRelease(exitContext);
  // Ends the process at once with the verdict as its status, replacing the 1 passed to std::exit:
  // 0 if both releases succeeded, otherwise 3. A handle that was never created is still null, its
  // release is refused, and the status is 3 as well.
  std::_Exit(handle == 0 && context == 0 ? 0 : 3);
}

TEST(EngineApiDeathTest, ReleasesFromExitHandlersStillSucceed) {
  // The block runs in a child process, so neither the exit nor the globals it sets affect the
  // other tests. Exit handlers run in reverse order of registration, so std::atexit must stay
  // ahead of the first engine call. A status of 1 would mean that the handler never took over.
  EXPECT_EXIT(
      {
        std::atexit(releaseAtExit);
        MorvaneContextData data{};
        morvaneContextInitImpl(&exitContext, &data, MORVANE_API_VERSION, MORVANE_PLATFORM_MEMORY);
        BinaryBuilder b;
        b.imageOutput(100, b.node("uniform"));
        const std::string binary = b.encode();
        morvaneHandleInit(&exitHandle, exitContext, binary.data(), binary.size(), nullptr);
        std::exit(1);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace enginetest
