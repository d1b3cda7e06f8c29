#pragma once
// The standard file streams under the short names plug-in code uses.
#include <maya/MIOStream.h>

#include <fstream>

using std::fstream;
using std::ifstream;
using std::ofstream;
