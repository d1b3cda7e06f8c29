cmake_minimum_required(VERSION 3.25)
# Installs the build to a fresh prefix, then runs the case with that prefix as the only module folder.
# "<prefix>" in the expected text stands for the prefix.
#   -DHOST= -DCASE_DIR= -DNAME= -DWORK= -DBUILD_DIR= -DEXAMPLES= -DRUNNER=
set(prefix "${WORK}-prefix")
file(REMOVE_RECURSE "${prefix}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${prefix}"
                RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cmake --install failed:\n${out}")
endif()
set(MODULE_DIR "${prefix}")
include("${CMAKE_CURRENT_LIST_DIR}/run_module_case.cmake")
