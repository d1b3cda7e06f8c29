#pragma once
// The standard streams under the short names plug-in code uses (cout, cerr, endl, ...).
#include <iomanip>
#include <iostream>

using std::cerr;
using std::cin;
using std::cout;
using std::endl;
using std::flush;
using std::ios;
using std::istream;
using std::ostream;
