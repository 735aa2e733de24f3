# What `cmake --install` puts where, and the Debian packages that
# `./run package` makes of it (cpack):
#   talvero         the generator and the analyser, their screens' modules,
#                   the desktop entries, the icon, their manual pages;
#   talvero-server  the reference server, its manual page and its systemd
#                   unit (installed disabled).
# Each component's files are one package's. The packages' Depends come
# from their binaries (dpkg-shlibdeps).

set(packaging ${PROJECT_SOURCE_DIR}/packaging)
set(staged ${PROJECT_BINARY_DIR}/packaging)

install(TARGETS talvero vezezivaz RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT talvero)
install(TARGETS talvero-gui vezezivaz-gui LIBRARY DESTINATION ${TALVERO_MODULE_INSTALL_DIR} COMPONENT talvero)
install(TARGETS talvero-server RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT server)

# The desktop entries name the installed programs, without quotes.
configure_file(${packaging}/talvero-url.desktop.in ${staged}/talvero-url.desktop @ONLY)
configure_file(${packaging}/vezezivaz.desktop.in ${staged}/vezezivaz.desktop @ONLY)
install(FILES ${staged}/talvero-url.desktop ${staged}/vezezivaz.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications COMPONENT talvero)
install(FILES ${packaging}/talvero.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
        COMPONENT talvero)

configure_file(${packaging}/talvero-server.service.in ${staged}/talvero-server.service @ONLY)
install(FILES ${staged}/talvero-server.service DESTINATION lib/systemd/system COMPONENT server)

# The manual pages, compressed as Debian keeps them.
function(talvero_manual_page page section component)
  configure_file(${packaging}/man/${page}.${section} ${staged}/${page}.${section} @ONLY)
  set(compressed ${staged}/${page}.${section}.gz)
  add_custom_command(OUTPUT ${compressed}
    COMMAND gzip -9nc ${staged}/${page}.${section} > ${compressed}
    DEPENDS ${staged}/${page}.${section} VERBATIM)
  add_custom_target(manual_${page} ALL DEPENDS ${compressed})
  install(FILES ${compressed} DESTINATION ${CMAKE_INSTALL_MANDIR}/man${section} COMPONENT ${component})
endfunction()
talvero_manual_page(talvero 1 talvero)
talvero_manual_page(vezezivaz 1 talvero)
talvero_manual_page(talvero-server 8 server)

# README and licence; Debian's copyright file holds the licence's text.
file(READ ${PROJECT_SOURCE_DIR}/LICENSE licence)
string(REGEX REPLACE "\n+$" "" licence "${licence}")
string(REPLACE "\n\n" "\n.\n" licence "${licence}")
string(REPLACE "\n" "\n " licence "${licence}")
file(READ ${packaging}/copyright.in copyright)
file(WRITE ${staged}/copyright "${copyright} ${licence}\n")
install(FILES ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/LICENSE ${staged}/copyright
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/talvero COMPONENT talvero)
install(FILES ${staged}/copyright DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/talvero-server COMPONENT server)

set(CPACK_GENERATOR DEB)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL talvero server)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "talvero developers <talvero@localhost>")
set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# Stripped as Debian ships binaries; the programs' dynamic symbols, which
# their screens' modules use, stay.
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_TALVERO_PACKAGE_NAME talvero)
set(CPACK_DEBIAN_TALVERO_PACKAGE_SECTION office)
# LibreOffice converts (legacy templates, PDFs), CUPS prints; xdg-utils
# and desktop-file-utils make the talvero: handler the system's.
# libcurl and libcups are opened when first used, not linked, so
# dpkg-shlibdeps cannot see them: their packages are named here, found from
# the libraries the build uses.
function(talvero_package_of library out)
  get_filename_component(real "${library}" REALPATH)
  execute_process(COMMAND dpkg-query -S "${real}" OUTPUT_VARIABLE owner RESULT_VARIABLE failed ERROR_QUIET)
  if(failed OR NOT owner MATCHES "^([^:,]+)")
    message(FATAL_ERROR "no Debian package holds ${real}")
  endif()
  set(${out} ${CMAKE_MATCH_1} PARENT_SCOPE)
endfunction()
talvero_package_of("${TALVERO_CURL_LIBRARY}" curl_package)
list(GET CUPS_LIBRARIES 0 cups_library)
talvero_package_of("${cups_library}" cups_package)
set(CPACK_DEBIAN_TALVERO_PACKAGE_DEPENDS "${curl_package}, ${cups_package}")
set(CPACK_DEBIAN_TALVERO_PACKAGE_RECOMMENDS "libreoffice-writer-nogui, cups-client, xdg-utils, desktop-file-utils")
set(CPACK_COMPONENT_TALVERO_DESCRIPTION "Word documents from Word templates and a web application's records
The generator fills Word templates with the values of the value server; the
analyser checks a template against the server and stores it there.")
set(CPACK_DEBIAN_SERVER_PACKAGE_NAME talvero-server)
set(CPACK_DEBIAN_SERVER_PACKAGE_SECTION net)
set(CPACK_DEBIAN_SERVER_PACKAGE_CONTROL_EXTRA
    ${packaging}/debian/talvero-server/postinst ${packaging}/debian/talvero-server/prerm
    ${packaging}/debian/talvero-server/postrm)
set(CPACK_DEBIAN_SERVER_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_COMPONENT_SERVER_DESCRIPTION "The reference value server of talvero, on SQLite
Serves templates, values, table lists, verification and upload from a SQLite
database; a systemd unit (disabled) serves /var/lib/talvero-server.")
set(CPACK_OUTPUT_FILE_PREFIX ${PROJECT_BINARY_DIR}/packages)
include(CPack)
