#pragma once
// Archive messages as signals: load archive and update archive, with the peer's context and the path.
#include "qt/linkapplication.h"

#include <QString>

namespace Qor::Link::Qt {

class LinkExport : public LinkApplication {
  Q_OBJECT

 public:
  ~LinkExport() override;
  void attachApplication() override;
  void detachApplication() override;

 signals:
  void recvLoadMvnar(unsigned int context, QString message);
  void recvUpdateMvnar(unsigned int context, QString message);
};

}  // namespace Qor::Link::Qt
