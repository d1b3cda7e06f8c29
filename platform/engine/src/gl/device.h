// One OpenGL context of an engine context, with what every GPU computation needs: the function table,
// the compiled shader programs (each compiled once, on first use), one framebuffer and vertex array for
// full-image draws, and textures. Calls are made between enter() and leave() on one thread at a time.
// Textures may be released from any thread; released ones are reused for textures of the same size and
// format, and those beyond IdleBytes are deleted when the outermost call leaves.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "gl/eglcontext.h"
#include "gl/glapi.h"
#include "nodeimage.h"

namespace mvn::engine::gl {

class Program {
 public:
  Program(const Api& gl, GLuint id) : gl_(gl), id_(id) {}
  GLuint id() const { return id_; }
  GLint at(const char* name);
  void set(const char* name, int v) { gl_.Uniform1i(at(name), v); }
  void set(const char* name, uint32_t v) { gl_.Uniform1ui(at(name), v); }
  void set(const char* name, float v) { gl_.Uniform1f(at(name), v); }
  void set(const char* name, const std::array<float, 4>& v) { gl_.Uniform4fv(at(name), 1, v.data()); }
  void set2(const char* name, int x, int y) { gl_.Uniform2i(at(name), x, y); }

 private:
  const Api& gl_;
  GLuint id_;
  std::unordered_map<std::string, GLint> locations_;
};

// A texture of the device; deleted through the device when the last holder lets go.
class Texture final : public DeviceImage {
 public:
  Texture(std::shared_ptr<class Device> device, GLuint id, int width, int height, GLenum format);
  ~Texture() override;
  GLuint id() const { return id_; }
  int width() const { return width_; }
  int height() const { return height_; }
  size_t bytes() const override;

 private:
  std::shared_ptr<Device> device_;
  GLuint id_;
  int width_, height_;
  GLenum format_;
};

class Device : public std::enable_shared_from_this<Device> {
 public:
  // Null with the reason in `error` when no OpenGL 3.3 core context can be made.
  static std::shared_ptr<Device> create(std::string& error);
  ~Device();

  void enter();
  void leave();

  const Api& api() const { return gl_; }
  // A texture of `format` (GL_R32F, GL_RGBA32F, or an unsigned-integer format for encodings).
  std::shared_ptr<Texture> texture(int width, int height, GLenum format);
  // The program of `key` in use, built from the fragment source that `source` returns on first use.
  Program& program(const std::string& key, const std::function<std::string()>& source);

  // Draws rows [y0, y1) of `target` with the program in use, and hands the work to the driver.
  void drawRows(const Texture& target, int y0, int y1);
  // Binds `texture` to texture unit `unit` (or no texture when null).
  void bind(int unit, const Texture* texture);
  // Reads rows of an integer-format texture into memory: `components` per pixel of `type`.
  void read(const Texture& source, int components, GLenum type, void* destination);
  // Reads the RGBA of a float texture.
  void readFloats(const Texture& source, float* destination);

  void releaseLater(GLuint id, int width, int height, GLenum format);
  // Deletes every released texture: now when no call computes, else when the computing call leaves.
  void trim();

  static constexpr size_t IdleBytes = size_t{256} << 20;

 private:
  Device() = default;
  struct Released {
    GLuint id;
    int width, height;
    GLenum format;
  };
  // Deletes the oldest released textures until those left take `bytes` at most.
  void keepReleased(size_t bytes);

  std::unique_ptr<EglContext> egl_;
  Api gl_;
  std::recursive_mutex mutex_;
  int depth_ = 0;  // enter() calls not left yet, on the thread holding mutex_
  GLuint framebuffer_ = 0, vertexArray_ = 0, vertexShader_ = 0;
  std::map<std::string, std::unique_ptr<Program>> programs_;
  std::mutex releasedMutex_;
  std::vector<Released> released_;  // oldest first
  bool trimPending_ = false;        // with releasedMutex_
};

}  // namespace mvn::engine::gl
