// Jobs and callbacks: order and counts, hints, flush, value and texture hand-over, image inputs.
#include <gtest/gtest.h>

#include <cstring>

#include "enginetestsupport.h"

namespace enginetest {
namespace {

// Drives the engine's job queue and checks what it reports back: the order of callbacks, the user
// data they carry, and who owns the results. Jobs are pushed on a handle and run when it is
// started; the session records each callback as an event, so a test can compare the whole
// sequence. Inputs and outputs are addressed by index, in the order the binary declares them. User
// data is compared by address, which is why the tests pass pointers to local ints whose values do
// not matter. Several tests share one small binary with an image output and a value output.
struct TwoOutputs {
  std::string binary;
  uint32_t tint = 1, intensity = 2;
};

// Output 0: a tinted uniform image; output 1: the tint's sum with a constant as a float4 value.
TwoOutputs twoOutputs() {
  BinaryBuilder b;
  uint32_t size = b.input(10, "$outputsize", Value::ints(IOType::Int2, 3, 3));
  b.input(11, "tint", Value::floats(IOType::Float4, 0.2f, 0.4f, 0.6f, 1));
  b.input(12, "offset", Value::floats(IOType::Float, 0.5f));
  // Bindings refer to inputs by index: the size input is 0, the tint 1 and the offset 2. Adding or
  // reordering inputs above would break the numbers used here and in the tests.
  b.imageOutput(100, b.node("uniform", {}, {{"color", 1}}), 0, size);
  b.valueOutput(101, b.node("arithmetic", {}, {{"a", 1}, {"b", 2}}), IOType::Float4);
  return {b.encode()};
}

TEST(EngineJobs, CallbacksFollowTheQueueWithTheirUserData) {
  Session session;
  TwoOutputs g = twoOutputs();
  MorvaneHandle* handle = session.open(g.binary);
  int a, b, c;
  const float tint[4] = {1, 0, 0, 1};
  const float offset = 2.f;
  const uint32_t both[] = {0, 1}, second[] = {1};
  // The number after the input index is the value type and must match the data: 3 goes with four
  // floats, 0 with a single one.
  ASSERT_EQ(0, morvaneHandlePushSetInput(handle, 0, 1, 3, tint, &a));
  ASSERT_EQ(0, morvaneHandlePushOutputs(handle, 0, both, 2, &b));
  // This change is queued behind the first output job, so that job must still see the default
  // offset 0.5 and only the later one the new 2.
  ASSERT_EQ(0, morvaneHandlePushSetInput(handle, 0, 2, 0, &offset, &c));
  ASSERT_EQ(0, morvaneHandlePushSetInput(handle, 0, 2, 0, &offset, nullptr));  // a job without callback
  ASSERT_EQ(0, morvaneHandlePushOutputs(handle, 0, second, 1, &c));
  // Hints: no job and no callback.
  ASSERT_EQ(0, morvaneHandlePushSetInput(handle, MORVANE_PUSH_HINT, 1, 3, nullptr, nullptr));
  ASSERT_EQ(0, morvaneHandlePushOutputs(handle, MORVANE_PUSH_HINT, both, 2, nullptr));
  uint32_t state = 0;
  ASSERT_EQ(0, morvaneHandleGetState(handle, 0, &state));
  EXPECT_TRUE(state & MORVANE_STATE_JOBS_QUEUED);

  std::vector<std::array<float, 4>> values;
  // The value is fetched inside the callback because the later job computes output 1 again;
  // reading after Start would show only the last result. Output 0 is left alone here.
  session.onOutputCompleted = [&](MorvaneHandle* h, uint32_t index, void*) {
    if (index != 1) return;
    std::array<float, 4> v{};
    EXPECT_EQ(0, morvaneHandleGetOutputs(h, MORVANE_GET_VALUE, 1, 1, v.data()));
    values.push_back(v);
  };
  ASSERT_EQ(0, morvaneHandleStart(handle, 0));
  // An output job reports each of its outputs first and its own completion last, all with the user
  // data of that job. The input job pushed with null and the two hints leave no trace, so five
  // queued jobs give seven events.
  const std::vector<Event> expected = {
      {Event::JobCompleted, 0, &a},     {Event::OutputCompleted, 0, &b}, {Event::OutputCompleted, 1, &b},
      {Event::JobCompleted, 0, &b},     {Event::JobCompleted, 0, &c},    {Event::OutputCompleted, 1, &c},
      {Event::JobCompleted, 0, &c}};
  EXPECT_EQ(expected, session.events());
  ASSERT_EQ(2u, values.size());
  // A float bound to a float4 fills x only.
  EXPECT_EQ((std::array<float, 4>{1.5f, 0.f, 0.f, 1.f}), values[0]) << "tint plus the default offset";
  EXPECT_EQ((std::array<float, 4>{3.f, 0.f, 0.f, 1.f}), values[1]) << "tint plus the new offset";
  // The state is back to zero as soon as Start returns, so the queue was worked off within the
  // call.
  ASSERT_EQ(0, morvaneHandleGetState(handle, 0, &state));
  EXPECT_EQ(0u, state);

  // Nothing queued: Start returns at once without callbacks.
  session.clearEvents();
  ASSERT_EQ(0, morvaneHandleStart(handle, 0));
  EXPECT_TRUE(session.events().empty());
  // The image output was never fetched: its texture is freed with the handle.
}

TEST(EngineJobs, FlushDropsQueuedJobs) {
  Session session;
  MorvaneHandle* handle = session.open(twoOutputs().binary);
  int a;
  const float tint[4] = {0, 1, 0, 1};
  const uint32_t outputs[] = {0, 1};
  ASSERT_EQ(0, morvaneHandlePushSetInput(handle, 0, 1, 3, tint, &a));
  ASSERT_EQ(0, morvaneHandlePushOutputs(handle, 0, outputs, 2, &a));
  ASSERT_EQ(0, morvaneHandleFlush(handle));
  ASSERT_EQ(0, morvaneHandleStart(handle, 0));
  EXPECT_TRUE(session.events().empty());
  // Starting after a flush must do no work at all, not merely stay silent.
  EXPECT_EQ(0u, session.statistics().nodesComputed);
  // The flushed input job never applied: the default tint is still there.
  session.render(handle, {1}, &a);
  float v[4];
  ASSERT_EQ(0, morvaneHandleGetOutputs(handle, MORVANE_GET_VALUE, 1, 1, v));
  // The default tint gives 0.2 + 0.5 = 0.7; had the flushed tint been applied, red would be 0 +
  // 0.5 = 0.5.
  EXPECT_FLOAT_EQ(0.7f, v[0]);
}

TEST(EngineJobs, TexturesPassToTheCallerAndAreFreedThroughTheCallbacks) {
  Session session;
  MorvaneHandle* handle = session.open(twoOutputs().binary);
  int a;
  session.render(handle, {0}, &a);
  // Rendering alone allocates the result, and it counts as alive before anyone has fetched it.
  EXPECT_EQ(1u, session.allocations());
  EXPECT_EQ(1u, session.statistics().texturesAlive);
  TextureAgnostic first{}, second{};
  // The first fetch hands over the texture that rendering made, without a new allocation; this is
  // why the count is only 2 after the second fetch.
  ASSERT_EQ(0, morvaneHandleGetOutputs(handle, MORVANE_GET_TEXTURE, 0, 1, &first));
  EXPECT_EQ(0u, first.platform);
  EXPECT_EQ(8, first.data.memory.width);
  EXPECT_EQ(0xE4, first.data.memory.channelOrder);
  const auto* pixels = static_cast<const uint8_t*>(first.data.memory.pixels);
  // The 8-bit values are the default tint times 255: 0.2 gives 51, 0.4 gives 102, 0.6 gives 153
  // and 1 gives 255.
  EXPECT_EQ(51, pixels[0]);
  EXPECT_EQ(102, pixels[1]);
  EXPECT_EQ(153, pixels[2]);
  EXPECT_EQ(255, pixels[3]);
  // A second fetch makes a second texture: each caller owns its own.
  ASSERT_EQ(0, morvaneHandleGetOutputs(handle, MORVANE_GET_TEXTURE, 0, 1, &second));
  EXPECT_NE(first.data.memory.pixels, second.data.memory.pixels);
  EXPECT_EQ(0, std::memcmp(first.data.memory.pixels, second.data.memory.pixels, 8 * 8 * 4));
  EXPECT_EQ(2u, session.allocations());
  EXPECT_EQ(0, morvaneContextTextureRelease(session.context(), &first));
  // A repeated release must report an error and must not reach the free callback again, which the
  // count of two frees below confirms.
  EXPECT_NE(0, morvaneContextTextureRelease(session.context(), &first)) << "released twice";
  EXPECT_EQ(0, morvaneContextTextureRelease(session.context(), &second));
  EXPECT_EQ(2u, session.frees());
  EXPECT_EQ(0u, session.statistics().texturesAlive);

  // Rendering again replaces a texture nobody fetched, freeing the old one.
  session.render(handle, {0}, &a);
  // The two renders raise the allocations from 2 to 4, but only the first of their textures is
  // replaced and freed. The last one still belongs to the handle, so frees stop at 3.
  session.render(handle, {0}, &a);
  EXPECT_EQ(4u, session.allocations());
  EXPECT_EQ(3u, session.frees());
}

TEST(EngineJobs, ImageInputsAreReadBetweenLockAndUnlock) {
  Session session;
  BinaryBuilder b;
  uint32_t size = b.input(10, "$outputsize", Value::ints(IOType::Int2, 1, 1));
  uint32_t picture = b.input(11, "picture", Value::image());
  b.imageOutput(100, b.node("image", {{"fallback", Value::floats(IOType::Float4, 0, 0, 1, 1)}}, {{"image", picture}}),
                0x40, size);
  MorvaneHandle* handle = session.open(b.encode());
  int a, owner;
  // A 2x2 8-bit RGBA picture, sampled at pixel centres of a 2x2 output: pixels come back as they are.
  alignas(16) uint8_t pixels[16] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
  // The second member is the picture's own user data. It comes back in the lock and unlock events,
  // while the job's user data appears in the completion events.
  MorvaneTextureInput record{{pixels, 2, 2, 0x00, 0xE4, 1, 0}, &owner};
  ASSERT_EQ(0, morvaneHandlePushSetInput(handle, 0, picture, 5, &record, &a));
  session.render(handle, {0}, &a);
  // Lock and unlock both come before the input job completes, each once, so the pixels are read
  // while that job runs and not during the output job that follows.
  const std::vector<Event> expected = {{Event::Lock, picture, &owner},
                                       {Event::Unlock, picture, &owner},
                                       {Event::JobCompleted, 0, &a},
                                       {Event::OutputCompleted, 0, &a},
                                       {Event::JobCompleted, 0, &a}};
  EXPECT_EQ(expected, session.events());
  std::vector<uint8_t> result = session.takeTexture(handle, 0);
  ASSERT_EQ(64u, result.size());
  float f[16];
  std::memcpy(f, result.data(), 64);
  // Four floats per pixel put channel c of pixel p at f[p * 4 + c]: f[5] is green of the second
  // pixel and f[10] blue of the third, one saturated channel from each.
  EXPECT_FLOAT_EQ(1.f, f[0]);
  EXPECT_FLOAT_EQ(0.f, f[1]);
  EXPECT_FLOAT_EQ(1.f, f[5]);
  EXPECT_FLOAT_EQ(1.f, f[10]);

  // Unsetting the image brings the fallback colour back.
  ASSERT_EQ(0, morvaneHandlePushSetInput(handle, 0, picture, 5, nullptr, &a));
  session.render(handle, {0}, &a);
  result = session.takeTexture(handle, 0);
  std::memcpy(f, result.data(), 64);
  // The fallback is blue, so red drops from the picture's 1 to 0 and blue rises to 1; a stale
  // picture would fail both checks.
  EXPECT_EQ(0.f, f[0]);
  EXPECT_EQ(1.f, f[2]);
}

TEST(EngineJobs, StringInputsVaryTheSeed) {
  Session session;
  BinaryBuilder b;
  uint32_t size = b.input(10, "$outputsize", Value::ints(IOType::Int2, 5, 5));
  uint32_t text = b.input(11, "variation", Value::string(""));
  b.imageOutput(100, b.node("perlin", {}, {{"seedtext", text}}), 0x0C, size);
  MorvaneHandle* handle = session.open(b.encode());
  int a;
  session.render(handle, {0}, &a);
  auto plain = session.takeTexture(handle, 0);
  // Strings are passed as 32-bit code points ending in a zero, not as bytes. 0x00E9 is a character
  // outside ASCII.
  const uint32_t oak[] = {'o', 'a', 'k', 0x00E9, 0};
  ASSERT_EQ(0, morvaneHandlePushSetInput(handle, 0, text, 6, oak, &a));
  session.render(handle, {0}, &a);
  auto seeded = session.takeTexture(handle, 0);
  EXPECT_NE(plain, seeded);
  ASSERT_EQ(0, morvaneHandlePushSetInput(handle, 0, text, 6, nullptr, &a));  // back to empty
  session.render(handle, {0}, &a);
  // Comparing whole buffers requires that the same text gives exactly the same noise, and that
  // nothing of the earlier seed remains after the reset.
  EXPECT_EQ(plain, session.takeTexture(handle, 0));
}

}  // namespace
}  // namespace enginetest
