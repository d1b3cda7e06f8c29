// The link-core utilities: path joining, filtered directory listings and their growth, and allocation
// failures through the hooks.
#include "scratchfolder.h"

#include "details/memory.h"
#include "details/system/fileutils.h"
#include "details/system/pathutils.h"
#include "details/system/searchpathunix.h"

#include <algorithm>
#include <cstdlib>
#include <set>
#include <vector>

namespace {

// Tests the C helpers beneath the launcher search: joining path parts, listing a directory through
// a filter, and the replaceable allocation functions. The helpers return 0 or 1 as status and hand
// their result out through a pointer, which the tests release with link_free or
// link_clear_directory_list. The last test swaps in a counting allocator and repeats a whole
// program search, failing a different allocation each time, to show that every path out of it
// frees what it took.
struct JoinCase {
  std::vector<const char*> parts;
  unsigned int status;
  const char* joined;
};

TEST(LinkPathJoin, JoinsPartsWithOneSeparatorEach) {
  const JoinCase cases[] = {
      {{"usr", "local", "bin"}, 0, "usr/local/bin"},
      {{"only"}, 0, "only"},
      {{"/dir/", "name"}, 0, "/dir//name"},  // nothing is removed at the ends
      {{"", "x", ""}, 0, "/x/"},
      {{}, 1, nullptr},
  };
  for (const JoinCase& c : cases) {
    std::vector<const char*> parts = c.parts;
    // The function takes a list that ends with a null pointer, so the row without parts passes
    // just that null and must be refused with joined left untouched.
    parts.push_back(nullptr);
    char* joined = nullptr;
    EXPECT_EQ(link_path_join(parts.data(), &joined), c.status) << parts.size() - 1 << " parts";
    if (c.joined) {
      EXPECT_STREQ(joined, c.joined);
    } else {
      EXPECT_EQ(joined, nullptr);
    }
    link_free(joined);
  }
  const char* parts[] = {"a", nullptr};
  char* joined = nullptr;
  EXPECT_EQ(link_path_join(nullptr, &joined), 1u);
  EXPECT_EQ(link_path_join(parts, nullptr), 1u);
}

std::vector<std::string> namesOf(char** list) {
  std::vector<std::string> names;
  // A null list counts as empty, because a listing without matches gives no array at all.
  for (char** name = list; name && *name; ++name) names.push_back(*name);
  return names;
}

class DirectoryListing : public testing::TestWithParam<int> {};

// Around each growth of the array (at 14 names, then 30) every kept name is listed once and the array
// ends with a null slot.
TEST_P(DirectoryListing, KeepsEveryMatchingNameWhateverTheCount) {
  const int count = GetParam();
  ScratchFolder folder;
  // Directory entries come in no fixed order, so the names are compared as sets. A set would hide
  // a name listed twice, which is why the sizes are compared as well.
  std::set<std::string> expected;
  for (int i = 0; i < count; ++i) {
    std::string name = "Morvane Launcher " + std::to_string(i);
    writeFile(folder / name, "", 0755);
    expected.insert(name);
  }
  // Does not have the prefix, so it must be missing from every listing; with a count of 0 it is
  // the folder's only file.
  writeFile(folder / "Other", "", 0755);
  char** list = nullptr;
  ASSERT_EQ(link_list_directory(folder.path().c_str(), portal_cli_filter_file, "Morvane Launcher", &list), 0u);
  std::vector<std::string> names = namesOf(list);
  EXPECT_EQ(std::set<std::string>(names.begin(), names.end()), expected);
  EXPECT_EQ(names.size(), expected.size());
  if (count == 0) {
    EXPECT_EQ(list, nullptr);
  }
  link_clear_directory_list(&list);
  EXPECT_EQ(list, nullptr);
}

// The counts lie just below, at and just above both growth points, with 0 for no match and 40 for
// a list well beyond the second growth.
INSTANTIATE_TEST_SUITE_P(Counts, DirectoryListing, testing::Values(0, 1, 13, 14, 15, 29, 30, 31, 40));

TEST(DirectoryListingFilters, DefaultFilterSkipsHiddenNamesAndTheDotEntries) {
  ScratchFolder folder;
  writeFile(folder / ".hidden", "", 0644);
  writeFile(folder / "visible", "", 0644);
  std::filesystem::create_directories(folder / "sub");
  char** list = nullptr;
  ASSERT_EQ(link_list_directory(folder.path().c_str(), nullptr, nullptr, &list), 0u);
  std::vector<std::string> names = namesOf(list);
  std::sort(names.begin(), names.end());
  // "sub" is a directory and is listed all the same: the default filter goes by the name, not by
  // the type.
  EXPECT_EQ(names, (std::vector<std::string>{"sub", "visible"}));
  link_clear_directory_list(&list);
}

TEST(DirectoryListingFilters, PrefixFilterListsTheDotEntriesOnlyWhenTheyMatch) {
  ScratchFolder folder;
  char** list = nullptr;
  // The prefix "." matches both dot entries of the empty folder, so a given filter alone decides
  // about them and the listing does not drop them by itself.
  ASSERT_EQ(link_list_directory(folder.path().c_str(), portal_cli_filter_file, ".", &list), 0u);
  std::vector<std::string> names = namesOf(list);
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{".", ".."}));
  link_clear_directory_list(&list);
}

