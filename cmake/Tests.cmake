# Unit and integration tests (GoogleTest, run by CTest).
find_package(GTest REQUIRED)
include(GoogleTest)

# In-process tests of our code, linked against the plug-in's shared-code library.
file(GLOB_RECURSE ZV_UNIT_TEST_SOURCES CONFIGURE_DEPENDS
  "${CMAKE_SOURCE_DIR}/tests/unit/*.cpp")
add_executable(zv_unit_tests ${ZV_UNIT_TEST_SOURCES} tests/support/TestMain.cpp)
target_sources(zv_unit_tests PRIVATE tests/support/AllocationCounter.cpp tests/support/ThreadCallCounter.cpp)
target_include_directories(zv_unit_tests PRIVATE "${CMAKE_SOURCE_DIR}")
target_link_libraries(zv_unit_tests PRIVATE zv_plugin_lib GTest::gtest)
target_compile_definitions(zv_unit_tests PRIVATE ZV_FIXTURE_DIR="${CMAKE_SOURCE_DIR}/tests/fixtures")
gtest_discover_tests(zv_unit_tests DISCOVERY_TIMEOUT 60 PROPERTIES LABELS unit)

# Tests through the built binaries, loaded by our host tool's library.
file(GLOB ZV_HOST_TEST_SOURCES CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/tests/host/*.cpp")
add_executable(zv_host_tests ${ZV_HOST_TEST_SOURCES} tests/support/TestMain.cpp)
target_include_directories(zv_host_tests PRIVATE "${CMAKE_SOURCE_DIR}")
target_link_libraries(zv_host_tests PRIVATE zvhost_core GTest::gtest)
# The counting allocator, exported so that the plug-ins the tests load count with it too.
target_sources(zv_host_tests PRIVATE tests/support/AllocationCounter.cpp)
target_link_options(zv_host_tests PRIVATE
  "LINKER:--dynamic-list=${CMAKE_SOURCE_DIR}/tests/support/allocation-symbols.list")
set_property(TARGET zv_host_tests APPEND PROPERTY LINK_DEPENDS "${CMAKE_SOURCE_DIR}/tests/support/allocation-symbols.list")
add_dependencies(zv_host_tests ZvKaldo3_VST3 ZvKaldo3_VST zvhost)
target_compile_definitions(zv_host_tests PRIVATE
  ZV_VST3_PATH="${ZV_VST3_BUNDLE}"
  ZV_VST2_PATH="$<TARGET_FILE:ZvKaldo3_VST>"
  ZV_HOST_TOOL="$<TARGET_FILE:zvhost>")
gtest_discover_tests(zv_host_tests DISCOVERY_TIMEOUT 60 PROPERTIES LABELS host)

# The command-line host: bad arguments and missing plug-ins give a message and a non-zero exit.
add_test(NAME zvhost.cli.bad_command COMMAND zvhost frobnicate x)
add_test(NAME zvhost.cli.missing_plugin COMMAND zvhost info /nonexistent/none.vst3)
add_test(NAME zvhost.cli.unknown_kind COMMAND zvhost info /etc/hostname)
add_test(NAME zvhost.cli.bad_rate COMMAND zvhost render "$<TARGET_FILE:ZvKaldo3_VST>" --rate 12)
set_tests_properties(zvhost.cli.bad_command zvhost.cli.missing_plugin zvhost.cli.unknown_kind zvhost.cli.bad_rate
  PROPERTIES WILL_FAIL TRUE LABELS host)

# A real host that no one here wrote.
find_program(ARDOUR_LUA NAMES ardour7-lua ardour8-lua)
if(ARDOUR_LUA)
  # Ardour's scratch folder is a temporary one, removed afterwards.
  foreach(format IN ITEMS vst3 vst2)
    if(format STREQUAL "vst3")
      set(zv_plugin "${ZV_VST3_BUNDLE}")
    else()
      set(zv_plugin "$<TARGET_FILE:ZvKaldo3_VST>")
    endif()
    add_test(NAME ardour.${format} COMMAND bash -c
      "d=$(mktemp -d) && trap 'rm -rf \"$d\"' EXIT && bash \"$1\" ${format} \"$2\" \"$d\""
      _ "${CMAKE_SOURCE_DIR}/tests/ardour/run-ardour-test.sh" "${zv_plugin}")
  endforeach()
  # Exit 77: a part of Ardour the test needs is missing; counted as skipped, not failed.
  set_tests_properties(ardour.vst3 ardour.vst2 PROPERTIES LABELS ardour TIMEOUT 300 RUN_SERIAL TRUE
    SKIP_RETURN_CODE 77)
endif()

# The VST2 plug-in asked for its speaker arrangements: under the sanitizer
# configurations the plug-in and host are instrumented; in the plain one memcheck watches.
add_test(NAME vst2.speakers COMMAND zvhost speakers "$<TARGET_FILE:ZvKaldo3_VST>")
set_tests_properties(vst2.speakers PROPERTIES LABELS "host;memory")
find_program(VALGRIND_PROGRAM valgrind)
if(VALGRIND_PROGRAM AND ZV_SANITIZER STREQUAL "")
  add_test(NAME vst2.speakers.memcheck COMMAND ${VALGRIND_PROGRAM} -q --error-exitcode=9
    "$<TARGET_FILE:zvhost>" speakers "$<TARGET_FILE:ZvKaldo3_VST>")
  set_tests_properties(vst2.speakers.memcheck PROPERTIES LABELS "host;memory")
endif()

# The editor opened by a host under the virtual display (skipped without one). With no
# settings file yet it opens at the default scale 0.7 of the 1276 x 836 design.
add_test(NAME zvhost.editor COMMAND bash -c
  "d=$(mktemp -d) && trap 'rm -rf \"$d\"' EXIT && XDG_CONFIG_HOME=\"$d\" \"$1\" editor \"$2\" --seconds 1.5"
  _ "$<TARGET_FILE:zvhost>" "${ZV_VST3_BUNDLE}")
set_tests_properties(zvhost.editor PROPERTIES LABELS "host;gui" SKIP_RETURN_CODE 77
  PASS_REGULAR_EXPRESSION "editor: 893 x 585")

# Every include points down the layers (dsp < model < modulation < engines < core < gui).
add_test(NAME layers.includes COMMAND bash "${CMAKE_SOURCE_DIR}/tools/check-layers.sh")
set_tests_properties(layers.includes PROPERTIES LABELS unit)

# The demo's "Init" preset: the default state written as a preset file named after itself.
add_test(NAME zvhost.save_preset COMMAND bash -c
  "d=$(mktemp -d) && trap 'rm -rf \"$d\"' EXIT && \"$1\" save-preset \"$2\" \"$d/Init.zvkld3fr\" && grep -q '<ZVKALDO3FREE pluginVersion=\"1.02\" pname=\"Init\">' \"$d/Init.zvkld3fr\" && \"$1\" save-preset \"$2\" \"$d/Init.zvkld3fr\" | grep -q 'kept the existing'"
  _ "$<TARGET_FILE:zvhost>" "${ZV_VST3_BUNDLE}")
set_tests_properties(zvhost.save_preset PROPERTIES LABELS host)
