# Kavelin.exe's resources: the pictures, drawn at build time by
# pictures/draw_pictures.sh (ImageMagick), and the application manifest.
set(kavelin_pictures_dir ${CMAKE_CURRENT_BINARY_DIR}/pictures)
set(kavelin_pictures)
foreach(name shield tray_on tray_off tray_blink start stop info_allow info_block)
  list(APPEND kavelin_pictures ${kavelin_pictures_dir}/${name}.ico)
endforeach()
add_custom_command(OUTPUT ${kavelin_pictures}
                   COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/pictures/draw_pictures.sh ${kavelin_pictures_dir}
                   DEPENDS ${CMAKE_CURRENT_LIST_DIR}/pictures/draw_pictures.sh
                   COMMENT "Drawing Kavelin's pictures")
add_custom_target(kavelin_pictures DEPENDS ${kavelin_pictures})
add_dependencies(Kavelin kavelin_pictures)
set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/kavelin.rc PROPERTIES
  OBJECT_DEPENDS "${kavelin_pictures};${CMAKE_CURRENT_LIST_DIR}/kavelin.manifest;${CMAKE_CURRENT_LIST_DIR}/../../common/version.h;${CMAKE_CURRENT_LIST_DIR}/../../ui/picture_ids.h")
target_include_directories(Kavelin PRIVATE ${kavelin_pictures_dir} ${CMAKE_CURRENT_LIST_DIR})
# The event log's message table: windmc (mingw-w64's binutils) turns
# kavelin_events.mc into a resource script and its two languages' tables,
# included at the end of kavelin.rc.
string(REPLACE "windres" "windmc" kavelin_windmc "${CMAKE_RC_COMPILER}")
set(kavelin_events_dir ${CMAKE_CURRENT_BINARY_DIR}/events)
set(kavelin_events ${kavelin_events_dir}/kavelin_events.rc ${kavelin_events_dir}/MSG00409.bin
                   ${kavelin_events_dir}/MSG00804.bin)
add_custom_command(OUTPUT ${kavelin_events}
                   COMMAND ${CMAKE_COMMAND} -E make_directory ${kavelin_events_dir}
                   COMMAND ${kavelin_windmc} -C 65001 -U -r ${kavelin_events_dir} -h ${kavelin_events_dir}
                           ${CMAKE_CURRENT_LIST_DIR}/kavelin_events.mc
                   DEPENDS ${CMAKE_CURRENT_LIST_DIR}/kavelin_events.mc
                   COMMENT "Compiling the event log's messages")
add_custom_target(kavelin_event_messages DEPENDS ${kavelin_events})
add_dependencies(Kavelin kavelin_event_messages)
set_property(SOURCE ${CMAKE_CURRENT_LIST_DIR}/kavelin.rc APPEND PROPERTY OBJECT_DEPENDS "${kavelin_events}")
target_include_directories(Kavelin PRIVATE ${kavelin_events_dir})
