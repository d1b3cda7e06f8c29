#pragma once
// The plug-in's live-link component: it starts the link at load, turns received load-archive messages
// into the main plug-in's load command on Maya's main thread, and keeps the table of connected peers.
#include <QObject>

#include <memory>

namespace Qor::Maya::Link {

class Component : public QObject {
 public:
  Component();
  // Shuts the link down before anything a handler could reach is destroyed.
  ~Component() override;
  // Opens the default TCP endpoint and, when that succeeds, announces it. Failures are silent.
  void start();

 private:
  class Impl;
  std::unique_ptr<Impl> mImpl;
};

}  // namespace Qor::Maya::Link
