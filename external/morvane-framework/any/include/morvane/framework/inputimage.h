// Input images: shared pictures whose pixels the framework copies and owns, handed to the engine for
// image inputs and edited by the host under a lock.
#pragma once

#include "morvane/framework/callbacks.h"
#include "morvane/framework/platform.h"

#include <atomic>
#include <memory>
#include <pthread.h>

namespace MorvaneAir {

namespace Details {

class InputImageTokenBlend;

// The texture record given to the engine, with the serialising mutex.
class InputImageToken {
public:
  // The engine receives the address of `texture`; its input-image lock callbacks find the token
  // through the pointer stored right after it.
  struct Record {
    MorvaneTexture texture;
    InputImageToken* token;
  };

  InputImageToken();
  virtual ~InputImageToken();
  virtual InputImageTokenBlend* asBlend();
  InputImageToken(const InputImageToken&) = delete;
  InputImageToken& operator=(const InputImageToken&) = delete;

  void lock();
  void unlock();
  MorvaneTexture& texture() { return mRecord.texture; }
  const MorvaneTexture& texture() const { return mRecord.texture; }
  // The token whose record is at this address.
  static InputImageToken* fromTexture(const MorvaneTexture* texture);

protected:
  Record mRecord;
  pthread_mutex_t mMutex;
};

// Token that owns the pixel storage of an image made by InputImage::create.
class InputImageTokenBlend : public InputImageToken {
public:
  InputImageTokenBlend* asBlend() override { return this; }

  // Allocates zeroed storage of `size` bytes (16-byte aligned) and points the record at it.
  void allocate(std::size_t size);
  std::size_t getSize() const { return mSize; }

protected:
  vector<unsigned char> mStorage;
  std::size_t mSize = 0;
};

}  // namespace Details

class InputImage {
public:
  using SPtr = std::shared_ptr<InputImage>;

  // Copies level 0 of the pixels; null for an unsupported format.
  static SPtr create(const MorvaneTexture& texture);

  ~InputImage();
  InputImage(const InputImage&) = delete;
  InputImage& operator=(const InputImage&) = delete;

  Details::InputImageToken& getToken() const { return *mToken; }
  // Returns the modification flag and clears it.
  bool takeModified() { return mModified.exchange(false); }

  // Locked access to the pixels; the image is marked modified.
  class ScopedAccess {
  public:
    explicit ScopedAccess(const SPtr& image);
    ~ScopedAccess();
    ScopedAccess(const ScopedAccess&) = delete;
    ScopedAccess& operator=(const ScopedAccess&) = delete;

    MorvaneTexture& texture() const;
    std::size_t getSize() const;

  private:
    SPtr mInputImage;
  };

protected:
  explicit InputImage(UniquePtr<Details::InputImageToken> token);

  UniquePtr<Details::InputImageToken> mToken;
  std::atomic<bool> mModified{true};
};

}  // namespace MorvaneAir
