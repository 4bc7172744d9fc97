# libdeflate, the library's whole-member inflate: the imported target prisk_libdeflate.
#   Linux: Debian's libdeflate-dev (header and shared library of the system).
#   Windows (MinGW i686): the static archive scripts/libdeflate-mingw builds once per version
#   from Debian's source package of the installed libdeflate-dev, under build/libdeflate-mingw/
#   of the source tree, which the static library's pre-link takes in too.
if(TARGET prisk_libdeflate)
  return()
endif()
get_filename_component(prisk_source_root ${CMAKE_CURRENT_LIST_DIR}/.. ABSOLUTE)
if(WIN32)
  execute_process(
    COMMAND ${prisk_source_root}/scripts/libdeflate-mingw ${prisk_source_root}/build/libdeflate-mingw
    OUTPUT_VARIABLE prisk_libdeflate_dir OUTPUT_STRIP_TRAILING_WHITESPACE
    RESULT_VARIABLE prisk_libdeflate_result)
  if(NOT prisk_libdeflate_result EQUAL 0 OR NOT EXISTS ${prisk_libdeflate_dir}/lib/libdeflate.a)
    message(FATAL_ERROR "scripts/libdeflate-mingw did not build libdeflate for MinGW")
  endif()
  set(PRISK_LIBDEFLATE_ARCHIVE ${prisk_libdeflate_dir}/lib/libdeflate.a)
  set(PRISK_LIBDEFLATE_INCLUDE ${prisk_libdeflate_dir}/include)
  add_library(prisk_libdeflate STATIC IMPORTED GLOBAL)
  set_target_properties(prisk_libdeflate PROPERTIES IMPORTED_LOCATION ${PRISK_LIBDEFLATE_ARCHIVE})
else()
  find_path(PRISK_LIBDEFLATE_INCLUDE libdeflate.h REQUIRED)
  find_library(PRISK_LIBDEFLATE_LIBRARY NAMES deflate REQUIRED)
  add_library(prisk_libdeflate UNKNOWN IMPORTED GLOBAL)
  set_target_properties(prisk_libdeflate PROPERTIES IMPORTED_LOCATION ${PRISK_LIBDEFLATE_LIBRARY})
endif()
set_target_properties(prisk_libdeflate PROPERTIES
  INTERFACE_INCLUDE_DIRECTORIES ${PRISK_LIBDEFLATE_INCLUDE})
