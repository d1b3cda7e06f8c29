#pragma once
// A fresh folder per test under the build tree for the files a test writes.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

inline std::string scratchFolder() {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::filesystem::path folder =
      std::filesystem::path(MORVANE_BUILD_DIR) / "tests" / "scratch" / info->test_suite_name() / info->name();
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  return folder.string();
}
