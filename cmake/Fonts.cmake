# The GUI's typefaces, embedded in the plug-in: Arimo Regular and Bold from Debian's
# fonts-croscore, copied into the build tree at configure time.
set(ZV_FONT_DIR "/usr/share/fonts/truetype/croscore" CACHE PATH "Folder holding Arimo-Regular.ttf and Arimo-Bold.ttf")

set(ZV_FONT_FILES)
foreach(face Regular Bold)
  set(src "${ZV_FONT_DIR}/Arimo-${face}.ttf")
  if(NOT EXISTS "${src}")
    message(FATAL_ERROR "${src} is missing: install fonts-croscore (bash scripts/install-deps.sh)")
  endif()
  configure_file("${src}" "${CMAKE_BINARY_DIR}/fonts/Arimo-${face}.ttf" COPYONLY)
  list(APPEND ZV_FONT_FILES "${CMAKE_BINARY_DIR}/fonts/Arimo-${face}.ttf")
endforeach()

juce_add_binary_data(zv_fonts HEADER_NAME ZvFontData.h NAMESPACE ZvFontData SOURCES ${ZV_FONT_FILES})
set_target_properties(zv_fonts PROPERTIES POSITION_INDEPENDENT_CODE ON)
