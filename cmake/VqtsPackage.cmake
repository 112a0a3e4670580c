# The Debian package: `cpack -G DEB` in the build folder (tools/package.sh
# builds it, installs it into a scratch root and runs the programs there).
# Its dependencies are the shared libraries the programs link (Qt 6,
# unixODBC, SQLite, the C++ runtime), found by dpkg-shlibdeps, plus what
# they start or load at run time.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vqts)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "VQTS")
set(CPACK_PACKAGE_CONTACT "VQTS <vqts@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "remote desktop launcher and record lookup for company databases")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION_SUMMARY}
 vqts lists the companies registered on the workstation (BASES.TXT), learns
 the chosen company's remote PC address from the authorizing program,
 records a SQL Server client alias for it and opens a full-screen remote
 desktop session with FreeRDP's xfreerdp.
 .
 vqts-consulta is the record lookup from the command line: a dialog over a
 table or query of a SQLite or SQL Server (ODBC) database that returns the
 chosen values as JSON. The lookup is also a library for other programs
 (libvqts-lookup, CMake package VQTS, pkg-config vqts-lookup). A demo
 application folder and database are in /usr/share/vqts/demo.")
set(CPACK_DEBIAN_PACKAGE_SECTION net)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
# Started or loaded at run time, so not found by dpkg-shlibdeps: the RDP
# client, and the ODBC driver manager's configuration.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "freerdp2-x11, unixodbc-common")
# SQL Server through FreeTDS's ODBC driver.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "tdsodbc")
include(CPack)
