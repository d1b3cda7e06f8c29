/*
 * Opens engine libraries, loads archives into packages, reaches inputs and outputs by identifier
 * and watches what a renderer does. A test usually loads a package, creates graph instances from
 * it, sets inputs, pushes and runs a renderer, then drains the outputs with grabAll. Lookups that
 * find nothing throw, so a wrong name ends the test instead of passing quietly. RecordingCallbacks
 * guards its lists with a mutex, because the renderer can report while the test reads. The last
 * functions count render threads and bound how long a test body may take.
 */
#include "renderertestsupport.h"

#include "details/detailsrendererimpl.h"

#include <dlfcn.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <thread>

namespace RendererTest {

// RTLD_NOW makes an unresolved function fail here and not at its first call; RTLD_LOCAL keeps one
// engine's symbols from resolving references in libraries loaded later. When this throws, the
// destructor does not run, so dlclose never sees a null handle.
Library::Library(const std::string& path) : mHandle(dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL)) {
  if (mHandle == nullptr) throw std::runtime_error("cannot open " + path + ": " + dlerror());
}

Library::~Library() { dlclose(mHandle); }

void* Library::symbol(const char* name) const {
  void* found = dlsym(mHandle, name);
  if (found == nullptr) throw std::runtime_error(std::string("missing symbol ") + name);
  return found;
}

std::string engineLibraryPath() { return MORVANE_BUILD_DIR "/module/bin/libmorvane_sse2_blend.so.1"; }
std::string gpuEngineLibraryPath() { return MORVANE_BUILD_DIR "/module/bin/libmorvane_ogl3_blend.so.1"; }

std::string examplePath(const std::string& name) { return MORVANE_BUILD_DIR "/examples/" + name + ".mvnar"; }

// mLibrary is declared first in the class, so it is open before the lookups below use it. If one
// of them throws, it is closed again.
FakeEngine::FakeEngine(const std::string& path)
    : mLibrary(path),
      mGetStatistics(reinterpret_cast<PFN_fakeEngineGetStatistics>(mLibrary.symbol("fakeEngineGetStatistics"))),
      mSetParking(reinterpret_cast<PFN_fakeEngineSetParking>(mLibrary.symbol("fakeEngineSetParking"))),
      mWaitParked(reinterpret_cast<PFN_fakeEngineWaitParked>(mLibrary.symbol("fakeEngineWaitParked"))),
      mStep(reinterpret_cast<PFN_fakeEngineStep>(mLibrary.symbol("fakeEngineStep"))),
      mGetInput(reinterpret_cast<PFN_fakeEngineGetInput>(mLibrary.symbol("fakeEngineGetInput"))),
      mSetApiVersion(reinterpret_cast<PFN_fakeEngineSetApiVersion>(mLibrary.symbol("fakeEngineSetApiVersion"))),
      mSetStateBits(reinterpret_cast<PFN_fakeEngineSetStateBits>(mLibrary.symbol("fakeEngineSetStateBits"))),
      mSetFailingOutput(reinterpret_cast<PFN_fakeEngineSetFailingOutput>(mLibrary.symbol("fakeEngineSetFailingOutput"))) {
  // dlopen returns the already loaded image while another handle to it is open, so engine state
  // can outlive one FakeEngine; each new one therefore calls the reset.
  reinterpret_cast<PFN_fakeEngineReset>(mLibrary.symbol("fakeEngineReset"))();
}

FakeEngineStatistics FakeEngine::statistics() const {
  FakeEngineStatistics statistics{};
  mGetStatistics(&statistics);
  return statistics;
}

float FakeEngine::inputFloat(UInt uid) const {
  float value[4] = {};
  EXPECT_EQ(mGetInput(uid, value), 0) << "no engine input " << uid;
  return value[0];
}

PackagePtr loadArchive(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) throw std::runtime_error("cannot read " + path);
  // The extra parentheses around the first iterator keep this from being parsed as a function
  // declaration.
  const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  return PackagePtr(newObject<PackageDesc>(bytes.data(), bytes.size(), OutputOptions()));
}

PackagePtr loadTestArchive() { return loadArchive(MORVANE_RENDERER_ARCHIVE); }

ExampleScene::ExampleScene(const std::string& name, int log2Size) : package(loadArchive(examplePath(name))) {
  createGraphInstances(instances, *package);
  for (const auto& instance : instances) setOutputSize(*instance, log2Size);
}

std::size_t ExampleScene::outputCount() const {
  std::size_t count = 0;
  for (const auto& instance : instances) count += instance->getOutputs().size();
  return count;
}

// The reference belongs to the instance and must not be used after it is gone.
InputInstanceBase& input(GraphInstance& instance, const std::string& identifier) {
  for (const auto& candidate : instance.getInputs())
    if (candidate->mDesc.mIdentifier == identifier.c_str()) return *candidate;
  throw std::runtime_error("no input " + identifier);
}

OutputInstance& output(GraphInstance& instance, const std::string& identifier) {
  for (const auto& candidate : instance.getOutputs())
    if (candidate->mDesc.mIdentifier == identifier.c_str()) return *candidate;
  throw std::runtime_error("no output " + identifier);
}

void setFloat(GraphInstance& instance, const std::string& identifier, float value) {
  // The cast is unchecked: the identifier must name a float input.
  static_cast<InputInstanceNumerical<float>&>(input(instance, identifier)).setValue(value);
}

