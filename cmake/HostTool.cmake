# zvhost: the project's console plug-in host (VST3 through JUCE's hosting, VST2 raw).
# Its JUCE (hosting switched on) is compiled once, into zvhost_core, which the
# command-line tool and the host tests link.
add_library(zvhost_core STATIC
  tools/zvhost/Vst3Host.cpp
  tools/zvhost/Vst2Host.cpp
  tools/zvhost/HostState.cpp
  # Files users hand over are read as the plug-in reads them: scanned before parsing.
  model/SafeXml.cpp)
target_include_directories(zvhost_core PUBLIC
  "${CMAKE_SOURCE_DIR}/tools/zvhost"
  "${CMAKE_SOURCE_DIR}/platform/vst2")
target_include_directories(zvhost_core PRIVATE "${CMAKE_SOURCE_DIR}")
target_compile_definitions(zvhost_core
  PUBLIC
    JUCE_PLUGINHOST_VST3=1
    JUCE_PLUGINHOST_VST=0
    JUCE_PLUGINHOST_LADSPA=0
    JUCE_PLUGINHOST_LV2=0
    JUCE_STANDALONE_APPLICATION=0)
target_link_libraries(zvhost_core
  PRIVATE
    juce::juce_audio_processors
    juce::juce_audio_formats
  PUBLIC
    zv_juce_options
    juce::pkgconfig_JUCE_IMG_LINUX_DEPS
    X11
    ${CMAKE_DL_LIBS})
target_include_directories(zvhost_core INTERFACE $<TARGET_PROPERTY:zvhost_core,INCLUDE_DIRECTORIES>)
zv_juce_consumer_definitions(zvhost_core)

add_executable(zvhost tools/zvhost/main.cpp)
target_link_libraries(zvhost PRIVATE zvhost_core)
