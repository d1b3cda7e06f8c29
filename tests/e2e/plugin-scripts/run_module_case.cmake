cmake_minimum_required(VERSION 3.25)
# Runs one case through the shared e2e runner with the module MODULE_DIR as the only module folder, as
# an installed Maya finds a module; the script finds the example archives in $MORVANE_EXAMPLES.
#   -DHOST= -DCASE_DIR= -DNAME= -DWORK= -DMODULE_DIR= -DEXAMPLES= -DRUNNER=
set(ENV{MAYA_MODULE_PATH} "${MODULE_DIR}")
set(ENV{MORVANE_EXAMPLES} "${EXAMPLES}")
set(PLUGIN_DIR "${MODULE_DIR}/plug-ins")
include("${RUNNER}")
