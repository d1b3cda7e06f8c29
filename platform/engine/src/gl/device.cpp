/*
 * Runs the engine's OpenGL work on an off-screen EGL context: it makes textures, builds programs,
 * draws bands of rows into a texture and reads pixels back. Callers enter the device, choose a
 * program, bind inputs, set uniforms, draw or read, and leave. A recursive mutex admits one thread
 * at a time, and the context is current only between the outermost enter and leave. Textures may
 * be destroyed on other threads, so they only queue their ids under a second mutex. The queue
 * serves later requests of the same size and format, and is cut down when the outermost scope
 * ends.
 */
#include "gl/device.h"

#include <cstddef>
#include <cstdio>
#include <iterator>
#include <new>

namespace mvn::engine::gl {

namespace {

// A quad over the rows being drawn (uRows: their bottom and top in clip coordinates); the fragment
// shaders read gl_FragCoord only.
const char* const VertexSource = R"(#version 330 core
uniform vec2 uRows;
void main() {
  gl_Position = vec4((gl_VertexID & 1) != 0 ? 1.0 : -1.0, (gl_VertexID & 2) != 0 ? uRows.y : uRows.x, 0.0, 1.0);
}
)";

size_t bytesPerTexel(GLenum format) {
  switch (format) {
    case GL_R32F: return 4;
    case GL_RGBA8UI: return 4;
    case GL_RGBA16UI: return 8;
    default: return 16;  // GL_RGBA32F, GL_RGBA32UI
  }
}

// Returns 0 on failure, with the driver's message in `log`, cut to the buffer's size. On success
// `log` is left untouched.
GLuint compile(const Api& gl, GLenum kind, const std::string& source, std::string& log) {
  GLuint shader = gl.CreateShader(kind);
  const char* text = source.c_str();
  gl.ShaderSource(shader, 1, &text, nullptr);
  gl.CompileShader(shader);
  GLint ok = 0;
  gl.GetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char buffer[4096];
    gl.GetShaderInfoLog(shader, sizeof buffer, nullptr, buffer);
    log = buffer;
    gl.DeleteShader(shader);
    return 0;
  }
  return shader;
}

}  // namespace

GLint Program::at(const char* name) {
  auto it = locations_.find(name);
  // Names the program does not have are remembered too, with location -1, which OpenGL ignores
  // when a uniform is set.
  if (it != locations_.end()) return it->second;
  const GLint location = gl_.GetUniformLocation(id_, name);
  locations_.emplace(name, location);
  return location;
}

Texture::Texture(std::shared_ptr<Device> device, GLuint id, int width, int height, GLenum format)
    : device_(std::move(device)), id_(id), width_(width), height_(height), format_(format) {}

// Makes no OpenGL call, so the last reference may go away on a thread where the context is not
// current. The shared pointer to the device keeps it alive until this has run.
Texture::~Texture() { device_->releaseLater(id_, width_, height_, format_); }

size_t Texture::bytes() const { return static_cast<size_t>(width_) * height_ * bytesPerTexel(format_); }

namespace {

size_t bytesOf(int width, int height, GLenum format) { return static_cast<size_t>(width) * height * bytesPerTexel(format); }

}  // namespace

std::shared_ptr<Device> Device::create(std::string& error) {
  std::shared_ptr<Device> device(new Device);
  device->egl_ = EglContext::create(error);
  if (!device->egl_) return nullptr;
  if (!device->egl_->makeCurrent()) {
    error = "the OpenGL context cannot be made current";
    return nullptr;
  }
  // Lets go of the context on every return below. It is declared after `device`, so on failure it
  // runs first, and the device's destructor then makes the context current again for its own
  // cleanup.
  struct Release {
    EglContext& egl;
    ~Release() { egl.release(); }
  } release{*device->egl_};
  if (!device->gl_.load(*device->egl_, error)) return nullptr;
  const Api& gl = device->gl_;
  GLint major = 0, minor = 0;
  gl.GetIntegerv(GL_MAJOR_VERSION, &major);
  gl.GetIntegerv(GL_MINOR_VERSION, &minor);
  // Version 3.2 gives 32 and is refused; 3.3 gives 33 and 4.1 gives 41, and both pass.
  if (major * 10 + minor < 33) {
    error = "the OpenGL driver offers version " + std::to_string(major) + "." + std::to_string(minor) +
            ", 3.3 core is needed";
    return nullptr;
  }
  GLint largest = 0;
  gl.GetIntegerv(GL_MAX_TEXTURE_SIZE, &largest);
  if (largest < 8192) {
    error = "the OpenGL driver's textures are limited to " + std::to_string(largest) + " pixels, 8192 are needed";
    return nullptr;
  }
  std::string log;
  device->vertexShader_ = compile(gl, GL_VERTEX_SHADER, VertexSource, log);
  if (!device->vertexShader_) {
    error = "the OpenGL driver cannot compile the engine's vertex shader: " + log;
    return nullptr;
  }
  // The framebuffer and vertex array stay bound for the life of the context, and drawRows and the
  // read methods rely on that. The core profile does not draw without a vertex array, even though
  // the quad has no attributes.
  gl.GenFramebuffers(1, &device->framebuffer_);
  gl.GenVertexArrays(1, &device->vertexArray_);
  gl.BindFramebuffer(GL_FRAMEBUFFER, device->framebuffer_);
  gl.BindVertexArray(device->vertexArray_);
  gl.Enable(GL_SCISSOR_TEST);
  // Rows are packed without padding. With the default alignment of 4, a row of 5 three-byte pixels
  // would take 16 bytes instead of 15.
  gl.PixelStorei(GL_PACK_ALIGNMENT, 1);
  gl.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
  return device;
}

