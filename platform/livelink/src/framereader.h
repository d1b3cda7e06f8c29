#pragma once
// Cuts a received byte stream into frames. A frame whose declared payload exceeds the size limit, or
// whose payload holds a NUL byte (payloads are NUL-terminated text for the receiver), is malformed and
// ends the stream.
#include "wireformat.h"

#include <string>

namespace mvn::livelink {

struct Frame {
  TypeId type;
  std::string payload;
};

class FrameReader {
 public:
  enum class Status { kIncomplete, kFrame, kMalformed };

  // Payloads above `limit` bytes (at most the wire limit) are malformed.
  void setLimit(size_t limit) { mLimit = limit; }
  void append(const char* data, size_t size);
  // The next complete frame; kIncomplete until its last byte has arrived.
  Status next(Frame& frame);
  size_t buffered() const { return mBuffer.size() - mStart; }

 private:
  std::string mBuffer;
  size_t mStart = 0;  // first byte not consumed yet
  size_t mLimit = kMaxPayload;
};

}  // namespace mvn::livelink
