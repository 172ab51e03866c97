# Installation (programs, menu entry, icons, AppStream data) and the Debian package.
#   cmake --install <build> [--prefix /usr]      cmake --build <build> --target package
include(GNUInstallDirs)

set(WENDELDAG_APP_ID nl.wendeldag.Wendeldag)

install(TARGETS wendeldag wendeldag-cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

install(FILES ${CMAKE_SOURCE_DIR}/data/${WENDELDAG_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_SOURCE_DIR}/data/${WENDELDAG_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# Icons in the hicolor theme: the drawing as SVG, and PNGs scaled down from the 256 px one at
# build time so they never drift from it.
set(WENDELDAG_ICON_SVG ${CMAKE_SOURCE_DIR}/data/icons/wendeldag.svg)
set(WENDELDAG_ICON_PNG ${CMAKE_SOURCE_DIR}/data/icons/wendeldag.png)
set(WENDELDAG_ICON_SIZES 16 32 48 64 128 256)
find_program(WENDELDAG_IMAGEMAGICK NAMES convert-im6.q16 convert)
if(EXISTS ${WENDELDAG_ICON_SVG})
  install(FILES ${WENDELDAG_ICON_SVG} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
endif()
if(EXISTS ${WENDELDAG_ICON_PNG} AND WENDELDAG_IMAGEMAGICK)
  set(icon_outputs)
  foreach(size IN LISTS WENDELDAG_ICON_SIZES)
    set(out ${CMAKE_BINARY_DIR}/icons/${size}x${size}/wendeldag.png)
    add_custom_command(
      OUTPUT ${out}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/icons/${size}x${size}
      # -strip keeps the PNGs free of time stamps, so a rebuild gives the same files.
      COMMAND ${WENDELDAG_IMAGEMAGICK} ${WENDELDAG_ICON_PNG} -filter Lanczos -resize ${size}x${size} -strip PNG32:${out}
      DEPENDS ${WENDELDAG_ICON_PNG}
      VERBATIM)
    list(APPEND icon_outputs ${out})
    install(FILES ${out} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
  endforeach()
  add_custom_target(wendeldag-icons ALL DEPENDS ${icon_outputs})
elseif(EXISTS ${WENDELDAG_ICON_PNG})
  message(STATUS "ImageMagick not found: only the 256 px icon is installed")
  install(FILES ${WENDELDAG_ICON_PNG} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/256x256/apps)
endif()

# Debian package: cmake --build <build> --target package, or make package.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME wendeldag)
set(CPACK_PACKAGE_VENDOR "${WENDELDAG_COMPANY}")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_PACKAGE_CONTACT "Wendeldag <rooster@wendeldag.invalid>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_PACKAGE_DESCRIPTION
    "Wendeldag toont per maand welke ploeg (rood, wit, geel, groen, blauw) de ochtend-,\n\
middag- en nachtdienst draait, met feestdagen en weeknummers, en drukt het rooster af.\n\
wendeldag-cli geeft het rooster als CSV, maandbladen als PNG of PDF en de diensten van\n\
een ploeg als iCalendar-bestand.")
# The libraries are found by dpkg-shlibdeps; Qt's platform plugins and the fonts the sheet
# is drawn with are loaded at run time, so they are named here.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-liberation, qt6-qpa-plugins")
include(CPack)