// OpenGL objects can only be deleted with the context current, so nothing is deleted when it
// cannot be made so. After a failed create some names are still 0, and the checks skip those.
Device::~Device() {
  if (!egl_ || !egl_->makeCurrent()) return;
  keepReleased(0);
  for (auto& [name, program] : programs_) gl_.DeleteProgram(program->id());
  if (vertexShader_) gl_.DeleteShader(vertexShader_);
  if (framebuffer_) gl_.DeleteFramebuffers(1, &framebuffer_);
  if (vertexArray_) gl_.DeleteVertexArrays(1, &vertexArray_);
  egl_->release();
}

// Pairs with leave() on the same thread. The mutex is recursive, so calls nest, and only the
// outermost one makes the context current. depth_ is guarded by this mutex.
void Device::enter() {
  mutex_.lock();
  if (depth_++ == 0) egl_->makeCurrent();
}

void Device::leave() {
  // The outermost leave deletes surplus textures while the context is still current, then releases
  // it before another thread can take the mutex. A trim asked for meanwhile lowers the limit to 0
  // this once.
  if (depth_ == 1) {
    bool trim;
    {
      std::lock_guard<std::mutex> lock(releasedMutex_);
      trim = trimPending_;
      trimPending_ = false;
    }
    keepReleased(trim ? 0 : IdleBytes);
    egl_->release();
  }
  --depth_;
  mutex_.unlock();
}

// Does not wait for a thread that is using the device: it leaves a request that an outermost
// leave() carries out. When this thread already holds the mutex, the lock succeeds and the
// textures are deleted at once within the open scope.
void Device::trim() {
  std::unique_lock<std::recursive_mutex> free(mutex_, std::try_to_lock);
  if (!free.owns_lock()) {
    std::lock_guard<std::mutex> lock(releasedMutex_);
    trimPending_ = true;
    return;
  }
  enter();
  keepReleased(0);
  leave();
}

// Call between enter() and leave(), since a miss creates a texture. A reused one still holds its
// former pixels and a new one is undefined, so the caller must draw all it will read.
std::shared_ptr<Texture> Device::texture(int width, int height, GLenum format) {
  GLuint id = 0;
  {
    std::lock_guard<std::mutex> lock(releasedMutex_);
    // The newest match is taken first, which leaves the oldest textures at the front, where
    // keepReleased deletes.
    for (auto it = released_.rbegin(); it != released_.rend(); ++it)
      if (it->width == width && it->height == height && it->format == format) {
        id = it->id;
        // A reverse iterator's base() is one past its element, so the next one's base() is the
        // element itself.
        released_.erase(std::next(it).base());
        break;
      }
  }
  if (!id) {
    gl_.GenTextures(1, &id);
    gl_.BindTexture(GL_TEXTURE_2D, id);
    GLenum pixelFormat = GL_RGBA, type = GL_FLOAT;
    if (format == GL_R32F) pixelFormat = GL_RED;
    // OpenGL rejects an integer texture whose pixel format is not an integer one, even when no
    // data is passed.
    if (format == GL_RGBA8UI || format == GL_RGBA16UI || format == GL_RGBA32UI) {
      pixelFormat = GL_RGBA_INTEGER;
      type = GL_UNSIGNED_INT;
    }
    // The limit of 16 ends the loop even if the driver keeps reporting errors.
    for (int earlier = 0; earlier < 16 && gl_.GetError() != GL_NO_ERROR; ++earlier) {
    }  // errors left by earlier calls are not this allocation's
    gl_.TexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(format), width, height, 0, pixelFormat, type, nullptr);
    if (gl_.GetError() == GL_OUT_OF_MEMORY) {
      // As a failed allocation of memory: the output being computed fails alone.
      gl_.BindTexture(GL_TEXTURE_2D, 0);
      gl_.DeleteTextures(1, &id);
      throw std::bad_alloc();
    }
    // The default minifying filter expects mipmaps, and a texture without them would count as
    // incomplete and not sample properly.
    gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    gl_.BindTexture(GL_TEXTURE_2D, 0);
  }
  return std::make_shared<Texture>(shared_from_this(), id, width, height, format);
}

