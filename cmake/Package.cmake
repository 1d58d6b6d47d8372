# Install rules of the programs and their data, and the Debian package made from them with
# CPack's DEB generator ("tools/desklab.sh package" runs it in the build folder).
# Installing (and so packaging) needs only the installed targets, not the tests: the package
# command builds those targets itself.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)
install(TARGETS desklab desklab-cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES
  ${DESKLAB_DATA_DIR}/DESKLAB.pre
  ${DESKLAB_DATA_DIR}/desklab.hlp
  ${DESKLAB_DATA_DIR}/listdklb.lst
  DESTINATION ${DESKLAB_INSTALL_DATA_SUBDIR}
  PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME desklab)
set(CPACK_PACKAGE_VENDOR DESKLAB)
set(CPACK_PACKAGE_CONTACT ${DESKLAB_MAINTAINER})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
  "evaluación de puestos con pantallas de visualización")
# The first line of the package's description is the summary above; this is the rest.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
  "DESKLAB comprueba los puestos de trabajo con pantallas de visualización
frente al cuestionario de 81 preguntas del Real Decreto 488/1997. Guarda
las evaluaciones en archivos de respuestas protegidos con contraseña y
obtiene informes por puesto y colectivos, gráficos, listados, exportaciones
e importaciones.

Incluye el programa de escritorio desklab y la orden desklab-cli.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${DESKLAB_MAINTAINER})
# The dependencies are read from the shared libraries the programs are linked with.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS OFF)
# Folders are owned by root and readable by all, as Debian's own packages have them.
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
include(CPack)
