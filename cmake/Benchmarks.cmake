# Benchmark: renders through the processor in-process and prints the real-time factor.
add_executable(zv_bench tools/bench/main.cpp)
target_link_libraries(zv_bench PRIVATE zv_plugin_lib)
