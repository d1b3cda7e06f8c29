/*
 * Fills the function table by expanding the header's list into one lookup per entry, in list
 * order; the first function not found ends it, and later entries stay as they were.
 */
#include "gl/glapi.h"

#include "gl/eglcontext.h"

namespace mvn::engine::gl {

bool Api::load(const EglContext& context, std::string& error) {
#define MORVANE_GL_LOAD(type, name)                                  \
  name = reinterpret_cast<type>(context.procAddress("gl" #name));                 \
  if (!name) {                                                       \
    error = "the OpenGL driver lacks gl" #name;                      \
    return false;                                                    \
  }
  MORVANE_GL_FUNCTIONS(MORVANE_GL_LOAD)
#undef MORVANE_GL_LOAD
  return true;
}

}  // namespace mvn::engine::gl
