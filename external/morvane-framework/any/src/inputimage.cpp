/*
 * Keeps a private copy of a texture's level-0 pixels and hands it out under a mutex. create()
 * works out the byte size, copies the pixels into a token's aligned storage and wraps the token in
 * a shared image. A ScopedAccess then holds the token's lock for its own lifetime and exposes the
 * token's texture, whose pixel pointer refers to that storage.
 */
#include "morvane/framework/inputimage.h"

#include "details/detailsassert.h"

#include <cstdint>
#include <cstring>

namespace MorvaneAir {

namespace Details {

// The record keeps the texture together with a pointer back to this token, which is what
// fromTexture() relies on.
InputImageToken::InputImageToken() : mRecord{MorvaneTexture{}, this} { pthread_mutex_init(&mMutex, nullptr); }

InputImageToken::~InputImageToken() { pthread_mutex_destroy(&mMutex); }

InputImageTokenBlend* InputImageToken::asBlend() { return nullptr; }

void InputImageToken::lock() { pthread_mutex_lock(&mMutex); }

void InputImageToken::unlock() { pthread_mutex_unlock(&mMutex); }

// Works only on the texture inside a token's own Record; a MorvaneTexture copied elsewhere has no
// token pointer behind it.
InputImageToken* InputImageToken::fromTexture(const MorvaneTexture* texture) {
  return reinterpret_cast<const Record*>(texture)->token;
}

void InputImageTokenBlend::allocate(std::size_t size) {
  // The 15 spare bytes leave room to move the start up to a 16-byte boundary: an address ending in
  // 4 is moved by (16 - 4) & 15 = 12, an aligned one by 16 & 15 = 0.
  mStorage.assign(size + 15, 0);
  const auto address = reinterpret_cast<std::uintptr_t>(mStorage.data());
  mRecord.texture.pixels = mStorage.data() + ((16 - (address & 15)) & 15);
  mSize = size;
}

}  // namespace Details

namespace {

// Level-0 byte size of a texture; false for an unsupported format.
bool levelByteSize(const MorvaneTexture& texture, std::size_t& size) {
  const std::size_t w = texture.width;
  const std::size_t h = texture.height;
  // Partial 4x4 blocks count in full: 5x5 texels give 2 * 2 = 4 blocks, so 32 bytes at 8 bytes per
  // block.
  const std::size_t blocks = ((w + 3) / 4) * ((h + 3) / 4);
  // The mask drops bits 5 and 7, so codes that differ only there share a size: 33 & 0x5F is 1.
  switch (texture.format & 0x5F) {
    case 0: case 4: case 76: size = w * h * 4; return true;
    case 1: case 25: size = blocks * 8; return true;
    case 5: case 9: case 13: case 17: case 21: size = blocks * 16; return true;
    case 8: size = w * h * 3; return true;
    case 12: size = w * h; return true;
    case 16: case 20: case 80: case 84: size = w * h * 8; return true;
    case 24: case 88: size = w * h * 6; return true;
    case 28: case 92: size = w * h * 2; return true;
    case 64: case 68: size = w * h * 16; return true;
    case 72: size = w * h * 12; return true;
    default: return false;
  }
}

}  // namespace

InputImage::SPtr InputImage::create(const MorvaneTexture& texture) {
  std::size_t size = 0;
  if (!levelByteSize(texture, size)) return nullptr;
  auto token = makeUnique<Details::InputImageTokenBlend>();
  token->texture() = texture;
  // Must follow the assignment above, which also copies the caller's pixel pointer; allocate()
  // replaces it with the token's own storage.
  token->allocate(size);
  // Without source pixels the storage keeps the zeros that allocate() wrote.
  if (texture.pixels != nullptr && size > 0) std::memcpy(token->texture().pixels, texture.pixels, size);
  return makeShared<make_constructible<InputImage>>(UniquePtr<Details::InputImageToken>(token.release()));
}

InputImage::InputImage(UniquePtr<Details::InputImageToken> token) : mToken(std::move(token)) {}

InputImage::~InputImage() = default;

InputImage::ScopedAccess::ScopedAccess(const SPtr& image) : mInputImage(image) {
  MORVANE_ASSERT(mInputImage);
  mInputImage->mToken->lock();
  // Set on each access, even one that just reads, as nothing here can tell whether the caller
  // writes through texture().
  mInputImage->mModified.store(true);
}

InputImage::ScopedAccess::~ScopedAccess() { mInputImage->mToken->unlock(); }

MorvaneTexture& InputImage::ScopedAccess::texture() const { return mInputImage->mToken->texture(); }

std::size_t InputImage::ScopedAccess::getSize() const {
  const Details::InputImageTokenBlend* tknblend = mInputImage->mToken->asBlend();
  MORVANE_ASSERT(tknblend!=nullptr);
  return tknblend->getSize();
}

}  // namespace MorvaneAir
