# A Debian package of the installed tree: scripts/package.sh. Its dependencies are what the
# programs load at run time, found by dpkg-shlibdeps from the binaries, plus what they use without
# linking it: Qt's platform plugins and the Chinese UI face.
# `ninja blockdock_programs` builds what is installed: what ./run.sh runs and the package holds.
add_custom_target(blockdock_programs)
add_dependencies(blockdock_programs blockdock tinydraft-host blockdock-server)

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
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, fonts-wqy-microhei")
# scripts/package.sh builds only the installed programs; installing must not build the rest.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)
include(CPack)
