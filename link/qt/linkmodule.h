#pragma once
// A QObject facade over the link's framework functions and the live-link library's endpoint calls; each
// gives true on success.
#include "framework/application.h"

#include <QObject>

#include <cstdint>

namespace Qor::Link::Qt {

class LinkModule : public QObject {
 public:
  bool registerApplication(Framework::Application* application);
  bool initializeLink(const char* name);
  bool shutdownLink();

  bool openDefaultTcp(uint32_t* endpoint);
  bool broadcastTcp();
  bool openTcp(uint16_t port, uint32_t* endpoint);
  bool connectTcp(uint32_t* context);
  bool openDefaultUnix(uint32_t* endpoint);
  bool broadcastUnix();
  bool openDefault(uint32_t* endpoint);
  bool broadcastDefault();
  // Sends a load-archive message with `path` to the peer `context`.
  bool writeLoadArchive(uint32_t context, const char* path);
};

}  // namespace Qor::Link::Qt
