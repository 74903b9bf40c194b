# The signed programs of the signature tests, made on the build host beside
# the test executable whenever the program they sign or the script changes.
# The keys live only while the script runs: nothing private is kept or
# committed.
find_program(KAVELIN_OPENSSL openssl REQUIRED)
find_program(KAVELIN_OSSLSIGNCODE osslsigncode REQUIRED)

add_executable(kavelin_signature_subject ${CMAKE_CURRENT_LIST_DIR}/signature_subject.c)

set(signing_script ${CMAKE_CURRENT_LIST_DIR}/make_signed_programs.sh)
set(signed_programs)
foreach(name signed altered unsigned untrusted expired renamed garbled big-signed big-unsigned)
  list(APPEND signed_programs ${CMAKE_CURRENT_BINARY_DIR}/${name}.exe)
endforeach()
add_custom_command(OUTPUT ${signed_programs} ${CMAKE_CURRENT_BINARY_DIR}/test-root.cer
                          ${CMAKE_CURRENT_BINARY_DIR}/signer-key.txt
                   COMMAND ${signing_script} ${KAVELIN_OPENSSL} ${KAVELIN_OSSLSIGNCODE}
                           $<TARGET_FILE:kavelin_signature_subject> ${CMAKE_CURRENT_BINARY_DIR}
                   DEPENDS kavelin_signature_subject ${signing_script}
                   COMMENT "Signing the programs of the signature tests"
                   VERBATIM)
add_custom_target(kavelin_signed_programs DEPENDS ${signed_programs})
add_dependencies(kavelin_platform_tests kavelin_signed_programs)
