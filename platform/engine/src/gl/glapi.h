// The OpenGL 3.3 core functions the GPU back end calls, looked up through EGL once per context, so
// that the library links no OpenGL or EGL library and runs (or reports why not) wherever it is loaded.
#pragma once

#include <GL/glcorearb.h>

#include <string>

namespace mvn::engine::gl {

// A declaration is enough, as load() takes the context by reference; this keeps the EGL headers
// out of this header.
class EglContext;

// One list serves two expansions: Api makes each pair a member and Api::load() makes the same pair
// a lookup, so a function added here gets both and the two cannot drift apart. An entry is the
// pointer type from glcorearb.h and the name without its gl prefix: X(PFNGLUNIFORM1IPROC,
// Uniform1i) becomes the member Uniform1i, looked up as "glUniform1i". Each entry is required,
// since load() fails on the first null, so a function that a 3.3 core driver may lack must not be
// listed. No separators stand between entries; the macro passed as X brings its own semicolon or
// statement.
#define MORVANE_GL_FUNCTIONS(X)                                                                      \
  X(PFNGLGETERRORPROC, GetError)                                                                     \
  X(PFNGLGETINTEGERVPROC, GetIntegerv)                                                               \
  X(PFNGLPIXELSTOREIPROC, PixelStorei)                                                               \
  X(PFNGLENABLEPROC, Enable)                                                                         \
  X(PFNGLVIEWPORTPROC, Viewport)                                                                     \
  X(PFNGLSCISSORPROC, Scissor)                                                                       \
  X(PFNGLGENTEXTURESPROC, GenTextures)                                                               \
  X(PFNGLDELETETEXTURESPROC, DeleteTextures)                                                         \
  X(PFNGLBINDTEXTUREPROC, BindTexture)                                                               \
  X(PFNGLACTIVETEXTUREPROC, ActiveTexture)                                                           \
  X(PFNGLTEXIMAGE2DPROC, TexImage2D)                                                                 \
  X(PFNGLTEXSUBIMAGE2DPROC, TexSubImage2D)                                                           \
  X(PFNGLTEXPARAMETERIPROC, TexParameteri)                                                           \
  X(PFNGLGENFRAMEBUFFERSPROC, GenFramebuffers)                                                       \
  X(PFNGLDELETEFRAMEBUFFERSPROC, DeleteFramebuffers)                                                 \
  X(PFNGLBINDFRAMEBUFFERPROC, BindFramebuffer)                                                       \
  X(PFNGLFRAMEBUFFERTEXTURE2DPROC, FramebufferTexture2D)                                             \
  X(PFNGLREADBUFFERPROC, ReadBuffer)                                                                 \
  X(PFNGLREADPIXELSPROC, ReadPixels)                                                                 \
  X(PFNGLGENVERTEXARRAYSPROC, GenVertexArrays)                                                       \
  X(PFNGLDELETEVERTEXARRAYSPROC, DeleteVertexArrays)                                                 \
  X(PFNGLBINDVERTEXARRAYPROC, BindVertexArray)                                                       \
  X(PFNGLDRAWARRAYSPROC, DrawArrays)                                                                 \
  X(PFNGLCREATESHADERPROC, CreateShader)                                                             \
  X(PFNGLSHADERSOURCEPROC, ShaderSource)                                                             \
  X(PFNGLCOMPILESHADERPROC, CompileShader)                                                           \
  X(PFNGLGETSHADERIVPROC, GetShaderiv)                                                               \
  X(PFNGLGETSHADERINFOLOGPROC, GetShaderInfoLog)                                                     \
  X(PFNGLDELETESHADERPROC, DeleteShader)                                                             \
  X(PFNGLCREATEPROGRAMPROC, CreateProgram)                                                           \
  X(PFNGLATTACHSHADERPROC, AttachShader)                                                             \
  X(PFNGLLINKPROGRAMPROC, LinkProgram)                                                               \
  X(PFNGLGETPROGRAMIVPROC, GetProgramiv)                                                             \
  X(PFNGLGETPROGRAMINFOLOGPROC, GetProgramInfoLog)                                                   \
  X(PFNGLDELETEPROGRAMPROC, DeleteProgram)                                                           \
  X(PFNGLUSEPROGRAMPROC, UseProgram)                                                                 \
  X(PFNGLGETUNIFORMLOCATIONPROC, GetUniformLocation)                                                 \
  X(PFNGLUNIFORM1IPROC, Uniform1i)                                                                   \
  X(PFNGLUNIFORM1UIPROC, Uniform1ui)                                                                 \
  X(PFNGLUNIFORM1FPROC, Uniform1f)                                                                   \
  X(PFNGLUNIFORM2IPROC, Uniform2i)                                                                   \
  X(PFNGLUNIFORM2FPROC, Uniform2f)                                                                   \
  X(PFNGLUNIFORM4FVPROC, Uniform4fv)                                                                 \
  X(PFNGLUNIFORM1IVPROC, Uniform1iv)                                                                 \
  X(PFNGLUNIFORM1UIVPROC, Uniform1uiv)                                                               \
  X(PFNGLUNIFORM1FVPROC, Uniform1fv)                                                                 \
  X(PFNGLUNIFORM2IVPROC, Uniform2iv)

// A plain table of function pointers, so a call reads gl.Uniform1i(...). It must not be called
// through before load() has returned true, because entries not yet filled are null. The pointers
// say nothing about which context they act on: as usual in OpenGL, a call works on the context
// current on the calling thread. Programs and some uniform setters keep a reference to the table
// instead of a copy, so it must stay at its address for as long as they are used.
struct Api {
// For the Enable entry this gives "PFNGLENABLEPROC Enable = nullptr;". The initialiser makes an
// entry that was not filled a null pointer rather than an undefined one.
#define MORVANE_GL_MEMBER(type, name) type name = nullptr;
  // Members follow the order of the list, and so do the lookups in load(), but no code here
  // depends on that order.
  MORVANE_GL_FUNCTIONS(MORVANE_GL_MEMBER)
#undef MORVANE_GL_MEMBER

  // Fills every entry through the context's eglGetProcAddress; false with the missing name in `error`.
  bool load(const EglContext& context, std::string& error);
};

}  // namespace mvn::engine::gl
