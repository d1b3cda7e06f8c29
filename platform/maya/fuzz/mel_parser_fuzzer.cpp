/*
 * Parses each fuzzer input as a script; a SyntaxError is a normal result, while any other
 * exception escapes and is reported as a crash.
 */
#include "mel/parser.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  try {
    mimpl::mel::parseScript(text);
  } catch (const mimpl::mel::SyntaxError&) {
  }
  return 0;
}
