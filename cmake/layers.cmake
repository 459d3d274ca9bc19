# The folders are layers, each using only those before it:
#   platform <- matrix <- report <- app
# The check below runs before every build of a library and fails it when a file includes a
# header against that direction (see cmake/check_layers.cmake).
add_custom_target(pellando_layers
  COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${PROJECT_SOURCE_DIR}
          -P ${PROJECT_SOURCE_DIR}/cmake/check_layers.cmake
  COMMENT "Checking that includes follow the layers" VERBATIM)

# The static library `name` of one layer, from the sources that follow.
function(pellando_layer_library name)
  add_library(${name} STATIC ${ARGN})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  add_dependencies(${name} pellando_layers)
endfunction()

# Unit tests run only where the tool is built here, not for a tool built elsewhere.
if(PELLANDO_TESTS AND NOT PELLANDO_E2E_BINARY)
  set(PELLANDO_UNIT_TESTS ON)
else()
  set(PELLANDO_UNIT_TESTS OFF)
endif()

# The unit test program `name` of one layer, from the sources that follow.
function(pellando_unit_tests name)
  if(NOT PELLANDO_UNIT_TESTS)
    return()
  endif()
  add_executable(${name} ${ARGN})
  target_link_libraries(${name} PRIVATE pellando_testing GTest::gtest_main)
  if(WIN32)
    target_sources(${name} PRIVATE ${PROJECT_SOURCE_DIR}/platform/utf8_code_page-win32.rc)
  endif()
  # Cross builds list their tests when they run, through the emulator.
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60)
endfunction()
