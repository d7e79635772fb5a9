# Compiler cache and sanitizer configurations.

find_program(CCACHE_PROGRAM ccache)
if(CCACHE_PROGRAM AND NOT ZV_NO_CCACHE)
  # juce_core expands __DATE__/__TIME__: without this sloppiness ccache never hits.
  set(CMAKE_C_COMPILER_LAUNCHER ${CMAKE_COMMAND} -E env CCACHE_SLOPPINESS=time_macros ${CCACHE_PROGRAM})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${CMAKE_COMMAND} -E env CCACHE_SLOPPINESS=time_macros ${CCACHE_PROGRAM})
endif()

set(ZV_SANITIZER "" CACHE STRING "Sanitizer configuration: empty, address (with undefined) or thread")
if(ZV_SANITIZER STREQUAL "address")
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
elseif(ZV_SANITIZER STREQUAL "thread")
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
elseif(NOT ZV_SANITIZER STREQUAL "")
  message(FATAL_ERROR "ZV_SANITIZER must be empty, address or thread")
endif()
