// Process-wide callbacks (allocation, cache eviction, image paths) and the allocator and containers
// that route every framework allocation through them.
#pragma once

#include "morvane/framework/types.h"

#include <deque>
#include <map>
#include <memory>
#include <new>
#include <sstream>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace MorvaneAir {

template <typename T, std::size_t Alignment = 16> class aligned_allocator;

using string = std::basic_string<char, std::char_traits<char>, aligned_allocator<char>>;
using u16string = std::basic_string<char16_t, std::char_traits<char16_t>, aligned_allocator<char16_t>>;
using ostringstream = std::basic_ostringstream<char, std::char_traits<char>, aligned_allocator<char>>;
using istringstream = std::basic_istringstream<char, std::char_traits<char>, aligned_allocator<char>>;
template <typename T> using vector = std::vector<T, aligned_allocator<T>>;
template <typename T> using deque = std::deque<T, aligned_allocator<T>>;
template <typename K, typename V, typename Less = std::less<K>>
using map = std::map<K, V, Less, aligned_allocator<std::pair<const K, V>>>;

class InputInstanceImage;
class InputImage;

class GlobalCallbacks {
public:
  virtual ~GlobalCallbacks();
  virtual bool isCacheEvictEnabled();
  virtual void onCacheEvictFlag1(std::uint64_t key, void* data, std::size_t size);
  virtual void onCacheEvictFlag2(std::uint64_t key, void* data, std::size_t size);
  virtual void onCacheEvictFlag4(std::uint64_t key);
  // Null when the memory cannot be had: the engine refuses that output, framework objects and
  // containers throw std::bad_alloc.
  virtual void* memoryAlloc(std::size_t bytesCount, std::size_t alignment);
  virtual void memoryRelease(void* buffer);
  virtual void loadImageInputFromPath(InputInstanceImage& input, const string& filepath);
  virtual string getImageInputPath(const InputImage* image);

  // Replaces the process-wide instance (not owned); belongs to start-up.
  static void setInstance(GlobalCallbacks* callbacks);
  // Never null: a statically allocated default instance until replaced.
  static GlobalCallbacks* currentInstance();
};

template <typename T, std::size_t Alignment> class aligned_allocator {
public:
  using value_type = T;
  template <typename U> struct rebind { using other = aligned_allocator<U, Alignment>; };

  aligned_allocator() noexcept = default;
  template <typename U> aligned_allocator(const aligned_allocator<U, Alignment>&) noexcept {}

  T* allocate(std::size_t n) {
    if (n > static_cast<std::size_t>(-1) / sizeof(T)) throw std::bad_alloc();
    void* memory = GlobalCallbacks::currentInstance()->memoryAlloc(n * sizeof(T), Alignment);
    if (memory == nullptr) throw std::bad_alloc();
    return static_cast<T*>(memory);
  }
  void deallocate(T* p, std::size_t) noexcept { GlobalCallbacks::currentInstance()->memoryRelease(p); }

  template <typename U> bool operator==(const aligned_allocator<U, Alignment>&) const noexcept { return true; }
  template <typename U> bool operator!=(const aligned_allocator<U, Alignment>&) const noexcept { return false; }
};

// Lets make-shared reach a protected constructor of T.
template <typename T> struct make_constructible : public T {
  template <typename... Args> explicit make_constructible(Args&&... args) : T(std::forward<Args>(args)...) {}
};

// Shared object over the framework allocator.
template <typename T, typename... Args> std::shared_ptr<T> makeShared(Args&&... args) {
  return std::allocate_shared<T>(aligned_allocator<T>(), std::forward<Args>(args)...);
}

// Heap object allocated through memoryAlloc(sizeof, 16) and constructed in place.
template <typename T, typename... Args> T* newObject(Args&&... args) {
  void* memory = GlobalCallbacks::currentInstance()->memoryAlloc(sizeof(T), 16);
  if (memory == nullptr) throw std::bad_alloc();
  try {
    return new (memory) T(std::forward<Args>(args)...);
  } catch (...) {
    GlobalCallbacks::currentInstance()->memoryRelease(memory);
    throw;
  }
}

// Destroys an object made by newObject (through its virtual destructor when polymorphic) and frees it.
template <typename T> void deleteObject(T* object) {
  if (object == nullptr) return;
  void* memory;
  if constexpr (std::is_polymorphic<T>::value)
    memory = dynamic_cast<void*>(object);
  else
    memory = object;
  object->~T();
  GlobalCallbacks::currentInstance()->memoryRelease(memory);
}

struct ObjectDeleter {
  template <typename T> void operator()(T* object) const { deleteObject(object); }
};

// Owning pointer to a heap object made by newObject.
template <typename T> using UniquePtr = std::unique_ptr<T, ObjectDeleter>;

template <typename T, typename... Args> UniquePtr<T> makeUnique(Args&&... args) {
  return UniquePtr<T>(newObject<T>(std::forward<Args>(args)...));
}

}  // namespace MorvaneAir
