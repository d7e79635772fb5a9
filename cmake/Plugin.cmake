# The plug-in: one shared-code static library (JUCE modules + all of our code),
# wrapped as VST3 and VST2. Tests, benchmark and tools link the same library.

juce_set_vst2_sdk_path("${CMAKE_SOURCE_DIR}/platform/vst2")

juce_add_plugin(ZvKaldo3
  PRODUCT_NAME "ZV-KALDO3 free"
  COMPANY_NAME "ZV-Plugins"
  COMPANY_WEBSITE ""
  VERSION 1.0.2
  PLUGIN_MANUFACTURER_CODE ZVzv
  PLUGIN_CODE Zv57
  FORMATS VST3 VST
  IS_SYNTH FALSE
  NEEDS_MIDI_INPUT TRUE
  NEEDS_MIDI_OUTPUT FALSE
  IS_MIDI_EFFECT FALSE
  EDITOR_WANTS_KEYBOARD_FOCUS TRUE
  VST3_CATEGORIES Fx
  VST2_CATEGORY kPlugCategEffect
  COPY_PLUGIN_AFTER_BUILD FALSE)

file(GLOB_RECURSE ZV_SOURCES CONFIGURE_DEPENDS
  "${CMAKE_SOURCE_DIR}/dsp/*.cpp"
  "${CMAKE_SOURCE_DIR}/model/*.cpp"
  "${CMAKE_SOURCE_DIR}/modulation/*.cpp"
  "${CMAKE_SOURCE_DIR}/engines/*.cpp"
  "${CMAKE_SOURCE_DIR}/core/*.cpp"
  "${CMAKE_SOURCE_DIR}/gui/*.cpp")
target_sources(ZvKaldo3 PRIVATE ${ZV_SOURCES})
# Value texts are compared digit for digit: no contraction into fused multiply-adds.
set_source_files_properties("${CMAKE_SOURCE_DIR}/gui/frame/FxTextRules.cpp" PROPERTIES COMPILE_OPTIONS "-ffp-contract=off;-fno-fast-math")

target_include_directories(ZvKaldo3 PUBLIC "${CMAKE_SOURCE_DIR}")

target_link_libraries(ZvKaldo3
  PRIVATE
    juce::juce_audio_processors
    juce::juce_dsp
    zv_fonts
  PUBLIC
    zv_juce_options
    juce::pkgconfig_JUCE_IMG_LINUX_DEPS)

# The plug-in binaries are loaded by hosts that know nothing of our symbols.
set_target_properties(ZvKaldo3 PROPERTIES CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)

set(ZV_VST3_BUNDLE "${CMAKE_BINARY_DIR}/ZvKaldo3_artefacts/$<CONFIG>/VST3/ZV-KALDO3 free.vst3")

# What a test, benchmark or tool needs to compile against the shared-code library:
# its include paths and the module-wide definitions its JUCE was built with.
add_library(zv_plugin_lib INTERFACE)
target_link_libraries(zv_plugin_lib INTERFACE ZvKaldo3)
target_include_directories(zv_plugin_lib INTERFACE $<TARGET_PROPERTY:ZvKaldo3,INCLUDE_DIRECTORIES>)
zv_juce_consumer_definitions(zv_plugin_lib)
set_target_properties(ZvKaldo3_VST PROPERTIES PREFIX "")

# The wrappers carry fixes to JUCE itself (cmake/PatchedJuce.cmake).
zv_use_patched_juce(ZvKaldo3 VST3 VST)
