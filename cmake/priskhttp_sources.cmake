# The library's sources and system libraries, shared by the product build (src/CMakeLists.txt)
# and the fuzz build (fuzz/CMakeLists.txt), so that both compile the same files.
#
#   priskhttp_sources(OUT SRC_ROOT PLATFORM)
#     Every .cpp of a subsystem folder and of its part folders (SRC_ROOT/<folder>/*.cpp and
#     SRC_ROOT/<folder>/<part>/*.cpp, src/platform/*.cpp included) and every .cpp under
#     SRC_ROOT/platform/PLATFORM/, subfolders included. The globs carry
#     CONFIGURE_DEPENDS: a new source file is picked up by the next build without an edit here.
#     The other platform's folder is never part of the list, nor the GTK viewer module
#     (SRC_ROOT/platform/posix/viewer_gtk/), which src/CMakeLists.txt builds on its own, nor
#     the static library's set-up (SRC_ROOT/platform/win32/static_link/, src/static_lib.cmake).
#
#   priskhttp_platform_libraries(OUT PLATFORM)
#     The libraries a build for PLATFORM (win32 or posix) links the sources with (libdeflate
#     from cmake/libdeflate.cmake).
function(priskhttp_sources out root platform)
  file(GLOB subsystem_sources CONFIGURE_DEPENDS ${root}/*/*.cpp ${root}/*/*/*.cpp)
  # A platform's own folders come from the platform glob below; the static library's entry
  # points (SRC_ROOT/host/static/) are built into that library alone (src/static_lib.cmake).
  set(kept)
  foreach(source ${subsystem_sources})
    file(RELATIVE_PATH relative ${root} ${source})
    if(NOT relative MATCHES "^(platform/[^/]+|host/static)/")
      list(APPEND kept ${source})
    endif()
  endforeach()
  set(subsystem_sources ${kept})
  file(GLOB_RECURSE platform_sources CONFIGURE_DEPENDS ${root}/platform/${platform}/*.cpp)
  list(FILTER platform_sources EXCLUDE REGEX "/platform/posix/viewer_gtk/")
  # The first-call set-up of the static library is built into that library alone.
  list(FILTER platform_sources EXCLUDE REGEX "/platform/win32/static_link/")
  set(sources ${subsystem_sources} ${platform_sources})
  list(SORT sources)
  set(${out} ${sources} PARENT_SCOPE)
endfunction()

include(${CMAKE_CURRENT_LIST_DIR}/libdeflate.cmake)

function(priskhttp_platform_libraries out platform)
  if(platform STREQUAL "win32")
    find_library(PRISK_ZLIB NAMES libz.a z REQUIRED)
    set(libraries prisk_libdeflate ${PRISK_ZLIB} wininet shlwapi oleaut32 user32 gdi32 shell32 kernel32)
  else()
    find_package(ZLIB REQUIRED)
    find_package(CURL REQUIRED)
    find_package(Threads REQUIRED)
    set(libraries prisk_libdeflate ZLIB::ZLIB CURL::libcurl Threads::Threads ${CMAKE_DL_LIBS})
  endif()
  set(${out} ${libraries} PARENT_SCOPE)
endfunction()
