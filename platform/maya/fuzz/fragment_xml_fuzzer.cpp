/*
 * Feeds each fuzzer input to the fragment library, first as a fragment and then as a graph. Error
 * texts are ignored, since rejecting malformed input is a normal result.
 */
#include "render/fragmentlibrary.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {
// The shade fragment that the graphs of the corpus use.
const char* const kBody =
    "<fragment name='testCheckerBody' class='ShadeFragment'><properties><float2 name='uvCoord'/>"
    "<texture2 name='map'/><sampler name='textureSampler'/></properties><outputs><float4 name='output'/>"
    "</outputs><implementation/></fragment>";
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  mimpl::render::FragmentLibrary library;
  std::string error;
  // Registered before the input so that a graph can refer to this fragment by name.
  library.addFragment(kBody, error);
  library.addFragment(text, error);
  library.addGraph(text, error);
  return 0;
}
