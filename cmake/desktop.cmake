# The desktop program: the GTK window, the web view and the interface files
# from frontend/dist compiled in as a GResource bundle.
# Another built interface can be embedded for trying a change side by side.
set(OAK_INTERFACE_DIR ${CMAKE_SOURCE_DIR}/frontend/dist CACHE PATH "The built interface the program embeds")
if(NOT EXISTS ${OAK_INTERFACE_DIR}/index.html)
  message(STATUS "frontend/dist is not built: skipping the desktop program (make builds it)")
  return()
endif()

enable_language(C)
find_program(GLIB_COMPILE_RESOURCES glib-compile-resources REQUIRED)
# The spelling engine WebKit checks with, asked which dictionaries exist.
pkg_check_modules(ENCHANT REQUIRED IMPORTED_TARGET enchant-2)

# The bundle lists whatever the interface build produced; the glob is
# checked again at every build because its file names carry content hashes.
file(GLOB_RECURSE OAK_INTERFACE_FILES CONFIGURE_DEPENDS
  LIST_DIRECTORIES false RELATIVE ${OAK_INTERFACE_DIR} ${OAK_INTERFACE_DIR}/*)
list(SORT OAK_INTERFACE_FILES)
set(OAK_INTERFACE_XML "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<gresources>\n")
string(APPEND OAK_INTERFACE_XML "  <gresource prefix=\"/com/oakscribe/interface\">\n")
set(OAK_INTERFACE_DEPENDS "")
foreach(file ${OAK_INTERFACE_FILES})
  string(APPEND OAK_INTERFACE_XML "    <file>${file}</file>\n")
  list(APPEND OAK_INTERFACE_DEPENDS ${OAK_INTERFACE_DIR}/${file})
endforeach()
string(APPEND OAK_INTERFACE_XML "  </gresource>\n</gresources>\n")
set(OAK_INTERFACE_MANIFEST ${CMAKE_BINARY_DIR}/interface.gresource.xml)
file(CONFIGURE OUTPUT ${OAK_INTERFACE_MANIFEST} CONTENT "${OAK_INTERFACE_XML}" @ONLY)

set(OAK_INTERFACE_SOURCE ${CMAKE_BINARY_DIR}/interface_resources.c)
add_custom_command(
  OUTPUT ${OAK_INTERFACE_SOURCE}
  COMMAND ${GLIB_COMPILE_RESOURCES} --sourcedir=${OAK_INTERFACE_DIR} --generate-source
          --c-name=oak_interface --target=${OAK_INTERFACE_SOURCE} ${OAK_INTERFACE_MANIFEST}
  DEPENDS ${OAK_INTERFACE_MANIFEST} ${OAK_INTERFACE_DEPENDS}
  COMMENT "Embedding the interface files")

file(GLOB OAK_GTK_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/platform/gtk/*.cpp)
add_executable(oakscribe ${CMAKE_SOURCE_DIR}/src/main.cpp ${OAK_GTK_SOURCES}
  ${OAK_INTERFACE_SOURCE})
target_compile_options(oakscribe PRIVATE $<$<COMPILE_LANGUAGE:CXX>:${OAK_WARNINGS}>)
target_link_libraries(oakscribe PRIVATE oakscribe_core PkgConfig::GTK PkgConfig::ENCHANT)

# The dialogs driven from a worker thread, for tests/desktop/dialogs.sh.
add_executable(desktop_dialog_check ${CMAKE_SOURCE_DIR}/tests/desktop/dialog_check.cpp
  ${CMAKE_SOURCE_DIR}/src/platform/gtk/gtk_shell.cpp)
target_compile_options(desktop_dialog_check PRIVATE ${OAK_WARNINGS})
target_link_libraries(desktop_dialog_check PRIVATE oakscribe_core PkgConfig::GTK)

# The menu bar as built, printed for tests/desktop/smoke.sh.
add_executable(desktop_menu_check ${CMAKE_SOURCE_DIR}/tests/desktop/menu_check.cpp
  ${CMAKE_SOURCE_DIR}/src/platform/gtk/menus.cpp)
target_compile_options(desktop_menu_check PRIVATE ${OAK_WARNINGS})
target_include_directories(desktop_menu_check PRIVATE ${CMAKE_SOURCE_DIR}/src)
target_link_libraries(desktop_menu_check PRIVATE PkgConfig::GTK)
