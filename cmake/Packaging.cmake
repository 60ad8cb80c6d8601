# Debian packages of the installed tree: scripts/package.sh. blockdock holds the programs and the
# host library; blockdock-librecad the LibreCAD plugin, in the folder Debian's LibreCAD loads
# plugins from, and its reading probe. Their dependencies are what the programs load at run
# time, found by dpkg-shlibdeps from the binaries, plus what they use without linking it: Qt's
# platform plugins, the Chinese UI face and Qt's Chinese translations, and for the plugin LibreCAD of the version it was
# built against. The host library's header and pkg-config file are for cmake --install only.
# `ninja blockdock_programs` builds what is installed: what ./run.sh runs and the package holds.
add_custom_target(blockdock_programs)
add_dependencies(blockdock_programs blockdock tinydraft-host blockdock-server)
# `ninja blockdock_packaged` builds what the packages hold.
add_custom_target(blockdock_packaged)
add_dependencies(blockdock_packaged blockdock_programs)
if(BLOCKDOCK_LIBRECAD)
  add_dependencies(blockdock_packaged blockdock_librecad_plugin)
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME blockdock)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Block-library panel for CAD users")
set(CPACK_PACKAGE_CONTACT "Blockdock developers <blockdock@localhost>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The host library is ours, in the blockdock package: no Debian package to depend on for it.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${PROJECT_BINARY_DIR}/hostlib)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL Unspecified)
set(CPACK_DEBIAN_UNSPECIFIED_PACKAGE_NAME blockdock)
set(CPACK_DEBIAN_UNSPECIFIED_PACKAGE_DEPENDS "qt6-qpa-plugins, fonts-wqy-microhei, qt6-translations-l10n")
if(BLOCKDOCK_LIBRECAD)
  list(APPEND CPACK_COMPONENTS_ALL librecad)
  string(REGEX MATCH "^[0-9]+\\.[0-9]+" _librecad_series "${BLOCKDOCK_LIBRECAD_VERSION}")
  set(CPACK_DEBIAN_LIBRECAD_PACKAGE_NAME blockdock-librecad)
  set(CPACK_DEBIAN_LIBRECAD_PACKAGE_DEPENDS
    "blockdock (= ${PROJECT_VERSION}), librecad (>= ${_librecad_series}), librecad (<< ${_librecad_series}.99)")
  set(CPACK_DEBIAN_LIBRECAD_DESCRIPTION "Blockdock block libraries in LibreCAD: the plugin \"Blockdock 图库\"")
endif()
# scripts/package.sh builds only the installed programs; installing must not build the rest.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)
include(CPack)
