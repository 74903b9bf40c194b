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
