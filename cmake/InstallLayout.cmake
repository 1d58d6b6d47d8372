# Where an installed DESKLAB lies: the programs in bin/, their data (catalogue, help file,
# report template) in share/desklab/. The programs look their data up relative to their own
# folder, so that the package can be installed under any prefix.
include(GNUInstallDirs)
set(DESKLAB_INSTALL_DATA_SUBDIR ${CMAKE_INSTALL_DATADIR}/desklab)
file(RELATIVE_PATH DESKLAB_INSTALLED_DATA_DIR
  /prefix/${CMAKE_INSTALL_BINDIR} /prefix/${DESKLAB_INSTALL_DATA_SUBDIR})

# The maintainer the Debian package and its change log name.
set(DESKLAB_MAINTAINER "DESKLAB <maintainers@users.noreply.c-seed-d292aa04.example>"
  CACHE STRING "Maintainer named in the Debian package")
