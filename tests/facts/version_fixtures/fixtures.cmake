# Small Windows programs carrying version resources, for the version string
# tests. Built with the cross tools on every flavour, so the host's PE reader
# and the Windows version API read the very same files.
find_program(KAVELIN_I686_GCC i686-w64-mingw32-gcc REQUIRED)
find_program(KAVELIN_I686_WINDRES i686-w64-mingw32-windres REQUIRED)
find_program(KAVELIN_X86_64_GCC x86_64-w64-mingw32-gcc REQUIRED)
find_program(KAVELIN_X86_64_WINDRES x86_64-w64-mingw32-windres REQUIRED)

set(fixture_source ${CMAKE_CURRENT_SOURCE_DIR}/version_fixtures)
set(fixture_out ${CMAKE_CURRENT_BINARY_DIR}/version_fixtures)
file(MAKE_DIRECTORY ${fixture_out})

# kavelin_version_fixture(NAME RC_NAME-or-empty i686|x86_64)
function(kavelin_version_fixture name rc arch)
  if(arch STREQUAL "x86_64")
    set(gcc ${KAVELIN_X86_64_GCC})
    set(windres ${KAVELIN_X86_64_WINDRES})
    set(entry start)
  else()
    set(gcc ${KAVELIN_I686_GCC})
    set(windres ${KAVELIN_I686_WINDRES})
    set(entry _start)  # i686 symbols carry a leading underscore
  endif()
  set(exe ${fixture_out}/${name}.exe)
  set(commands)
  set(inputs ${fixture_source}/stub.c)
  set(depends ${fixture_source}/stub.c)
  if(rc)
    set(res ${fixture_out}/${name}.res)
    list(APPEND commands COMMAND ${windres} ${fixture_source}/${rc} -O coff -o ${res})
    list(APPEND inputs ${res})
    list(APPEND depends ${fixture_source}/${rc})
  endif()
  add_custom_command(OUTPUT ${exe}
                     ${commands}
                     COMMAND ${gcc} -nostdlib -Wl,-e,${entry} -s -o ${exe} ${inputs}
                     DEPENDS ${depends}
                     VERBATIM)
  set_property(GLOBAL APPEND PROPERTY KAVELIN_VERSION_FIXTURE_FILES ${exe})
endfunction()

kavelin_version_fixture(chinese_080404b0 chinese_080404b0.rc i686)
kavelin_version_fixture(western_040904e4 western_040904e4.rc i686)
kavelin_version_fixture(neutral_04090000 neutral_04090000.rc i686)
kavelin_version_fixture(utf8_0409fde9 utf8_0409fde9.rc x86_64)  # a PE32+ image
kavelin_version_fixture(second_translation_only second_translation_only.rc i686)
kavelin_version_fixture(long_values long_values.rc i686)
kavelin_version_fixture(no_version "" i686)

get_property(fixture_files GLOBAL PROPERTY KAVELIN_VERSION_FIXTURE_FILES)
add_custom_target(kavelin_version_fixtures DEPENDS ${fixture_files})
add_dependencies(kavelin_facts_tests kavelin_version_fixtures)
target_compile_definitions(kavelin_facts_tests PRIVATE KAVELIN_VERSION_FIXTURES="${fixture_out}")