// The name alone is the cache key, so each distinct source needs its own name. `source` is called
// only on a miss. The program is left in use, ready for its uniforms and drawRows, and the
// reference stays valid as the map grows because the map holds pointers.
Program& Device::program(const std::string& name, const std::function<std::string()>& source) {
  auto it = programs_.find(name);
  if (it != programs_.end()) {
    gl_.UseProgram(it->second->id());
    return *it->second;
  }
  std::string log;
  GLuint fragment = compile(gl_, GL_FRAGMENT_SHADER, source(), log);
  GLuint id = gl_.CreateProgram();
  gl_.AttachShader(id, vertexShader_);
  if (fragment) gl_.AttachShader(id, fragment);
  gl_.LinkProgram(id);
  GLint linked = 0;
  gl_.GetProgramiv(id, GL_LINK_STATUS, &linked);
  // The shader stays attached, so OpenGL keeps it until the program is deleted.
  if (fragment) gl_.DeleteShader(fragment);
  // A message from a failed compile is kept; the link log is read only when there is none.
  if (!linked && log.empty()) {
    char buffer[4096];
    gl_.GetProgramInfoLog(id, sizeof buffer, nullptr, buffer);
    log = buffer;
  }
  // The sources are the engine's own: a driver that refuses one is reported, and the program draws
  // nothing.
  if (!linked) std::fprintf(stderr, "morvane engine: the OpenGL driver refuses shader %s: %s\n", name.c_str(), log.c_str());
  auto& program = programs_[name];
  program = std::make_unique<Program>(gl_, id);
  gl_.UseProgram(id);
  return *program;
}

// Draws rows y0 up to but not including y1 with the program now in use. The rows become clip
// coordinates: for 25 to 50 of 100 they are -0.5 and 0. The scissor box limits drawing to the same
// rows, so bands can be drawn one after another without touching each other.
void Device::drawRows(const Texture& target, int y0, int y1) {
  gl_.FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, target.id(), 0);
  gl_.Viewport(0, 0, target.width(), target.height());
  gl_.Scissor(0, y0, target.width(), y1 - y0);
  GLint program = 0;
  gl_.GetIntegerv(GL_CURRENT_PROGRAM, &program);
  const float height = static_cast<float>(target.height());
  gl_.Uniform2f(gl_.GetUniformLocation(static_cast<GLuint>(program), "uRows"), 2.f * y0 / height - 1.f,
                2.f * y1 / height - 1.f);
  gl_.DrawArrays(GL_TRIANGLE_STRIP, 0, 4);
}

// A null texture unbinds the unit, so nothing from an earlier draw stays bound there.
void Device::bind(int unit, const Texture* texture) {
  gl_.ActiveTexture(GL_TEXTURE0 + unit);
  gl_.BindTexture(GL_TEXTURE_2D, texture ? texture->id() : 0);
}

// For integer textures only, as the formats below are integer ones; readFloats serves the others.
// The destination needs room for the whole texture, tightly packed, with `components` values of
// `type` per pixel.
void Device::read(const Texture& source, int components, GLenum type, void* destination) {
  gl_.FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, source.id(), 0);
  gl_.ReadBuffer(GL_COLOR_ATTACHMENT0);
  const GLenum format = components == 1 ? GL_RED_INTEGER : (components == 3 ? GL_RGB_INTEGER : GL_RGBA_INTEGER);
  gl_.ReadPixels(0, 0, source.width(), source.height(), format, type, destination);
}

// Writes four floats per pixel whatever the texture's format. A GL_R32F source fills green and
// blue with 0 and alpha with 1.
void Device::readFloats(const Texture& source, float* destination) {
  gl_.FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, source.id(), 0);
  gl_.ReadBuffer(GL_COLOR_ATTACHMENT0);
  gl_.ReadPixels(0, 0, source.width(), source.height(), GL_RGBA, GL_FLOAT, destination);
}

void Device::releaseLater(GLuint id, int width, int height, GLenum format) {
  std::lock_guard<std::mutex> lock(releasedMutex_);
  released_.push_back({id, width, height, format});
}

// Keeps the newest released textures that fit in `bytes` and deletes the rest; the context must be
// current. With sizes of 8, 16 and 4 MB from oldest to newest and a limit of 20, the last two stay
// and the first goes.
void Device::keepReleased(size_t bytes) {
  std::vector<GLuint> doomed;
  {
    std::lock_guard<std::mutex> lock(releasedMutex_);
    size_t kept = 0;
    size_t first = released_.size();  // the oldest kept
    // Stops at the first texture that does not fit, even if an older, smaller one would, so what
    // is kept is an unbroken run at the end.
    while (first > 0 && kept + bytesOf(released_[first - 1].width, released_[first - 1].height,
                                       released_[first - 1].format) <= bytes) {
      --first;
      kept += bytesOf(released_[first].width, released_[first].height, released_[first].format);
    }
    for (size_t k = 0; k < first; ++k) doomed.push_back(released_[k].id);
    released_.erase(released_.begin(), released_.begin() + static_cast<std::ptrdiff_t>(first));
  }
  if (!doomed.empty()) gl_.DeleteTextures(static_cast<GLsizei>(doomed.size()), doomed.data());
}

}  // namespace mvn::engine::gl
