# Where `cmake --install` and the package put the suite, and
# vexil_install_program(), which installs one program with its manual page
# and, for a program with a window of its own, its desktop entry, AppStream
# entry and icons. A program's files are found by its file name:
#   packaging/man/<name>.1                      the manual page (required)
#   packaging/desktop/<name>.desktop            the desktop entry (optional)
#   packaging/metainfo/<name>.metainfo.xml      its AppStream entry (with the desktop entry)
#   packaging/icons/<name>.svg                  its icon (with the desktop entry), drawn
#                                               in PNG at VEXIL_ICON_SIZES by the build
# The desktop entry, AppStream entry and icons are installed under the
# application's id, VEXIL_APP_ID_PREFIX followed by the program's name.

include(GNUInstallDirs)
# Libraries go to lib/<multiarch> wherever the compiler names a multiarch
# tuple (Debian and its peers), whatever the prefix (GNUInstallDirs does so
# for /usr only).
if(CMAKE_LIBRARY_ARCHITECTURE)
  set(VEXIL_INSTALL_LIBDIR "lib/${CMAKE_LIBRARY_ARCHITECTURE}")
else()
  set(VEXIL_INSTALL_LIBDIR "${CMAKE_INSTALL_LIBDIR}")
endif()
# The suite's own modules (libvexilstr.so), loaded by path.
set(VEXIL_INSTALL_MODULEDIR "${VEXIL_INSTALL_LIBDIR}/vexil")

set(VEXIL_PACKAGING_DIR ${PROJECT_SOURCE_DIR}/packaging)
set(VEXIL_APP_ID_PREFIX "com.brenlowdevices.")
set(VEXIL_ICON_SIZES 16 22 24 32 48 64 128 256)
# systemd looks for user units in <prefix>/lib/systemd/user (not multiarch).
set(VEXIL_INSTALL_USERUNITDIR "lib/systemd/user")

# vexil_program_name(VAR target): the file name of a program target.
function(vexil_program_name var target)
  get_target_property(name ${target} OUTPUT_NAME)
  if(NOT name)
    set(name ${target})
  endif()
  set(${var} ${name} PARENT_SCOPE)
endfunction()

# vexil_install_program(target): installs the program into bin/ with its data
# files (see above). The names of installed programs, and of those among them
# with a desktop entry, are kept in the global properties
# VEXIL_INSTALLED_PROGRAMS and VEXIL_DESKTOP_PROGRAMS for the package test.
function(vexil_install_program target)
  vexil_program_name(name ${target})
  install(TARGETS ${target} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

  set(page ${VEXIL_PACKAGING_DIR}/man/${name}.1)
  if(NOT EXISTS ${page})
    message(FATAL_ERROR "The program ${name} has no manual page: write packaging/man/${name}.1")
  endif()
  set(zipped ${CMAKE_BINARY_DIR}/man/${name}.1.gz)
  # -n: no name or time stamp in the archive, so the same page gives the same bytes.
  add_custom_command(OUTPUT ${zipped}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/man
    COMMAND sh -c "gzip -9nc \"$0\" > \"$1\"" ${page} ${zipped}
    DEPENDS ${page} VERBATIM)
  add_custom_target(${target}_manpage ALL DEPENDS ${zipped})
  install(FILES ${zipped} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  set_property(GLOBAL APPEND PROPERTY VEXIL_INSTALLED_PROGRAMS ${name})

  set(desktop ${VEXIL_PACKAGING_DIR}/desktop/${name}.desktop)
  if(NOT EXISTS ${desktop})
    return()
  endif()
  set(id ${VEXIL_APP_ID_PREFIX}${name})
  install(FILES ${desktop} DESTINATION ${CMAKE_INSTALL_DATADIR}/applications RENAME ${id}.desktop)
  install(FILES ${VEXIL_PACKAGING_DIR}/metainfo/${name}.metainfo.xml
    DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo RENAME ${id}.metainfo.xml)
  install(FILES ${VEXIL_PACKAGING_DIR}/icons/${name}.svg
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps RENAME ${id}.svg)
  # The PNG sizes are drawn from the SVG at build time, so they never differ from it.
  find_program(VEXIL_RSVG_CONVERT rsvg-convert REQUIRED)
  set(pngs)
  foreach(size ${VEXIL_ICON_SIZES})
    set(png ${CMAKE_BINARY_DIR}/icons/${size}/${name}.png)
    add_custom_command(OUTPUT ${png}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/icons/${size}
      COMMAND ${VEXIL_RSVG_CONVERT} -w ${size} -h ${size} -o ${png} ${VEXIL_PACKAGING_DIR}/icons/${name}.svg
      DEPENDS ${VEXIL_PACKAGING_DIR}/icons/${name}.svg VERBATIM)
    list(APPEND pngs ${png})
    install(FILES ${png} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME ${id}.png)
  endforeach()
  add_custom_target(${target}_icons ALL DEPENDS ${pngs})
  set_property(GLOBAL APPEND PROPERTY VEXIL_DESKTOP_PROGRAMS ${name})
endfunction()

# vexil_window_icon(target name): compiles packaging/icons/<name>.svg, drawn
# in PNG at VEXIL_WINDOW_ICON_SIZES, into `target` as the Qt resources
# :/vexil/window-icons/<name>/<size>.png, which vexil::windowIcon(name)
# (platform/qt/window_icon.h) reads. So a window shows the picture of its
# program's desktop entry, drawn by the build from the same file.
set(VEXIL_WINDOW_ICON_SIZES 16 24 32 48 64)
function(vexil_window_icon target name)
  find_program(VEXIL_RSVG_CONVERT rsvg-convert REQUIRED)
  set(svg ${VEXIL_PACKAGING_DIR}/icons/${name}.svg)
  set(folder ${CMAKE_CURRENT_BINARY_DIR}/window-icons/${name})
  set(pngs)
  foreach(size ${VEXIL_WINDOW_ICON_SIZES})
    set(png ${folder}/${size}.png)
    add_custom_command(OUTPUT ${png}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${folder}
      COMMAND ${VEXIL_RSVG_CONVERT} -w ${size} -h ${size} -o ${png} ${svg}
      DEPENDS ${svg} VERBATIM)
    list(APPEND pngs ${png})
  endforeach()
  # Format 1 records no file times: the pictures are drawn anew by each
  # build, and their times would make two builds differ.
  qt_add_resources(${target} ${target}_window_icon_${name}
    PREFIX /vexil/window-icons/${name}
    BASE ${folder}
    FILES ${pngs}
    OPTIONS --format-version 1)
endfunction()
