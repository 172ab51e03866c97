# Installation (programs, menu entry, icons, AppStream data) and the Debian package.
#   cmake --install <build> [--prefix /usr]      cmake --build <build> --target package
include(GNUInstallDirs)

set(WENDELDAG_APP_ID nl.wendeldag.Wendeldag)

install(TARGETS wendeldag wendeldag-cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

install(FILES ${CMAKE_SOURCE_DIR}/data/${WENDELDAG_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_SOURCE_DIR}/data/${WENDELDAG_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# Icons in the hicolor theme: the drawing as SVG, and PNGs rendered from it at build time with
# librsvg (the renderer of the desktops that show the SVG), so every size matches the drawing.
set(WENDELDAG_ICON_SVG ${CMAKE_SOURCE_DIR}/data/icons/wendeldag.svg)
set(WENDELDAG_ICON_SIZES 16 32 48 64 128 256)
find_program(WENDELDAG_RSVG_CONVERT rsvg-convert)
install(FILES ${WENDELDAG_ICON_SVG} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
if(WENDELDAG_RSVG_CONVERT)
  set(icon_outputs)
  foreach(size IN LISTS WENDELDAG_ICON_SIZES)
    set(out ${CMAKE_BINARY_DIR}/icons/${size}x${size}/wendeldag.png)
    add_custom_command(
      OUTPUT ${out}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/icons/${size}x${size}
      COMMAND ${WENDELDAG_RSVG_CONVERT} --width ${size} --height ${size} --format png
              --output ${out} ${WENDELDAG_ICON_SVG}
      DEPENDS ${WENDELDAG_ICON_SVG}
      VERBATIM)
    list(APPEND icon_outputs ${out})
    install(FILES ${out} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
  endforeach()
  add_custom_target(wendeldag-icons ALL DEPENDS ${icon_outputs})
else()
  message(STATUS "rsvg-convert not found (librsvg2-bin): only the SVG icon is installed")
endif()

# The maintainer named in the package, its copyright file and its changelog; a setting of the
# build like the About texts. Whoever distributes the package puts their own address here.
set(WENDELDAG_MAINTAINER "Wendeldag Roosterplanning <rooster@wendeldag.nl>" CACHE STRING
    "Maintainer of the Debian package: name <e-mail>")

# Manual pages, kept by hand in data/man; installed compressed as Debian's policy asks, and
# without a time stamp in the gzip header so a rebuild gives the same files.
find_program(WENDELDAG_GZIP gzip REQUIRED)
set(doc_outputs)
foreach(page wendeldag wendeldag-cli)
  set(out ${CMAKE_BINARY_DIR}/man/${page}.1.gz)
  add_custom_command(
    OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/data/man/${page}.1 ${CMAKE_BINARY_DIR}/man/${page}.1
    COMMAND ${WENDELDAG_GZIP} -9nf ${CMAKE_BINARY_DIR}/man/${page}.1
    DEPENDS ${CMAKE_SOURCE_DIR}/data/man/${page}.1
    VERBATIM)
  list(APPEND doc_outputs ${out})
  install(FILES ${out} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endforeach()

# Bash completion, where bash-completion loads it on demand.
install(FILES ${CMAKE_SOURCE_DIR}/data/completion/wendeldag-cli
        DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions)

# /usr/share/doc/wendeldag: the DEP-5 copyright file and the changelog (Debian's format, kept by
# hand; its first entry must be this version).
file(STRINGS ${CMAKE_SOURCE_DIR}/data/debian/changelog.in changelog_head LIMIT_COUNT 1)
if(NOT changelog_head MATCHES "^wendeldag \\(${PROJECT_VERSION}\\) ")
  message(FATAL_ERROR "data/debian/changelog.in does not start with version ${PROJECT_VERSION}: ${changelog_head}")
endif()
configure_file(${CMAKE_SOURCE_DIR}/data/debian/copyright.in ${CMAKE_BINARY_DIR}/doc/copyright @ONLY)
configure_file(${CMAKE_SOURCE_DIR}/data/debian/changelog.in ${CMAKE_BINARY_DIR}/doc/changelog.in @ONLY)
add_custom_command(
  OUTPUT ${CMAKE_BINARY_DIR}/doc/changelog.gz
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_BINARY_DIR}/doc/changelog.in ${CMAKE_BINARY_DIR}/doc/changelog
  COMMAND ${WENDELDAG_GZIP} -9nf ${CMAKE_BINARY_DIR}/doc/changelog
  DEPENDS ${CMAKE_BINARY_DIR}/doc/changelog.in
  VERBATIM)
list(APPEND doc_outputs ${CMAKE_BINARY_DIR}/doc/changelog.gz)
add_custom_target(wendeldag-docs ALL DEPENDS ${doc_outputs})
install(FILES ${CMAKE_BINARY_DIR}/doc/copyright ${CMAKE_BINARY_DIR}/doc/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/wendeldag)
install(FILES ${CMAKE_SOURCE_DIR}/data/debian/wendeldag.lintian-overrides
        DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME wendeldag)

# Debian package: cmake --build <build> --target package, or make package.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME wendeldag)
set(CPACK_PACKAGE_VENDOR "${WENDELDAG_COMPANY}")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_PACKAGE_CONTACT "${WENDELDAG_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${WENDELDAG_MAINTAINER}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# Lines of the long description stay within 80 columns.
set(CPACK_PACKAGE_DESCRIPTION
    "Wendeldag toont per maand welke ploeg (rood, wit, geel, groen, blauw) de\n\
ochtend-, middag- en nachtdienst draait, met feestdagen en weeknummers, en\n\
drukt het rooster af. wendeldag-cli geeft het rooster als CSV, maandbladen\n\
als PNG of PDF en de diensten van een ploeg als iCalendar-bestand.")
# The libraries are found by dpkg-shlibdeps; Qt's platform plugins, the fonts the sheet is
# drawn with and the time zones of the iCalendar export are loaded at run time, so they are
# named here, and so is libsecret, which QtKeychain loads at run time to reach the desktop's
# secret store for the calendar sync's password. Qt's translations turn its own buttons
# ("Cancel") Dutch.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-liberation, qt6-qpa-plugins, tzdata, libsecret-1-0")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n")
include(CPack)
