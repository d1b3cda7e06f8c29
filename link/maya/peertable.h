#pragma once
// The connected peers by name, with the context of the latest connection under each name: the record of
// who is connected to this host.
#include <QMap>
#include <QString>

namespace Qor::Maya::Link {

class PeerTable {
 public:
  static PeerTable& instance();

  // Inserts or overwrites the entry of `name`.
  void set(const QString& name, int context);
  void remove(const QString& name);

 private:
  QMap<QString, int> mPeers;
};

}  // namespace Qor::Maya::Link
