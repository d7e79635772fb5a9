# Benchmark: renders through the processor in-process and prints the real-time factor.
# The per-type mode prints each reference registered under tools/bench/refs/.
file(GLOB ZV_BENCH_SOURCES CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/tools/bench/*.cpp" "${CMAKE_SOURCE_DIR}/tools/bench/refs/*.cpp")
add_executable(zv_bench ${ZV_BENCH_SOURCES})
target_include_directories(zv_bench PRIVATE "${CMAKE_SOURCE_DIR}")
target_link_libraries(zv_bench PRIVATE zv_plugin_lib)
