# prisk_prelink(TARGET OUTPUT <obj> KEEP <names file> OBJECTS <object target>...
#               [EXTERN_PREFIX <prefix>...] [CORE <.def file>...])
#   A custom target TARGET that pre-links the objects of the object libraries, with the MinGW
#   C++ runtime, libgcc, winpthreads, libmingwex, zlib and libdeflate, into one self-contained COFF object
#   OUTPUT (cmake/static_lib/prelink.py says what it holds) and its debug information
#   OUTPUT.debug. Only the symbols named in KEEP stay global definitions; undefined names are
#   the kernel32 imports of the core (cmake/static_lib/kernel32_core.def and the CORE files)
#   and names that begin with an EXTERN_PREFIX; every other system function is bound by the
#   object's own set-up.
find_package(Python3 REQUIRED COMPONENTS Interpreter)

function(prisk_mingw_file out name)
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${name}
                  OUTPUT_VARIABLE path OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT IS_ABSOLUTE "${path}" OR NOT EXISTS "${path}")
    message(FATAL_ERROR "the MinGW compiler does not find ${name}")
  endif()
  set(${out} ${path} PARENT_SCOPE)
endfunction()

function(prisk_prelink target)
  cmake_parse_arguments(P "" "OUTPUT;KEEP" "OBJECTS;EXTERN_PREFIX;CORE" ${ARGN})
  set(archives)
  foreach(lib libstdc++.a libgcc.a libgcc_eh.a libpthread.a libmingwex.a libz.a)
    prisk_mingw_file(path ${lib})
    list(APPEND archives --archive ${path})
  endforeach()
  list(APPEND archives --archive $<TARGET_FILE:prisk_libdeflate>)
  prisk_mingw_file(crt libmsvcrt.a)
  set(system_libs)
  foreach(lib kernel32 user32 gdi32 wininet shlwapi oleaut32 ole32 shell32 advapi32)
    prisk_mingw_file(path lib${lib}.a)
    list(APPEND system_libs --system-lib ${path})
  endforeach()
  set(objects)
  foreach(t ${P_OBJECTS})
    list(APPEND objects $<TARGET_OBJECTS:${t}>)
  endforeach()
  set(prefixes)
  foreach(p ${P_EXTERN_PREFIX})
    list(APPEND prefixes --extern-prefix ${p})
  endforeach()
  get_filename_component(tools_prefix ${CMAKE_CXX_COMPILER} NAME)
  string(REGEX REPLACE "g\\+\\+.*$" "" tools_prefix ${tools_prefix})
  set(script_dir ${PROJECT_SOURCE_DIR}/cmake/static_lib)
  set(core_files ${script_dir}/kernel32_core.def ${P_CORE})
  set(cores)
  foreach(f ${core_files})
    list(APPEND cores --core ${f})
  endforeach()
  add_custom_command(OUTPUT ${P_OUTPUT} ${P_OUTPUT}.debug
    COMMAND ${Python3_EXECUTABLE} ${script_dir}/prelink.py --tools ${tools_prefix}
            --output ${P_OUTPUT} --debug-output ${P_OUTPUT}.debug --keep ${P_KEEP}
            --crt ${crt} ${system_libs} ${archives} ${prefixes} ${cores} ${objects}
    DEPENDS ${objects} ${P_KEEP} ${script_dir}/prelink.py ${script_dir}/prelink.ld ${core_files}
    COMMAND_EXPAND_LISTS VERBATIM
    COMMENT "Pre-linking ${P_OUTPUT}")
  add_custom_target(${target} ALL DEPENDS ${P_OUTPUT})
  add_dependencies(${target} ${P_OBJECTS})
endfunction()
