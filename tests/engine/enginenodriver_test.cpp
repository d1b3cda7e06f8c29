// Without an OpenGL driver the GPU engine refuses a context, says why on standard error and stays
// usable. The process hides every EGL driver from the loader before it first opens libEGL.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "engineselection.h"

namespace enginetest {
namespace {

TEST(EngineWithoutDriver, ContextInitFailsWithItsReasonAndNothingElseBreaks) {
  ASSERT_EQ(0, setenv("__EGL_VENDOR_LIBRARY_FILENAMES", "/nonexistent/egl_vendor.json", 1));
  const EngineFunctions& e = engineFunctions(EngineKind::Gpu);
  MorvaneContextData data{};
  for (int attempt = 0; attempt < 2; ++attempt) {
    MorvaneContext* context = reinterpret_cast<MorvaneContext*>(&data);
    testing::internal::CaptureStderr();
    EXPECT_EQ(MorvaneResult_Unsupported,
              e.morvaneContextInitImpl(&context, &data, MORVANE_API_VERSION, MORVANE_PLATFORM_MEMORY));
    const std::string message = testing::internal::GetCapturedStderr();
    EXPECT_EQ(nullptr, context);
    EXPECT_NE(std::string::npos, message.find("cannot create a context: ")) << message;
    EXPECT_NE(std::string::npos, message.find("EGL")) << message;
  }
  MorvaneVersion version{};
  EXPECT_EQ(0, e.morvaneGetCurrentVersionImpl(&version, MORVANE_API_VERSION));
  EXPECT_EQ(MORVANE_API_VERSION, version.apiVersion);
  MorvaneHandle* handle = nullptr;
  const char binary[4] = {};
  EXPECT_EQ(MorvaneResult_InvalidObject, e.morvaneHandleInit(&handle, nullptr, binary, sizeof binary, nullptr));
}

}  // namespace
}  // namespace enginetest
