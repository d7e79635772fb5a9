# The plug-in's format wrappers and JUCE's graphics module are compiled from a copy of the
# installed JUCE modules with the changes in cmake/patches applied (fixes a newer JUCE
# already has, the GIF decoder's read before its buffer, the MIDI controller parameters of
# the VST3 wrapper cut to one set for all channels, its notices from inside the host's state
# calls posted rather than sent from the call, with the load reported as synced, and the
# processor's own value notice passed to the host in place of an edit per parameter).
# The patches apply in the order listed; a later one may build on an earlier one's lines.
# The copy is made at configure time and redone whenever JUCE or a patch changes; a patch
# that no longer applies stops the configuration, since the fix must then be looked at
# again for that JUCE.

set(ZV_JUCE_PATCHES
  "${CMAKE_SOURCE_DIR}/cmake/patches/juce-vst3-input-mapping.patch"
  "${CMAKE_SOURCE_DIR}/cmake/patches/juce-vst3-midi-cc-parameters.patch"
  "${CMAKE_SOURCE_DIR}/cmake/patches/juce-vst3-async-param-restart.patch"
  "${CMAKE_SOURCE_DIR}/cmake/patches/juce-vst3-restore-value-notice.patch"
  "${CMAKE_SOURCE_DIR}/cmake/patches/juce-gif-loader-carry-over.patch")
set(ZV_PATCHED_JUCE_DIR "${CMAKE_BINARY_DIR}/juce-patched")
set(ZV_PATCHED_JUCE_MODULES "${ZV_PATCHED_JUCE_DIR}/modules")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${ZV_JUCE_PATCHES})

find_program(ZV_PATCH_PROGRAM patch)
if(NOT ZV_PATCH_PROGRAM)
  message(FATAL_ERROR "The 'patch' program is needed to patch JUCE's modules: install it "
                      "(scripts/install-deps.sh does).")
endif()

set(zv_stamp_text "JUCE ${JUCE_VERSION} from ${JUCE_MODULES_DIR}\n")
foreach(p IN LISTS ZV_JUCE_PATCHES)
  file(SHA256 "${p}" zv_hash)
  string(APPEND zv_stamp_text "${p} ${zv_hash}\n")
endforeach()
set(zv_stamp_file "${ZV_PATCHED_JUCE_DIR}/patched.stamp")
set(zv_old_stamp "")
if(EXISTS "${zv_stamp_file}")
  file(READ "${zv_stamp_file}" zv_old_stamp)
endif()

if(NOT zv_old_stamp STREQUAL zv_stamp_text)
  message(STATUS "Patching a copy of JUCE's modules in ${ZV_PATCHED_JUCE_MODULES}")
  file(REMOVE_RECURSE "${ZV_PATCHED_JUCE_DIR}")
  file(COPY "${JUCE_MODULES_DIR}/" DESTINATION "${ZV_PATCHED_JUCE_MODULES}")
  foreach(p IN LISTS ZV_JUCE_PATCHES)
    # No fuzz: a patch whose context moved is not trusted to land in the right place.
    foreach(pass IN ITEMS --dry-run "")
      execute_process(
        COMMAND "${ZV_PATCH_PROGRAM}" -p1 --forward --batch --fuzz=0 ${pass}
                -d "${ZV_PATCHED_JUCE_MODULES}" -i "${p}"
        RESULT_VARIABLE zv_result OUTPUT_VARIABLE zv_output ERROR_VARIABLE zv_output)
      if(NOT zv_result EQUAL 0)
        file(REMOVE_RECURSE "${ZV_PATCHED_JUCE_DIR}")
        message(FATAL_ERROR
          "The JUCE patch ${p} does not apply to the JUCE ${JUCE_VERSION} modules in ${JUCE_MODULES_DIR} "
          "(it was made for Debian's JUCE 7.0.5). Check whether this JUCE still needs the fix, then update "
          "or remove the patch.\npatch said:\n${zv_output}")
      endif()
    endforeach()
  endforeach()
  file(WRITE "${zv_stamp_file}" "${zv_stamp_text}")
endif()

# Compiles the given plug-in format (e.g. VST3) of a juce_add_plugin target from the
# patched copy: its wrapper sources come from the copy, and its JUCE includes find the
# copy first. The wrapper targets are the only users of these sources, so nothing else
# changes and nothing is compiled twice.
function(zv_use_patched_juce plugin_target)
  foreach(format IN LISTS ARGN)
    set(client juce_audio_plugin_client_${format})
    get_target_property(sources ${client} INTERFACE_SOURCES)
    string(REPLACE "${JUCE_MODULES_DIR}/" "${ZV_PATCHED_JUCE_MODULES}/" sources "${sources}")
    set_property(TARGET ${client} PROPERTY INTERFACE_SOURCES "${sources}")
    target_include_directories(${plugin_target}_${format} BEFORE PRIVATE "${ZV_PATCHED_JUCE_MODULES}")
  endforeach()
endfunction()

# Compiles the given JUCE modules (e.g. juce_graphics) from the patched copy for every target
# that uses them: each module's own sources come from the copy. A patch to such a module must
# leave the headers other targets include alone, or those targets would see two versions.
function(zv_compile_modules_from_patched_juce)
  foreach(module IN LISTS ARGN)
    get_target_property(sources ${module} INTERFACE_SOURCES)
    string(REPLACE "${JUCE_MODULES_DIR}/" "${ZV_PATCHED_JUCE_MODULES}/" sources "${sources}")
    set_property(TARGET ${module} PROPERTY INTERFACE_SOURCES "${sources}")
  endforeach()
endfunction()

# The GIF decoder is in juce_graphics; X11's dragging-hand cursor is a GIF it decodes.
zv_compile_modules_from_patched_juce(juce_graphics)
