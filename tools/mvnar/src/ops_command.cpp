/*
 * Runs the listing of operations; any argument is a usage error with exit code 2.
 */
#include "mvnar/commands.h"
#include "mvnar/op_listing.h"

namespace mvn::mvnar {

int runOps(const Arguments& args, std::ostream& out, std::ostream& err) {
  if (!args.empty()) {
    err << "usage: mvnar ops\n";
    return 2;
  }
  listOperations(out);
  return 0;
}

}  // namespace mvn::mvnar
