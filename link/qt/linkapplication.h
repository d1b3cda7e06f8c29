#pragma once
// Qt side of a link application: it owns the framework application whose handlers turn messages into
// this object's signals. Only one object of each kind is the process-wide instance the handlers reach.
#include "framework/application.h"

#include <QObject>

#include <atomic>
#include <memory>

namespace Qor::Link::Qt {

class LinkApplication : public QObject {
 public:
  ~LinkApplication() override;
  virtual void attachApplication() = 0;
  virtual void detachApplication() = 0;
  // Null until attached.
  Framework::Application* application() const { return mApplication.get(); }

 protected:
  // When `instance` is free this object takes it and owns `application` with the two handlers.
  void attach(std::atomic<LinkApplication*>& instance, std::unique_ptr<Framework::Application> application,
              Framework::Handler first, Framework::Handler second);
  // When this object is the instance, deletes its application and frees the instance.
  void detach(std::atomic<LinkApplication*>& instance);

 private:
  std::unique_ptr<Framework::Application> mApplication;
};

}  // namespace Qor::Link::Qt
