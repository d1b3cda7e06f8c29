cmake_minimum_required(VERSION 3.25)
# Runs one case of this folder through the plug-in cases' runner (which checks the files a case leaves
# behind against NAME.expect/), with the example archives in $MORVANE_EXAMPLES, the cases folder in
# $MORVANE_CASES and, in $MORVANE_LARGE_PRESETS, a valid preset file larger than the plug-in reads.
#   -DHOST= -DCASE_DIR= -DNAME= -DWORK= -DPLUGIN_DIR= -DEXAMPLES= -DRUNNER= -DFILE_CHECKS=
set(ENV{MORVANE_EXAMPLES} "${EXAMPLES}")
set(ENV{MORVANE_CASES} "${CASE_DIR}")

# About 18 MB, made once beside the cases' work folders (renamed into place, as cases may run in parallel).
get_filename_component(shared "${WORK}" DIRECTORY)
set(large "${shared}/large.mvnpresets")
if(NOT EXISTS "${large}")
  string(REPEAT "  <presetinput identifier=\"grime_amount\" uid=\"962991234\" type=\"0\" value=\"0.5\" />\n"
         220000 entries)
  # A name of its own: the same case may run twice at once (once under another locale).
  string(RANDOM LENGTH 16 own)
  file(WRITE "${large}.${own}"
       "<mvnpresets formatversion=\"1.1\" count=\"1\" >\n <mvnpreset pkgurl=\"pkg://examples/bricks\" label=\"Large\" >\n"
       "${entries} </mvnpreset>\n</mvnpresets>\n")
  file(RENAME "${large}.${own}" "${large}")
endif()
set(ENV{MORVANE_LARGE_PRESETS} "${large}")

include("${FILE_CHECKS}")
