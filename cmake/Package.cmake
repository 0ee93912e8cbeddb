# The Debian package (cpack -G DEB, see scripts/build-deb.sh): what
# `cmake --install` puts under /usr, the icon, the Debian documents, and
# dependencies found by dpkg-shlibdeps.
install(FILES ${PROJECT_SOURCE_DIR}/packaging/kelvane.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
set(KELVANE_DOCDIR ${CMAKE_INSTALL_DATADIR}/doc/kelvane)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/copyright DESTINATION ${KELVANE_DOCDIR})
install(FILES ${PROJECT_SOURCE_DIR}/packaging/zelvideo-dump.1
              ${PROJECT_SOURCE_DIR}/packaging/winkey.1
              ${PROJECT_SOURCE_DIR}/packaging/kelvane-ssh.1
              ${PROJECT_SOURCE_DIR}/packaging/kelftpd.1
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kelvane)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Kelvane developers <kelvane@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "terminal client for telnet and serial hosts")
set(CPACK_PACKAGE_DESCRIPTION
    "Kelvane connects to remote hosts over telnet (directly, through a SOCKS 4\n\
or TIS-style firewall, or through a port forwarded by an SSH client) and\n\
emulates ANSI, ANSI-BBS, SCO-ANSI, VT52, VT100 to VT320 and other\n\
terminals, with a phone directory of hosts, login scripts, key sets and\n\
national character mapping.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION net)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# kelftpd's server.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "python3, python3-pyftpdlib")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS
    "\${CPACK_TEMPORARY_DIRECTORY}/usr/${KELVANE_LIBDIR}")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# Compresses the manual page and adds the Debian change log in the staging
# tree before it is packed.
set(KELVANE_DEB_CHANGELOG ${PROJECT_SOURCE_DIR}/packaging/changelog)
set(KELVANE_DEB_DOCDIR ${KELVANE_DOCDIR})
set(KELVANE_DEB_MANDIR ${CMAKE_INSTALL_MANDIR})
configure_file(${PROJECT_SOURCE_DIR}/packaging/prepare-deb.cmake.in
               ${PROJECT_BINARY_DIR}/prepare-deb.cmake @ONLY)
set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_BINARY_DIR}/prepare-deb.cmake)
include(CPack)