TEST(DirectoryListingFilters, RefusesMissingArgumentsAndFolders) {
  char** list = nullptr;
  EXPECT_EQ(link_list_directory(nullptr, nullptr, nullptr, &list), 1u);
  EXPECT_EQ(link_list_directory("/nonexistent-folder", nullptr, nullptr, &list), 1u);
  EXPECT_EQ(link_list_directory("/", nullptr, nullptr, nullptr), 1u);
  EXPECT_EQ(list, nullptr);
  char* held[] = {nullptr};
  // An output pointer that already holds a list is refused and left as it is, so an earlier
  // listing is not overwritten and lost. held is a local array and must not be given to
  // link_clear_directory_list.
  list = held;
  EXPECT_EQ(link_list_directory("/", nullptr, nullptr, &list), 1u);
  EXPECT_EQ(list, held);
  link_clear_directory_list(nullptr);
}

// Counts what is allocated and freed through the hooks, and fails the allocation numbered `failAt`.
struct CountingAllocator {
  // Static because the hooks are plain function pointers without a context argument; every round
  // of the sweep therefore has to reset the counters.
  static inline int calls = 0;
  static inline int failAt = -1;
  static inline int outstanding = 0;
  static void* allocate(size_t size) {
    // Numbers start at 0, so failAt 0 fails the first allocation and -1 fails none. The failed
    // call is counted in calls but not in outstanding.
    if (calls++ == failAt) return nullptr;
    ++outstanding;
    return std::malloc(size);
  }
  static void release(void* pointer) {
    if (pointer) --outstanding;
    std::free(pointer);
  }
};

// Whichever allocation fails, the search gives no result or the right one and frees all it took.
TEST(AllocationHooks, EveryFailingAllocationLeavesNoResultOrTheRightOneAndNoLeak) {
  ScratchFolder folder;
  // Twenty matching names that cannot be executed, and one that can: 21 names force the list to
  // grow once, so the sweep also reaches a failure during growth.
  for (int i = 0; i < 20; ++i) writeFile(folder / ("Morvane Launcher " + std::to_string(i)), "", 0644);
  writeFile(folder / "Morvane Launcher 20", "", 0755);
  const std::string expected = folder / "Morvane Launcher 20";
  link_set_allocator(CountingAllocator::allocate);
  link_set_deallocator(CountingAllocator::release);
  bool completed = false;
  // The sweep ends by itself once failAt is beyond the last allocation; 200 only bounds it should
  // that never happen.
  for (int failAt = 0; !completed && failAt < 200; ++failAt) {
    CountingAllocator::calls = 0;
    CountingAllocator::failAt = failAt;
    CountingAllocator::outstanding = 0;
    char* found = portal_cli_search_program("Morvane Launcher", folder.path().c_str());
    const bool foundOne = found != nullptr;
    if (found) {
      EXPECT_EQ(std::string(found), expected) << "failing allocation " << failAt;
    }
    // The result comes from the counting allocator too, so the balance can be 0 only after it has
    // been freed.
    link_free(found);
    EXPECT_EQ(CountingAllocator::outstanding, 0) << "failing allocation " << failAt;
    // A search with 30 allocations, for example, ends the sweep at failAt 30: calls is 30 and the
    // failing number was never reached. At failAt 29 calls is at least 30, so the sweep goes on.
    completed = CountingAllocator::calls <= failAt;  // no allocation failed: the sweep is through
    if (completed) {
      EXPECT_TRUE(foundOne);
    }
  }
  EXPECT_TRUE(completed);
  // The hooks are global to the process, so malloc and free have to be back before another test
  // allocates through them.
  EXPECT_EQ(link_clear_allocators(), 0u);
  EXPECT_EQ(link_memory_allocate, &std::malloc);
  EXPECT_EQ(link_memory_free, &std::free);
}

}  // namespace
