# Build layout and target helpers. The build tree is a runnable Maya module:
#   build/module/{morvane.mod,plug-ins/,bin/,resources/,icons/,licenses/,scripts/}
# with tools in build/bin/, example archives in build/examples/ and tests in build/tests/.

set(MORVANE_MODULE_DIR "${CMAKE_BINARY_DIR}/module")
set(MORVANE_MODULE_BIN "${MORVANE_MODULE_DIR}/bin")
set(MORVANE_PLUGIN_DIR "${MORVANE_MODULE_DIR}/plug-ins")
set(MORVANE_TOOL_DIR "${CMAKE_BINARY_DIR}/bin")
set(MORVANE_TEST_DIR "${CMAKE_BINARY_DIR}/tests")
set(MORVANE_EXAMPLES_DIR "${CMAKE_BINARY_DIR}/examples")
foreach(dir bin plug-ins resources icons licenses scripts)
  file(MAKE_DIRECTORY "${MORVANE_MODULE_DIR}/${dir}")
endforeach()
file(MAKE_DIRECTORY "${MORVANE_TOOL_DIR}" "${MORVANE_EXAMPLES_DIR}")
# The module description: Maya 2018 on Linux takes the module whose folder holds this file (a relative
# path, so the build tree and an installed copy read the same text), with its plug-ins, MEL scripts and
# icons on the search paths and its resources on the plug-in resource path.
set(MORVANE_MODULE_VERSION 2.1.0)
file(WRITE "${MORVANE_MODULE_DIR}/morvane.mod"
  "+ MAYAVERSION:2018 PLATFORM:linux morvane ${MORVANE_MODULE_VERSION} .\n"
  "plug-ins: plug-ins\n"
  "scripts: scripts\n"
  "icons: icons\n"
  "MAYA_PLUG_IN_RESOURCE_PATH +:= resources\n")

set(CMAKE_ARCHIVE_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/lib")
set(CMAKE_LIBRARY_OUTPUT_DIRECTORY "${MORVANE_MODULE_BIN}")
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY "${MORVANE_TOOL_DIR}")

add_compile_options(-Wall -Wextra)

if(MORVANE_SANITIZE STREQUAL "address")
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
elseif(MORVANE_SANITIZE STREQUAL "thread")
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
elseif(MORVANE_SANITIZE STREQUAL "undefined")
  add_compile_options(-fsanitize=undefined -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=undefined)
elseif(NOT MORVANE_SANITIZE STREQUAL "")
  message(FATAL_ERROR "MORVANE_SANITIZE must be address, thread or undefined")
endif()

# Every THREADED test suite; the ThreadSanitizer build makes only these.
add_custom_target(threaded-tests)

# A shared library of the module (engine, linker, live link, launcher): lands in module/bin.
function(morvane_module_library target)
  set_target_properties(${target} PROPERTIES
    LIBRARY_OUTPUT_DIRECTORY "${MORVANE_MODULE_BIN}"
    BUILD_RPATH "$ORIGIN" INSTALL_RPATH "$ORIGIN"
    CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
  install(TARGETS ${target} LIBRARY DESTINATION bin NAMELINK_SKIP)
endfunction()

# A Maya plug-in: module/plug-ins/NAME.so, finding its libraries in ../bin.
function(morvane_plugin target name)
  set_target_properties(${target} PROPERTIES
    PREFIX "" OUTPUT_NAME "${name}"
    LIBRARY_OUTPUT_DIRECTORY "${MORVANE_PLUGIN_DIR}"
    BUILD_RPATH "$ORIGIN/../bin" INSTALL_RPATH "$ORIGIN/../bin"
    CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
  install(TARGETS ${target} LIBRARY DESTINATION plug-ins)
endfunction()

# A command-line tool: build/bin, finding the module libraries.
function(morvane_tool target)
  set_target_properties(${target} PROPERTIES
    RUNTIME_OUTPUT_DIRECTORY "${MORVANE_TOOL_DIR}"
    BUILD_RPATH "$ORIGIN/../module/bin")
endfunction()

# A GoogleTest executable in build/tests, registered case by case with CTest. Tests find the build
# tree through MORVANE_BUILD_DIR and the sources through MORVANE_SOURCE_DIR.
#   morvane_test(NAME SOURCES ... [LIBS ...] [THREADED] [COMMA_LOCALE])
# THREADED tests also run in the ThreadSanitizer build (label "threaded:NAME", target "threaded-tests").
# COMMA_LOCALE suites run a second time, whole, under a locale with a decimal comma (test
# "NAME.comma_locale", label "comma-locale"): their main applies the environment's locale first, as a Qt
# application does at start-up, so every number-to-text conversion they reach must be locale-independent.
set(MORVANE_COMMA_LOCALE "de_DE.UTF-8")
function(morvane_test name)
  cmake_parse_arguments(T "THREADED;COMMA_LOCALE" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} morvane_test_main GTest::gtest GTest::gmock)
  target_compile_definitions(${name} PRIVATE
    MORVANE_BUILD_DIR="${CMAKE_BINARY_DIR}" MORVANE_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  set_target_properties(${name} PROPERTIES
    RUNTIME_OUTPUT_DIRECTORY "${MORVANE_TEST_DIR}"
    BUILD_RPATH "${MORVANE_MODULE_BIN}")
  # One label per suite (CTest gets only the first of several through test discovery); threaded suites
  # are labelled "threaded:NAME" so that `ctest -L ^threaded:` selects them.
  set(label ${name})
  if(T_THREADED)
    set(label "threaded:${name}")
    add_dependencies(threaded-tests ${name})
  endif()
  gtest_discover_tests(${name} PROPERTIES LABELS "${label}" DISCOVERY_TIMEOUT 60)
  if(T_COMMA_LOCALE)
    add_test(NAME ${name}.comma_locale COMMAND ${name})
    set_tests_properties(${name}.comma_locale PROPERTIES
      LABELS comma-locale ENVIRONMENT "LC_ALL=${MORVANE_COMMA_LOCALE}")
  endif()
endfunction()
