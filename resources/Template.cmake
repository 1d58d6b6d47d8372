# The report template beside the program, built from its schema.
add_custom_command(
  OUTPUT ${DESKLAB_DATA_DIR}/listdklb.lst
  COMMAND desklab-builddata schema ${DESKLAB_DATA_DIR}/listdklb.lst
          ${CMAKE_CURRENT_SOURCE_DIR}/listdklb.sql
  DEPENDS desklab-builddata ${CMAKE_CURRENT_SOURCE_DIR}/listdklb.sql
  COMMENT "Building the report template listdklb.lst")
add_custom_target(desklab_template ALL DEPENDS ${DESKLAB_DATA_DIR}/listdklb.lst)
add_subdirectory(help)
