// Support of the renderer tests: engine libraries opened from the build, archives loaded into packages,
// callbacks that record what the renderer reports, and small accessors for inputs and results.
#pragma once

#include "fakeengine.h"
#include "morvane/framework/graph.h"
#include "morvane/framework/package.h"
#include "morvane/framework/rendercallbacks.h"
#include "morvane/framework/renderer.h"
#include "morvane/framework/renderresult.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace RendererTest {

using namespace MorvaneAir;

// An opened shared library, closed at destruction.
class Library {
public:
  explicit Library(const std::string& path);
  ~Library();
  Library(const Library&) = delete;
  Library& operator=(const Library&) = delete;
  void* handle() const { return mHandle; }
  void* symbol(const char* name) const;

private:
  void* mHandle;
};

std::string engineLibraryPath();     // the CPU engine of the build
std::string gpuEngineLibraryPath();  // the OpenGL engine of the build
std::string examplePath(const std::string& name);

// The fake engine library with its control functions.
class FakeEngine {
public:
  explicit FakeEngine(const std::string& path = MORVANE_FAKE_ENGINE);
  void* handle() const { return mLibrary.handle(); }
  FakeEngineStatistics statistics() const;
  void setParking(bool enabled) const { mSetParking(enabled ? 1 : 0); }
  // Waits until the engine is parked before an output job; false after a few seconds.
  bool waitParked() const { return mWaitParked(10000) == 1; }
  void step() const { mStep(); }
  float inputFloat(UInt uid) const;
  void setApiVersion(UInt version) const { mSetApiVersion(version); }
  void setStateBits(UInt bits) const { mSetStateBits(bits); }
  void setFailingOutput(UInt uid) const { mSetFailingOutput(uid); }

private:
  Library mLibrary;
  PFN_fakeEngineGetStatistics mGetStatistics;
  PFN_fakeEngineSetParking mSetParking;
  PFN_fakeEngineWaitParked mWaitParked;
  PFN_fakeEngineStep mStep;
  PFN_fakeEngineGetInput mGetInput;
  PFN_fakeEngineSetApiVersion mSetApiVersion;
  PFN_fakeEngineSetStateBits mSetStateBits;
  PFN_fakeEngineSetFailingOutput mSetFailingOutput;
};

struct PackageDeleter {
  void operator()(PackageDesc* package) const { deleteObject(package); }
};
using PackagePtr = std::unique_ptr<PackageDesc, PackageDeleter>;

PackagePtr loadArchive(const std::string& path);
PackagePtr loadTestArchive();

// One instance of every graph of an example archive, rendered small.
struct ExampleScene {
  explicit ExampleScene(const std::string& name, int log2Size = 5);
  ~ExampleScene() { instances.clear(); }
  std::size_t outputCount() const;

  PackagePtr package;
  GraphInstances instances;
};

InputInstanceBase& input(GraphInstance& instance, const std::string& identifier);
OutputInstance& output(GraphInstance& instance, const std::string& identifier);
void setFloat(GraphInstance& instance, const std::string& identifier, float value);
void setOutputSize(GraphInstance& instance, int log2Size);
// Enables only the named outputs.
void enableOnly(GraphInstance& instance, const std::vector<std::string>& identifiers);

// Grabs every result of an output; keeps the newest and counts them.
struct Grabbed {
  UniquePtr<RenderResultBase> newest;
  int count = 0;
};
Grabbed grabAll(OutputInstance& output);
float floatValue(const RenderResultBase& result);

// Records outputComputed and runFinished calls; with a renderer set, also whether each finished run
// still counted as pending when it was reported.
class RecordingCallbacks : public RenderCallbacks {
public:
  struct Call {
    UInt runUid;
    std::size_t userData;
    const GraphInstance* graph;
    OutputInstance* output;
  };
  struct Finished {
    UInt runUid;
    std::size_t userData;
    bool stillPending;
    std::size_t outputCallsBefore;
  };
  void outputComputed(UInt runUid, std::size_t userData, const GraphInstance* graph, OutputInstance* output) override;
  void runFinished(UInt runUid, std::size_t userData) override;
  std::vector<Call> calls() const;
  std::vector<Finished> finished() const;
  void watch(const Renderer* renderer) { mRenderer = renderer; }

private:
  mutable std::mutex mMutex;
  std::vector<Call> mCalls;
  std::vector<Finished> mFinished;
  const Renderer* mRenderer = nullptr;
};

RenderOptions defaultOptions();

// The uid the engine knows an input of an instance by in the renderer's current link.
UInt engineInputUid(const Renderer& renderer, const GraphInstance& instance, const std::string& identifier);

// Render threads alive in this process, found by name (sanitizers and libraries run threads of their own).
std::size_t renderThreadCount();
// The render-thread count once it reaches `expected`: a thread names itself when it starts, and a joined
// thread leaves the task list a moment after the join returns. Gives up after two seconds and returns
// what it sees then.
std::size_t settledRenderThreadCount(std::size_t expected);

// Runs `body` on a thread of its own and fails the test when it has not returned within `seconds`: a
// renderer call that hangs must fail the suite rather than stall it. The hung thread cannot be
// recovered, so the process ends there.
void runWithDeadline(const std::function<void()>& body, int seconds);

}  // namespace RendererTest
