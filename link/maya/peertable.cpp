/*
 * Keeps one process-wide map from peer name to connection context; it has no lock, so its callers
 * must share one thread.
 */
#include "maya/peertable.h"

namespace Qor::Maya::Link {

PeerTable& PeerTable::instance() {
  static PeerTable table;
  return table;
}

void PeerTable::set(const QString& name, int context) { mPeers.insert(name, context); }

void PeerTable::remove(const QString& name) { mPeers.remove(name); }

}  // namespace Qor::Maya::Link
