/*
 * Turns the command line into an exit status: 2 for a bad one, 0 for help, otherwise what the
 * host's run returns.
 */
#include "hostapplication.h"
#include "options.h"

#include <iostream>

int main(int argc, char** argv) {
  mayahost::Options options;
  std::string error;
  if (!mayahost::parseOptions(argc, argv, options, error)) {
    std::cerr << error << "\n" << mayahost::usage();
    return 2;
  }
  if (options.help) {
    std::cout << mayahost::usage();
    return 0;
  }
  mayahost::HostApplication app(options);
  return app.run();
}
