cmake_minimum_required(VERSION 3.25)
# Runs one morvanemaya case through the shared e2e runner, then checks the image files it wrote.
#   -DRUN_CASE= -DHOST= -DCASE_DIR= -DNAME= -DWORK= -DPLUGIN_DIR= -DEXAMPLES= -DSHARED= -DOIIOTOOL= -DIDIFF=
# The script finds the example archives in $MORVANE_EXAMPLES, the case folder (with common.mel) in
# $MORVANE_CASES and a folder shared between the cases of one run (a scene saved by one case and opened
# by the next host) in $MORVANE_SHARED.
# NAME.images lists checks, one a line, file names relative to the case's home folder (quoted when
# they hold spaces):
#   image FILE WIDTH HEIGHT CHANNELS   the file has that size and channel count and is not one flat colour
#   image-min FILE WIDTH HEIGHT CHANNELS  the same with at least that size (a dialog that grows to fit its
#                                      texts, whose width depends on fonts and the build's hash)
#   same FILE_A FILE_B                 the two files hold the same pixels
#   differ FILE_A FILE_B               their pixels differ
set(ENV{MORVANE_EXAMPLES} "${EXAMPLES}")
set(ENV{MORVANE_SHARED} "${SHARED}")
set(ENV{MORVANE_CASES} "${CASE_DIR}")
file(MAKE_DIRECTORY "${SHARED}")
execute_process(COMMAND "${CMAKE_COMMAND}" -DHOST=${HOST} -DCASE_DIR=${CASE_DIR} -DNAME=${NAME} -DWORK=${WORK}
                        -DPLUGIN_DIR=${PLUGIN_DIR} -P "${RUN_CASE}"
                RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${out}${err}")
endif()

set(checks "${CASE_DIR}/${NAME}.images")
if(NOT EXISTS "${checks}")
  return()
endif()
set(failed "")
file(STRINGS "${checks}" lines)
foreach(line IN LISTS lines)
  separate_arguments(words UNIX_COMMAND "${line}")
  list(GET words 0 kind)
  if(kind STREQUAL "image" OR kind STREQUAL "image-min")
    list(GET words 1 name)
    list(SUBLIST words 2 3 expected)
    execute_process(COMMAND "${OIIOTOOL}" --stats "${WORK}/${name}" RESULT_VARIABLE s OUTPUT_VARIABLE info
                    ERROR_VARIABLE info)
    if(NOT s EQUAL 0 OR NOT info MATCHES ": +([0-9]+) x +([0-9]+), ([0-9]+) channel")
      string(APPEND failed "${name}: cannot read: ${info}\n")
      continue()
    endif()
    set(got "${CMAKE_MATCH_1};${CMAKE_MATCH_2};${CMAKE_MATCH_3}")
    list(GET expected 0 width)
    list(GET expected 1 height)
    list(GET expected 2 channels)
    if(kind STREQUAL "image" AND NOT got STREQUAL expected)
      string(APPEND failed "${name}: size and channels ${got}, expected ${expected}\n")
    elseif(kind STREQUAL "image-min" AND (CMAKE_MATCH_1 LESS width OR CMAKE_MATCH_2 LESS height
                                           OR NOT CMAKE_MATCH_3 EQUAL channels))
      string(APPEND failed "${name}: size and channels ${got}, expected at least ${expected}\n")
    endif()
    if(NOT info MATCHES "Constant: No")
      string(APPEND failed "${name}: the image is one flat colour\n")
    endif()
  elseif(kind STREQUAL "same" OR kind STREQUAL "differ")
    list(GET words 1 a)
    list(GET words 2 b)
    execute_process(COMMAND "${IDIFF}" -q -a "${WORK}/${a}" "${WORK}/${b}" RESULT_VARIABLE s
                    OUTPUT_QUIET ERROR_QUIET)
    # idiff: 0 the same, 1 within the warning threshold, 2 different, 3 other sizes, above 3 unreadable.
    if(s GREATER 3)
      string(APPEND failed "${a} / ${b}: cannot compare\n")
    elseif(kind STREQUAL "same" AND NOT s EQUAL 0)
      string(APPEND failed "${a} and ${b} differ\n")
    elseif(kind STREQUAL "differ" AND s EQUAL 0)
      string(APPEND failed "${a} and ${b} hold the same pixels\n")
    endif()
  else()
    string(APPEND failed "unknown check: ${line}\n")
  endif()
endforeach()
if(failed)
  message(FATAL_ERROR "${NAME}: ${failed}")
endif()
