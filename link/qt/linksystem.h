#pragma once
// Connection notices as signals, with the peer's context and name.
#include "qt/linkapplication.h"

#include <QString>

namespace Qor::Link::Qt {

class LinkSystem : public LinkApplication {
  Q_OBJECT

 public:
  ~LinkSystem() override;
  void attachApplication() override;
  void detachApplication() override;

 signals:
  void recvConnectionEstablished(unsigned int context, QString message);
  void recvConnectionClosed(unsigned int context, QString message);
};

}  // namespace Qor::Link::Qt
