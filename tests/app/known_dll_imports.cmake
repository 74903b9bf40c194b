# The DLLs Kavelin.exe has the loader resolve before any of its code runs
# must all be ones the loader never looks for beside the program: the
# system's known DLLs (those of Windows 7, the oldest Windows it runs on,
# which later Windows keep), ntdll and kernel32, and comctl32, which the
# manifest takes from the side-by-side store. Every other DLL is loaded on
# first use, from the system folder.
#   cmake -DOBJDUMP=<objdump> -DEXE=<Kavelin.exe> -P known_dll_imports.cmake
cmake_minimum_required(VERSION 3.20)
set(known
    advapi32 comdlg32 gdi32 imagehlp imm32 kernel32 msvcrt normaliz ntdll ole32 oleaut32 psapi rpcrt4 sechost
    setupapi shell32 shlwapi user32 ws2_32
    comctl32)
execute_process(COMMAND ${OBJDUMP} -p ${EXE} OUTPUT_VARIABLE dump RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${OBJDUMP} could not read ${EXE}")
endif()
string(REGEX MATCHALL "DLL Name: [^\n]+" names "${dump}")
if(NOT names)
  message(FATAL_ERROR "${EXE}: no import table found")
endif()
set(foreign)
foreach(entry ${names})
  string(REGEX REPLACE "^DLL Name: (.+)\\.[Dd][Ll][Ll]$" "\\1" name "${entry}")
  string(TOLOWER "${name}" name)
  if(NOT name IN_LIST known)
    list(APPEND foreign ${name})
  endif()
endforeach()
if(foreign)
  message(FATAL_ERROR "${EXE} imports DLLs the loader would look for beside it: ${foreign}")
endif()
list(LENGTH names count)
message(STATUS "${EXE}: ${count} imported DLLs, all known to the system")
