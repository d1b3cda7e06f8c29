/*
 * Builds the Qt link objects, starts the link and acts on the signals that come out of it. The
 * constructor prepares both applications and their connections before it initialises the link, and
 * the destructor shuts the link down before it takes them apart. A received archive path goes
 * through loadArchiveCommand and becomes a MEL command, while connection notices update the
 * PeerTable. Component itself only forwards to Impl, which holds the state.
 */
#include "maya/component.h"

#include "maya/loadarchivecommand.h"
#include "maya/peertable.h"
#include "qt/linkexport.h"
#include "qt/linkmodule.h"
#include "qt/linksystem.h"

#include <maya/MGlobal.h>
#include <maya/MQtUtil.h>

namespace Qor::Maya::Link {

// Lives on Maya's main thread: the automatic connections queue the signals that the live-link library's
// thread emits, so these run between Maya's commands.
class Component::Impl : public QObject {
 public:
  Impl();
  ~Impl() override;
  void start();

  void onApplicationQuit();
  void onRecvLoadMvnar(unsigned int context, QString message);
  void onRecvConnectionEstablished(unsigned int context, QString message);
  void onRecvConnectionClosed(unsigned int context, QString message);

 private:
  Qor::Link::Qt::LinkModule* mModule;
  Qor::Link::Qt::LinkExport* mExport;
  Qor::Link::Qt::LinkSystem* mSystem;
  uint32_t mEndpoint = 0;
};

Component::Impl::Impl()
    : mModule(new Qor::Link::Qt::LinkModule), mExport(new Qor::Link::Qt::LinkExport),
      mSystem(new Qor::Link::Qt::LinkSystem) {
  // Attaching comes first because application() is null until then, and registering a null
  // application is refused.
  mExport->attachApplication();
  mSystem->attachApplication();
  mModule->registerApplication(mExport->application());
  mModule->registerApplication(mSystem->application());
  connect(mExport, &Qor::Link::Qt::LinkExport::recvLoadMvnar, this, &Impl::onRecvLoadMvnar);
  connect(mSystem, &Qor::Link::Qt::LinkSystem::recvConnectionEstablished, this, &Impl::onRecvConnectionEstablished);
  connect(mSystem, &Qor::Link::Qt::LinkSystem::recvConnectionClosed, this, &Impl::onRecvConnectionClosed);
  // Comes last because messages can arrive from here on, and their signals must already have
  // receivers.
  mModule->initializeLink("Autodesk Maya");
}

Component::Impl::~Impl() {
  mModule->shutdownLink();  // only a running link shuts down
  // Detaching deletes the framework application that the link's set points to, so it must come
  // after the shutdown, which still calls that application.
  mExport->detachApplication();
  mSystem->detachApplication();
  delete mSystem;
  delete mExport;
  delete mModule;
}

void Component::Impl::start() {
  if (mModule->openDefaultTcp(&mEndpoint)) mModule->broadcastTcp();
}

void Component::Impl::onApplicationQuit() { mModule->shutdownLink(); }

void Component::Impl::onRecvLoadMvnar(unsigned int, QString message) {
  QString command, problem;
  // For the path /tmp/a"b the command is morvaneUtilityCreateAndLoad("/tmp/a\"b"); while tmp/a,
  // which lacks the leading slash, only gives a warning.
  if (!loadArchiveCommand(message, command, problem)) {
    MGlobal::displayWarning(MQtUtil::toMString("Morvane Link - ignored a load-archive message: " + problem));
    return;
  }
  // The two flags keep the command from being echoed and from entering the undo queue.
  MGlobal::executeCommand(MQtUtil::toMString(command), false, false);
}

void Component::Impl::onRecvConnectionEstablished(unsigned int context, QString message) {
  // The name is the key, so a second connection under the same name replaces the context stored
  // for the first.
  PeerTable::instance().set(message, static_cast<int>(context));
}

void Component::Impl::onRecvConnectionClosed(unsigned int, QString message) { PeerTable::instance().remove(message); }

Component::Component() : mImpl(std::make_unique<Impl>()) {}

Component::~Component() = default;

void Component::start() { mImpl->start(); }

}  // namespace Qor::Maya::Link
