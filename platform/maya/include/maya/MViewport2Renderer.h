#pragma once
// Viewport 2.0: the renderer, its managers, the drawing APIs and the raster formats of textures.
// Without a viewport (batch mode) theRenderer() is null, as in Maya's batch mode.
#include <maya/MApiNamespace.h>

OPENMAYA_NAMESPACE_OPEN
namespace MHWRender {

class MTextureManager;
class MFragmentManager;

enum DrawAPI {
  kNone = 0,
  kOpenGL = 1 << 0,
  kDirectX11 = 1 << 1,
  kOpenGLCoreProfile = 1 << 2,
  kAllDevices = kOpenGL | kDirectX11 | kOpenGLCoreProfile
};
inline DrawAPI operator|(DrawAPI a, DrawAPI b) { return static_cast<DrawAPI>(static_cast<int>(a) | static_cast<int>(b)); }

// Pixel formats of textures and render targets, numbered as the application numbers them.
enum MRasterFormat {
  kFormatUnknown = 0,
  kD24S8,
  kD24X8,
  kD32_FLOAT,
  kR24G8,
  kR24X8,
  kDXT1_UNORM,
  kDXT1_UNORM_SRGB,
  kDXT2_UNORM,
  kDXT2_UNORM_SRGB,
  kDXT2_UNORM_PREALPHA,
  kDXT3_UNORM,
  kDXT3_UNORM_SRGB,
  kDXT3_UNORM_PREALPHA,
  kDXT4_UNORM,
  kDXT4_SNORM,
  kDXT5_UNORM,
  kDXT5_SNORM,
  kR9G9B9E5_FLOAT = 21,
  kR1_UNORM,
  kA8,
  kR8_UNORM,
  kR8_SNORM,
  kR8_UINT,
  kR8_SINT,
  kL8,
  kR16_FLOAT,
  kR16_UNORM,
  kR16_SNORM,
  kR16_UINT,
  kR16_SINT,
  kL16,
  kR8G8_UNORM,
  kR8G8_SNORM,
  kR8G8_UINT,
  kR8G8_SINT,
  kB5G5R5A1,
  kB5G6R5,
  kR32_FLOAT,
  kR32_UINT,
  kR32_SINT,
  kR16G16_FLOAT,
  kR16G16_UNORM,
  kR16G16_SNORM,
  kR16G16_UINT,
  kR16G16_SINT,
  kR8G8B8A8_UNORM,
  kR8G8B8A8_SNORM,
  kR8G8B8A8_UINT,
  kR8G8B8A8_SINT,
  kR10G10B10A2_UNORM,
  kR10G10B10A2_UINT,
  kB8G8R8A8,
  kB8G8R8X8,
  kR8G8B8X8,
  kA8B8G8R8,
  kR32G32_FLOAT,
  kR32G32_UINT,
  kR32G32_SINT,
  kR16G16B16A16_FLOAT,
  kR16G16B16A16_UNORM,
  kR16G16B16A16_SNORM,
  kR16G16B16A16_UINT,
  kR16G16B16A16_SINT,
  kR32G32B32_FLOAT,
  kR32G32B32_UINT,
  kR32G32B32_SINT,
  kR32G32B32A32_FLOAT,
  kR32G32B32A32_UINT,
  kR32G32B32A32_SINT,
  kNumberOfRasterFormats
};

class MRenderer {
 public:
  static MRenderer* theRenderer(bool initializeRenderer = true);
  virtual ~MRenderer();
  virtual MTextureManager* getTextureManager() const = 0;
  virtual MFragmentManager* getFragmentManager() const = 0;
  // The drawing API the viewport runs on.
  virtual DrawAPI drawAPI() const = 0;

 protected:
  MRenderer();
  // Makes `renderer` the one theRenderer() returns (null removes it); called by the host's viewport.
  static void install(MRenderer* renderer);
};

}  // namespace MHWRender
OPENMAYA_NAMESPACE_CLOSE

// The managers theRenderer() hands out, usable wherever the renderer is.
#include <maya/MFragmentManager.h>
#include <maya/MShaderManager.h>
#include <maya/MStateManager.h>
#include <maya/MTextureManager.h>
