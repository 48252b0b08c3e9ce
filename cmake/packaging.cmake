# The Debian package (cpack in the build folder writes kodex_<version>_<arch>.deb): the programs,
# the help pages, the desktop's menu entry, icon and AppStream description, and the demo
# collection for everyone under share/kodex/demo.
#
# The demo collection is built when the package is put together (install time), not with every
# build: it takes seconds and only the package needs it. Its database is switched to Firebird's
# read-only mode, so that users who may not write the file can still read it side by side.
include(GNUInstallDirs)

add_subdirectory(tools/iconrender)

set(KODEX_ICON_SIZES 16 22 24 32 48 64 128 256)
set(kodex_icon_folder ${CMAKE_BINARY_DIR}/packaging/icons)
set(kodex_icon_files)
foreach(size IN LISTS KODEX_ICON_SIZES)
  list(APPEND kodex_icon_files ${kodex_icon_folder}/${size}x${size}/apps/kodex.png)
endforeach()
add_custom_command(OUTPUT ${kodex_icon_files}
  COMMAND kodex-iconrender ${CMAKE_SOURCE_DIR}/resources/icons/kodex.svg ${kodex_icon_folder}
          ${KODEX_ICON_SIZES}
  DEPENDS kodex-iconrender ${CMAKE_SOURCE_DIR}/resources/icons/kodex.svg
  COMMENT "Rendering the program's icon in the desktop's sizes")
add_custom_target(kodex_package_icons ALL DEPENDS ${kodex_icon_files})

install(TARGETS kodex kodex-cli kodex-datagen kodex-update RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY ${CMAKE_SOURCE_DIR}/resources/help/ DESTINATION ${CMAKE_INSTALL_DATADIR}/kodex/help
  FILES_MATCHING PATTERN "*.html")
install(FILES ${CMAKE_SOURCE_DIR}/packaging/cz.tolvaro.Kodex.desktop
  DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
string(TIMESTAMP KODEX_RELEASE_DATE "%Y-%m-%d" UTC)
set(KODEX_PACKAGE_VERSION ${PROJECT_VERSION})
configure_file(${CMAKE_SOURCE_DIR}/packaging/cz.tolvaro.Kodex.metainfo.xml
  ${CMAKE_BINARY_DIR}/packaging/cz.tolvaro.Kodex.metainfo.xml @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/packaging/cz.tolvaro.Kodex.metainfo.xml
  DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${CMAKE_SOURCE_DIR}/resources/icons/kodex.svg
  DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(DIRECTORY ${kodex_icon_folder}/ DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor)

find_program(KODEX_GFIX NAMES gfix)
set(kodex_package_demo ${CMAKE_BINARY_DIR}/packaging/demo)
install(CODE "
  if(\"${KODEX_GFIX}\" MATCHES \"NOTFOUND$\")
    message(FATAL_ERROR \"gfix (firebird3.0-utils) is needed to put the demo collection into the package\")
  endif()
  file(REMOVE_RECURSE \"${kodex_package_demo}\")
  execute_process(COMMAND \"$<TARGET_FILE:kodex-datagen>\" build \"${CMAKE_SOURCE_DIR}/data/demo\"
                          \"${kodex_package_demo}\" RESULT_VARIABLE built)
  if(NOT built EQUAL 0)
    message(FATAL_ERROR \"The demo collection could not be built\")
  endif()
  # A lock folder of the build's own, so that a build by any user does not meet the engine's
  # shared one.
  file(MAKE_DIRECTORY \"${CMAKE_BINARY_DIR}/packaging/firebird-lock\")
  execute_process(COMMAND \"${CMAKE_COMMAND}\" -E env
                          \"FIREBIRD_LOCK=${CMAKE_BINARY_DIR}/packaging/firebird-lock\"
                          \"${KODEX_GFIX}\" -mode read_only \"${kodex_package_demo}/PREDPISY.FDB\"
                  RESULT_VARIABLE switched)
  if(NOT switched EQUAL 0)
    message(FATAL_ERROR \"The demo database could not be switched to read-only mode\")
  endif()
")
install(DIRECTORY ${kodex_package_demo}/ DESTINATION ${CMAKE_INSTALL_DATADIR}/kodex/demo
  FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ
  DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                        WORLD_READ WORLD_EXECUTE)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kodex)
set(CPACK_PACKAGE_VENDOR Tolvaro)
set(CPACK_PACKAGE_CONTACT "Tolvaro <kodex@localhost>")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Reader of the Czech collection of legal acts")
set(CPACK_PACKAGE_DESCRIPTION
  "Kodex shows the Czech collection of legal acts: the acts in force on a working date, every
version of every act with its amended places and links, word search, the history and
comparison of versions, notes and bookmarks. The package carries a small demo collection.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_STRIP_FILES TRUE)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Loaded at run time, so dpkg-shlibdeps cannot see them: the embedded Firebird engine (a plugin
# of the client library) with its messages, and Qt's platform plugins for the desktop.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "firebird3.0-server-core, firebird3.0-common, qt6-qpa-plugins")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils, fonts-liberation2")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${CMAKE_SOURCE_DIR}/packaging/postrm)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION TRUE)
include(CPack)
