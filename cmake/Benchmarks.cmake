# Benchmark: renders through the processor in-process and prints the real-time factor.
# The per-type mode prints each reference registered under tools/bench/refs/.
file(GLOB ZV_BENCH_SOURCES CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/tools/bench/*.cpp" "${CMAKE_SOURCE_DIR}/tools/bench/refs/*.cpp")
add_executable(zv_bench ${ZV_BENCH_SOURCES})
target_include_directories(zv_bench PRIVATE "${CMAKE_SOURCE_DIR}")
target_link_libraries(zv_bench PRIVATE zv_plugin_lib)
# --plugins measures the built VST3 and VST2 through the host tool (and a peer plug-in
# when one is installed).
add_dependencies(zv_bench ZvKaldo3_VST3 ZvKaldo3_VST zvhost)
target_compile_definitions(zv_bench PRIVATE
  ZV_VST3_PATH="${ZV_VST3_BUNDLE}"
  ZV_VST2_PATH="$<TARGET_FILE:ZvKaldo3_VST>"
  ZV_HOST_TOOL="$<TARGET_FILE:zvhost>")
