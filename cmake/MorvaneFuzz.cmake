# libFuzzer targets, built only with MORVANE_FUZZ=ON (clang). Each lands in build/fuzz/NAME with its
# seed corpus in build/fuzz/NAME.seeds/, filled from the SEEDS files (generated files allowed) when built.
#   morvane_add_fuzzer(NAME SOURCES ... [LIBS ...] [SEEDS file ...] [DEPENDS target ...])
if(MORVANE_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "MORVANE_FUZZ needs clang (CC=clang CXX=clang++)")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
  add_custom_target(fuzzers)
endif()

function(morvane_add_fuzzer name)
  if(NOT MORVANE_FUZZ)
    return()
  endif()
  cmake_parse_arguments(F "" "" "SOURCES;LIBS;SEEDS;DEPENDS" ${ARGN})
  add_executable(${name} ${F_SOURCES})
  target_link_libraries(${name} PRIVATE ${F_LIBS})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  set(out "${CMAKE_BINARY_DIR}/fuzz")
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${out}" BUILD_RPATH "${MORVANE_MODULE_BIN}")
  add_custom_command(TARGET ${name} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E make_directory "${out}/${name}.seeds"
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${F_SEEDS} "${out}/${name}.seeds/"
    VERBATIM)
  if(F_DEPENDS)
    add_dependencies(${name} ${F_DEPENDS})
  endif()
  add_dependencies(fuzzers ${name})
endfunction()