void setOutputSize(GraphInstance& instance, int log2Size) {
  static_cast<InputInstanceNumerical<Math::Vector2<int>>&>(input(instance, "$outputsize")).setValue({log2Size, log2Size});
}

// Overwrites every flag, so calls do not add up: {"sum"} followed by {"mask"} leaves only mask
// enabled. An empty list disables all outputs, and an unknown name is ignored.
void enableOnly(GraphInstance& instance, const std::vector<std::string>& identifiers) {
  for (const auto& candidate : instance.getOutputs())
    candidate->mEnabled = std::find(identifiers.begin(), identifiers.end(), candidate->mDesc.mIdentifier.c_str()) !=
                          identifiers.end();
}

// Grabs until the output returns null, which leaves it drained for the next check. Each move frees
// the result held before, so three waiting results give count 3 and the last one grabbed. With
// none waiting, newest is null and count 0.
Grabbed grabAll(OutputInstance& output) {
  Grabbed grabbed;
  while (UniquePtr<RenderResultBase> result = output.grabResult()) {
    grabbed.newest = std::move(result);
    ++grabbed.count;
  }
  return grabbed;
}

float floatValue(const RenderResultBase& result) {
  EXPECT_EQ(result.mType, static_cast<UInt>(MorvaneIOType_Float));
  return static_cast<const RenderResultNumerical<float>&>(result).mValue;
}

void RecordingCallbacks::outputComputed(UInt runUid, std::size_t userData, const GraphInstance* graph,
                                        OutputInstance* output) {
  std::lock_guard<std::mutex> lock(mMutex);
  mCalls.push_back(Call{runUid, userData, graph, output});
}

void RecordingCallbacks::runFinished(UInt runUid, std::size_t userData) {
  // Asked before taking mMutex, so the renderer is never called with this lock held and no
  // lock-order cycle can form between the two.
  const bool stillPending = mRenderer != nullptr && mRenderer->isPending(runUid);
  std::lock_guard<std::mutex> lock(mMutex);
  // The size of mCalls places this finish among the output calls: 4 means four were recorded
  // before it.
  mFinished.push_back(Finished{runUid, userData, stillPending, mCalls.size()});
}

// Returns a copy made under the lock, so the caller can iterate while more calls arrive.
std::vector<RecordingCallbacks::Call> RecordingCallbacks::calls() const {
  std::lock_guard<std::mutex> lock(mMutex);
  return mCalls;
}

std::vector<RecordingCallbacks::Finished> RecordingCallbacks::finished() const {
  std::lock_guard<std::mutex> lock(mMutex);
  return mFinished;
}

RenderOptions defaultOptions() {
  RenderOptions options;
  // 256 * 2^20 = 268435456.
  options.mMemoryBudget = 256ull << 20;
  options.mCpuCount = 4;
  options.mMaxNodeSize = 13;
  return options;
}

// Looks the uid up afresh on each call, since a relink may rename it; a stored uid could then
// point at another input.
UInt engineInputUid(const Renderer& renderer, const GraphInstance& instance, const std::string& identifier) {
  const Details::States::Entry* entry = renderer.getImpl().getStates().find(instance.mInstanceId);
  if (entry == nullptr) throw std::runtime_error("instance not known to the renderer");
  const auto& inputs = instance.getInputs();
  // The linked binary lists its inputs in the order of the instance's inputs, so one index serves
  // both.
  for (std::size_t i = 0; i < inputs.size(); ++i)
    if (inputs[i]->mDesc.mIdentifier == identifier.c_str()) return entry->state->getBinary().inputs[i].uidCurrent;
  throw std::runtime_error("no input " + identifier);
}

// Linux lists each thread of the process as a directory here, with its name in comm. The kernel
// keeps at most 15 characters, so a longer RenderThreadName would never match. A thread that exits
// before its file is read is not counted.
std::size_t renderThreadCount() {
  std::size_t count = 0;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) {
    std::ifstream comm(entry.path() / "comm");
    std::string name;
    if (std::getline(comm, name) && name == Details::RendererImpl::RenderThreadName) ++count;
  }
  return count;
}

// Returns at the first match, so it shows that the count was reached, not that it stays there.
std::size_t settledRenderThreadCount(std::size_t expected) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  std::size_t count = renderThreadCount();
  while (count != expected && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::yield();
    count = renderThreadCount();
  }
  return count;
}

void runWithDeadline(const std::function<void()>& body, int seconds) {
  std::mutex mutex;
  std::condition_variable finished;
  bool done = false;
  // The worker uses this function's locals by reference, which holds because the function either
  // joins it or ends the process. A fatal assertion inside body returns only from body, so done is
  // still set.
  std::thread worker([&] {
    body();
    std::lock_guard<std::mutex> lock(mutex);
    done = true;
    finished.notify_all();
  });
  std::unique_lock<std::mutex> lock(mutex);
  // The predicate covers a body that finishes before the wait begins, as well as spurious wakeups.
  if (!finished.wait_for(lock, std::chrono::seconds(seconds), [&] { return done; })) {
    std::fprintf(stderr, "%s: still running after %d s: the renderer hangs\n",
                 ::testing::UnitTest::GetInstance()->current_test_info()->name(), seconds);
    std::fflush(stderr);
    // Returning or throwing would destroy a joinable std::thread and call std::terminate. _Exit
    // also skips static destructors, which the hung thread might still depend on; it need not
    // flush streams, hence the fflush before it.
    std::_Exit(EXIT_FAILURE);
  }
  lock.unlock();
  worker.join();
}

}  // namespace RendererTest
