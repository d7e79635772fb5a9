# Definitions every JUCE-using target of the project shares (Debian's JUCE 7 build).
add_library(zv_juce_options INTERFACE)
target_compile_definitions(zv_juce_options INTERFACE
  JUCE_WEB_BROWSER=0
  JUCE_USE_CURL=0
  JUCE_VST3_CAN_REPLACE_VST2=0
  JUCE_DISPLAY_SPLASH_SCREEN=0
  JUCE_USE_FLAC=0
  JUCE_USE_OGGVORBIS=0
  JUCE_USE_MP3AUDIOFORMAT=0
  JUCE_USE_LAME_AUDIO_FORMAT=0
  JUCE_USE_WINDOWS_MEDIA_FORMAT=0
  JUCE_MODAL_LOOPS_PERMITTED=1
  JUCE_STRICT_REFCOUNTEDPOINTER=1
  JUCE_SILENCE_XCODE_15_LINKER_WARNING=1)
target_link_libraries(zv_juce_options INTERFACE
  juce::juce_recommended_config_flags)

# A library that compiles JUCE's modules privately must hand its consumers the
# module-wide definitions those modules were compiled with, or class layouts differ.
function(zv_juce_consumer_definitions target)
  get_target_property(kind ${target} TYPE)
  if(kind STREQUAL "INTERFACE_LIBRARY")
    set(scope INTERFACE)
  else()
    set(scope PUBLIC)
  endif()
  set(modules juce_core juce_events juce_data_structures juce_graphics juce_gui_basics juce_gui_extra
              juce_audio_basics juce_audio_formats juce_audio_processors juce_dsp)
  set(defs JUCE_GLOBAL_MODULE_SETTINGS_INCLUDED=1)
  foreach(m IN LISTS modules)
    list(APPEND defs JUCE_MODULE_AVAILABLE_${m}=1)
  endforeach()
  target_compile_definitions(${target} ${scope} ${defs}
    $<IF:$<CONFIG:Debug>,DEBUG=1;_DEBUG=1,NDEBUG=1;_NDEBUG=1>)
endfunction()
