# Installing the desktop program the way Linux desktops expect it (the
# program, its launcher entry, its icon and its AppStream metadata), and the
# Debian package made of the same files by `make package`.
if(NOT TARGET oakscribe)
  return()
endif()

include(GNUInstallDirs)
# `make install` and `make package` build first; installing (and cpack) then
# only copies, instead of building every test and benchmark again.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)

set(OAKSCRIBE_HOMEPAGE_URL "https://oakscribe.com" CACHE STRING
  "The project's web site; the metadata's screenshot is published under it")
set(OAK_APP_ID com.oakscribe.Oakscribe)
set(OAK_DATA_DIR ${CMAKE_SOURCE_DIR}/data)

# The icon's PNG sizes, rendered from the SVG at build time.
set(OAK_ICON_SIZES 16 24 32 48 64 128 256 512)
set(OAK_ICON_SVG ${OAK_DATA_DIR}/icons/${OAK_APP_ID}.svg)
set(OAK_ICON_DIR ${CMAKE_BINARY_DIR}/icons)
set(OAK_ICON_PNGS "")
foreach(size ${OAK_ICON_SIZES})
  list(APPEND OAK_ICON_PNGS ${OAK_ICON_DIR}/hicolor/${size}x${size}/apps/${OAK_APP_ID}.png)
endforeach()
add_custom_command(
  OUTPUT ${OAK_ICON_PNGS}
  COMMAND ${CMAKE_SOURCE_DIR}/scripts/render-icons.sh ${OAK_ICON_SVG} ${OAK_ICON_DIR} ${OAK_ICON_SIZES}
  DEPENDS ${OAK_ICON_SVG} ${CMAKE_SOURCE_DIR}/scripts/render-icons.sh
  COMMENT "Rendering the application icon")
add_custom_target(oakscribe_icons ALL DEPENDS ${OAK_ICON_PNGS})

set(OAK_METAINFO ${CMAKE_BINARY_DIR}/${OAK_APP_ID}.metainfo.xml)
configure_file(${OAK_DATA_DIR}/${OAK_APP_ID}.metainfo.xml.in ${OAK_METAINFO} @ONLY)

install(TARGETS oakscribe RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${OAK_DATA_DIR}/${OAK_APP_ID}.desktop
  DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${OAK_METAINFO} DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${OAK_ICON_SVG} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(DIRECTORY ${OAK_ICON_DIR}/hicolor DESTINATION ${CMAKE_INSTALL_DATADIR}/icons)
install(FILES ${OAK_DATA_DIR}/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})

# The Debian package: its dependencies are read from the libraries the
# program links; it has no maintainer scripts, so removing it touches
# nothing but its own files (never a writer's books or settings).
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME oakscribe)
set(CPACK_PACKAGE_VENDOR "The Oakscribe authors")
set(CPACK_PACKAGE_CONTACT "The Oakscribe authors <maintainers@oakscribe.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "writing workspace for novelists")
set(CPACK_PACKAGE_DESCRIPTION
  "Oakscribe keeps a book as a folder of plain files: one Markdown or plain-text\n\
file per chapter and scene, and JSON files for the outline, characters,\n\
codex, atlas and note board. One window shows the manuscript with a\n\
focus-mode prose editor, the planning boards, a trash, and Git history\n\
with backup to GitHub.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION editors)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${OAKSCRIBE_HOMEPAGE_URL})
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "hunspell-en-us | hunspell-en-gb | hunspell-dictionary-en")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "gnome-keyring")
include(CPack)
