#include "framereader.h"

#include <cstring>

namespace mvn::livelink {

void FrameReader::append(const char* data, size_t size) {
  // Consumed bytes are dropped before the buffer grows, so it holds at most one frame and one read.
  if (mStart > 0) {
    mBuffer.erase(0, mStart);
    mStart = 0;
  }
  mBuffer.append(data, size);
}

FrameReader::Status FrameReader::next(Frame& frame) {
  if (buffered() < kHeaderSize) return Status::kIncomplete;
  const char* header = mBuffer.data() + mStart;
  const uint32_t size = payloadSize(header);
  if (size > mLimit) return Status::kMalformed;
  if (buffered() < kHeaderSize + size) return Status::kIncomplete;
  const char* payload = mBuffer.data() + mStart + kHeaderSize;
  if (std::memchr(payload, '\0', size)) return Status::kMalformed;
  frame.type = typeIdFrom(reinterpret_cast<const uint8_t*>(header));
  frame.payload.assign(payload, size);
  mStart += kHeaderSize + size;
  return Status::kFrame;
}

}  // namespace mvn::livelink
