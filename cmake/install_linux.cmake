# Installing Quil as a Linux desktop application (`cmake --install`), and the Debian package
# (`cpack -G DEB`): the two programs, the desktop entry, the icon in several sizes, the AppStream
# metadata and the .nes file type when the system does not know it yet. The shipped data
# (languages) and the manual go to share/quil by the top-level CMakeLists.txt.
include(GNUInstallDirs)

install(TARGETS quil quil-run RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The AVI encoder module: the programs look for it in lib/quil beside their bin folder.
install(TARGETS quil-avi LIBRARY DESTINATION lib/quil)
# The libretro core goes where Debian's libretro frontends look for cores (lib/ARCH/libretro:
# /usr/lib/x86_64-linux-gnu/libretro from the package), with the core descriptor Debian's cores
# carry beside them; its .info file goes where RetroArch reads them (share/libretro/info), its
# AppStream metadata beside the program's.
if(CMAKE_LIBRARY_ARCHITECTURE)
  set(QUIL_LIBRETRO_DIR_DEFAULT lib/${CMAKE_LIBRARY_ARCHITECTURE}/libretro)
else()
  set(QUIL_LIBRETRO_DIR_DEFAULT lib/libretro)
endif()
set(QUIL_LIBRETRO_DIR ${QUIL_LIBRETRO_DIR_DEFAULT} CACHE STRING
    "Folder of the libretro core, under the prefix or absolute")
install(TARGETS quil_libretro LIBRARY DESTINATION ${QUIL_LIBRETRO_DIR})
install(FILES ${PROJECT_SOURCE_DIR}/resources/libretro/quil.libretro
        DESTINATION ${QUIL_LIBRETRO_DIR})
install(FILES ${QUIL_LIBRETRO_INFO} DESTINATION ${CMAKE_INSTALL_DATADIR}/libretro/info)
install(FILES
        ${PROJECT_SOURCE_DIR}/resources/libretro/io.github.quil_emulator.Quil.Libretro.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${PROJECT_SOURCE_DIR}/resources/linux/quil.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PROJECT_SOURCE_DIR}/resources/linux/io.github.quil_emulator.Quil.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${PROJECT_SOURCE_DIR}/resources/icons/quil.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
foreach(size 16 32 48 64 128 256)
  install(FILES ${PROJECT_SOURCE_DIR}/resources/icons/quil-${size}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
          RENAME quil.png)
endforeach()

# shared-mime-info has known .nes files for years; only a system without it gets our type.
set(QUIL_SYSTEM_MIME /usr/share/mime/packages/freedesktop.org.xml)
set(QUIL_SYSTEM_KNOWS_NES OFF)
if(EXISTS ${QUIL_SYSTEM_MIME})
  file(STRINGS ${QUIL_SYSTEM_MIME} QUIL_NES_MIME_LINE REGEX "application/x-nes-rom")
  if(QUIL_NES_MIME_LINE)
    set(QUIL_SYSTEM_KNOWS_NES ON)
  endif()
endif()
if(NOT QUIL_SYSTEM_KNOWS_NES)
  install(FILES ${PROJECT_SOURCE_DIR}/resources/linux/quil-mime.xml
          DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages RENAME quil.xml)
endif()

# The Debian package: its library dependencies are worked out from the programs themselves.
set(CPACK_PACKAGE_NAME quil)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Quil developers")
set(CPACK_PACKAGE_CONTACT "The Quil developers")
# The home page, read from the program's own constant so that package and program agree.
file(STRINGS ${PROJECT_SOURCE_DIR}/src/shell/version.h QUIL_HOMEPAGE_LINE
     REGEX "kHomepageUrl = \"[^\"]+\"")
string(REGEX MATCH "https?://[^\"]+" QUIL_HOMEPAGE "${QUIL_HOMEPAGE_LINE}")
set(CPACK_PACKAGE_HOMEPAGE_URL ${QUIL_HOMEPAGE})
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${QUIL_HOMEPAGE})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "NES and Famicom emulator")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The desktop integration: the .nes type, the desktop database and the icon theme.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "shared-mime-info, desktop-file-utils, hicolor-icon-theme")
# A libretro frontend for the core.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "retroarch")
set(CPACK_GENERATOR DEB)
include(CPack)
