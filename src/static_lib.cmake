# PriskHttp_static.lib: the library's objects, the static-link entry points and the first-call
# set-up, pre-linked with the MinGW runtime, zlib and libdeflate into one object whose only global
# definitions are the function-name table's names and the notify entry, in a COFF archive.
include(${PROJECT_SOURCE_DIR}/cmake/static_lib/prisk_prelink.cmake)

add_library(priskhttp_static_entries OBJECT
  ${CMAKE_CURRENT_SOURCE_DIR}/host/static/static_entries.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/platform/win32/static_link/static_setup_win32.cpp)
target_include_directories(priskhttp_static_entries PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
set_target_properties(priskhttp_static_entries PROPERTIES
  CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)

# The global names: "_" + each static-link name (__cdecl), the notify entry decorated and not.
file(READ ${CMAKE_CURRENT_SOURCE_DIR}/host/static/static_names.h names_header)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
  ${CMAKE_CURRENT_SOURCE_DIR}/host/static/static_names.h)
string(REGEX MATCHALL "X\\([A-Za-z0-9]+, (PriskHttp_[A-Za-z0-9_]+)\\)" entries "${names_header}")
set(keep "")
foreach(entry ${entries})
  string(REGEX REPLACE ".*, (PriskHttp_[A-Za-z0-9_]+)\\)" "_\\1" name "${entry}")
  string(APPEND keep "${name}\n")
endforeach()
string(APPEND keep "_PriskHttp_ProcessNotifyLib@12\n_PriskHttp_ProcessNotifyLib\n")
set(PRISK_STATIC_KEEP ${CMAKE_CURRENT_BINARY_DIR}/PriskHttp_static.globals)
file(GENERATE OUTPUT ${PRISK_STATIC_KEEP} CONTENT "${keep}")

set(prelinked ${CMAKE_CURRENT_BINARY_DIR}/priskhttp.obj)
prisk_prelink(priskhttp_prelinked OUTPUT ${prelinked} KEEP ${PRISK_STATIC_KEEP}
  OBJECTS priskhttp_objects priskhttp_static_entries)

# One member with a short name (no long-name table), the archive symbol index GNU ar writes.
set(PRISK_STATIC_LIB ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/PriskHttp_static.lib)
add_custom_command(OUTPUT ${PRISK_STATIC_LIB}
  COMMAND ${CMAKE_COMMAND} -E rm -f ${PRISK_STATIC_LIB}
  COMMAND ${CMAKE_AR} rcsD ${PRISK_STATIC_LIB} priskhttp.obj
  COMMAND ${CMAKE_COMMAND} -E copy ${prelinked}.debug
          ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/PriskHttp_static.lib.debug
  DEPENDS ${prelinked}
  WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR} VERBATIM)
add_custom_target(priskhttp_static_lib ALL DEPENDS ${PRISK_STATIC_LIB})
add_dependencies(priskhttp_static_lib priskhttp_prelinked)
set(PRISK_STATIC_LIB ${PRISK_STATIC_LIB} PARENT_SCOPE)
