# Review tools: the contact sheet of the editor's looks, drawn offscreen into a PNG.
add_executable(zv_looksheet tools/looksheet/main.cpp)
target_link_libraries(zv_looksheet PRIVATE zv_plugin_lib)
