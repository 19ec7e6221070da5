# What `cmake --install` puts where, and the Debian package that CPack makes of it
# (scripts/package). Paths follow the file system hierarchy: programs in bin/, the desktop entry
# and icons where desktops look for them, man pages, bash completion, documentation.

include(GNUInstallDirs)

install(TARGETS corvane-cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
if(CORVANE_BUILD_UI)
  install(TARGETS corvane RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES dist/corvane.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  install(FILES dist/icons/corvane.svg
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
  foreach(size 16 22 24 32 48 64 128 256)
    install(FILES dist/icons/corvane-${size}.png
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
            RENAME corvane.png)
  endforeach()
endif()

# Man pages carry the version in their footer and are installed compressed, as Debian wants
# them (gzip -n: no name or time stamp inside, so the same page gives the same bytes).
find_program(CORVANE_GZIP gzip REQUIRED)
set(corvane_man_pages corvane-cli)
if(CORVANE_BUILD_UI)
  list(APPEND corvane_man_pages corvane)
endif()
set(corvane_man_outputs)
foreach(page ${corvane_man_pages})
  set(CORVANE_VERSION "${PROJECT_VERSION}")
  configure_file(dist/man/${page}.1 ${PROJECT_BINARY_DIR}/man/${page}.1 @ONLY)
  add_custom_command(
    OUTPUT ${PROJECT_BINARY_DIR}/man/${page}.1.gz
    COMMAND ${CORVANE_GZIP} -9 -n -f -k ${PROJECT_BINARY_DIR}/man/${page}.1
    DEPENDS ${PROJECT_BINARY_DIR}/man/${page}.1
    COMMENT "Compressing the man page ${page}(1)"
    VERBATIM)
  list(APPEND corvane_man_outputs ${PROJECT_BINARY_DIR}/man/${page}.1.gz)
endforeach()
add_custom_target(corvane_man_pages ALL DEPENDS ${corvane_man_outputs})
install(FILES ${corvane_man_outputs} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

install(FILES dist/completion/corvane-cli
        DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions)

# The project has no licence file yet; one named in the usual way is installed once it exists.
set(corvane_docs README.md)
foreach(licence LICENSE LICENSE.md LICENSE.txt COPYING LICENCE)
  if(EXISTS ${PROJECT_SOURCE_DIR}/${licence})
    list(APPEND corvane_docs ${licence})
  endif()
endforeach()
install(FILES ${corvane_docs} DESTINATION ${CMAKE_INSTALL_DOCDIR})

# --- the Debian package ----------------------------------------------------------------------------

set(CORVANE_PACKAGE_MAINTAINER
    "Seed 10370765 maintainers <maintainers@users.noreply.c-seed-10370765.example>"
    CACHE STRING "The Maintainer field of the Debian package")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME corvane)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Corvane")
set(CPACK_PACKAGE_CONTACT "${CORVANE_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "viewer for the genome of a fungus, as a map of chromosome bars")
# The long description under the summary line; CPack indents it and marks the empty line.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Corvane draws every chromosome of a genome as a bar on a white map at an
integer scale and lays data tracks from tab-separated files over the bars:
positions, similarity hits, expression, classed values and graphs. It lists
what a drag over the map covers, exports FASTA fragments, searches gene IDs
and saves the map as an image.

corvane-cli does the same jobs without a window, and makes a demo genome to
try the program on.")
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
# The libraries the programs link come from dpkg-shlibdeps; Qt loads its display plugins at run
# time, which no linker records, so the package that holds them is named here.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
if(CORVANE_BUILD_UI)
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")
endif()
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR}/package)
include(CPack)
