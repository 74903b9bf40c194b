# Import libraries that load their DLL on first use instead of at start-up.
# The loader resolves a program's ordinary imports before any of its code
# runs, looking beside the program first for every DLL that is not one of the
# system's known DLLs; linked this way, such a DLL is loaded later by
# Kavelin's own hook (platform/win32/system_dll_loading.cpp), by its full path
# in the system folder.
#
# kavelin_delay_import_library(<variable> <dll>): builds lib<dll>_delay.a from
# the toolchain's import library lib<dll>.a (its exports, listed by nm, as a
# module definition for dlltool) and sets <variable> to its path.
function(kavelin_delay_import_library variable dll)
  if(NOT CMAKE_DLLTOOL OR NOT CMAKE_NM)
    message(FATAL_ERROR "the toolchain's dlltool and nm are needed for the delay-loaded imports")
  endif()
  find_library(import_library_${dll} NAMES lib${dll}.a REQUIRED)
  set(import_library ${import_library_${dll}})
  set(folder ${CMAKE_BINARY_DIR}/delay-imports)
  set(def ${folder}/${dll}.def)
  set(output ${folder}/lib${dll}_delay.a)
  file(MAKE_DIRECTORY ${folder})
  execute_process(COMMAND ${CMAKE_NM} -g ${import_library} OUTPUT_VARIABLE symbols COMMAND_ERROR_IS_FATAL ANY)
  # i686 names carry the C prefix "_" after "__imp_", x86_64 names do not.
  if(CMAKE_SIZEOF_VOID_P EQUAL 4)
    set(pattern "__imp__([A-Za-z0-9_@?]+)")
  else()
    set(pattern "__imp_([A-Za-z0-9_@?]+)")
  endif()
  string(REGEX MATCHALL " I ${pattern}" entries "${symbols}")
  list(REMOVE_DUPLICATES entries)
  set(text "LIBRARY ${dll}.dll\nEXPORTS\n")
  foreach(entry ${entries})
    string(REGEX REPLACE "^ I ${pattern}$" "\\1" name "${entry}")
    string(APPEND text "  ${name}\n")
  endforeach()
  file(WRITE ${def} "${text}")
  # --kill-at: the DLL exports the stdcall names without their "@n".
  execute_process(COMMAND ${CMAKE_DLLTOOL} --kill-at --input-def ${def} --dllname ${dll}.dll
                          --output-delaylib ${output} COMMAND_ERROR_IS_FATAL ANY)
  set(${variable} ${output} PARENT_SCOPE)
endfunction()
