# Installing Tolvane: the program, its help file, its icon, its entry in the desktop's menus and
# what software centres show of it.
# The help goes where the program looks for it (TOLVANE_INSTALL_DATA_DIR, and beside the bin
# folder wherever the whole tree is put).
set(TOLVANE_RES ${CMAKE_CURRENT_LIST_DIR}/../res)

install(TARGETS tolvane RUNTIME DESTINATION bin)

set(TOLVANE_HELP_PAGES)
foreach(page contents dialog controls messages remember safety)
    list(APPEND TOLVANE_HELP_PAGES ${TOLVANE_RES}/help/${page}.html)
endforeach()
install(FILES ${TOLVANE_RES}/help/Glenwick.hlp ${TOLVANE_HELP_PAGES}
        DESTINATION share/tolvane/help)

# The icon theme's sizes, each drawn by the program's own code as the program shows its icon,
# and the drawing itself for any other size.
add_executable(tolvane_render_icons ${TOLVANE_RES}/RenderIcons.cpp)
target_link_libraries(tolvane_render_icons PRIVATE tolvane_core)
set(TOLVANE_ICON_THEME ${CMAKE_CURRENT_BINARY_DIR}/icons/hicolor)
set(TOLVANE_ICON_FILES ${TOLVANE_ICON_THEME}/scalable/apps/tolvane.svg)
foreach(size 16 22 24 32 48 64 128 256)
    list(APPEND TOLVANE_ICON_FILES ${TOLVANE_ICON_THEME}/${size}x${size}/apps/tolvane.png)
endforeach()
add_custom_command(OUTPUT ${TOLVANE_ICON_FILES}
    # In a build with the sanitizers the tool is instrumented too: what the toolkit keeps until
    # exit is no leak of ours, and must not stop the build.
    COMMAND ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=0
            $<TARGET_FILE:tolvane_render_icons> ${TOLVANE_ICON_THEME}
    DEPENDS tolvane_render_icons ${TOLVANE_RES}/icons/tolvane.svg
            ${TOLVANE_RES}/icons/tolvane-small.svg ${TOLVANE_RES}/icons/tolvane-32.xpm
            ${TOLVANE_RES}/icons/tolvane-16.xpm
    COMMENT "Drawing the icon for the icon theme")
add_custom_target(tolvane_icons ALL DEPENDS ${TOLVANE_ICON_FILES})
install(DIRECTORY ${TOLVANE_ICON_THEME} DESTINATION share/icons)

install(FILES ${TOLVANE_RES}/tolvane.desktop DESTINATION share/applications)
install(FILES ${TOLVANE_RES}/io.github.tolvane.Tolvane.metainfo.xml DESTINATION share/metainfo)

# The package's documents: the copyright, the changelog and the manual page, compressed as
# Debian keeps them (gzip -9n: no name or time in the header, so builds are reproducible).
set(TOLVANE_DOC ${CMAKE_CURRENT_BINARY_DIR}/doc)
add_custom_command(OUTPUT ${TOLVANE_DOC}/changelog.gz ${TOLVANE_DOC}/tolvane.1.gz
    COMMAND ${CMAKE_COMMAND} -E make_directory ${TOLVANE_DOC}
    COMMAND gzip -9nc ${TOLVANE_RES}/doc/changelog > ${TOLVANE_DOC}/changelog.gz
    COMMAND gzip -9nc ${TOLVANE_RES}/doc/tolvane.1 > ${TOLVANE_DOC}/tolvane.1.gz
    DEPENDS ${TOLVANE_RES}/doc/changelog ${TOLVANE_RES}/doc/tolvane.1
    COMMENT "Compressing the changelog and the manual page")
add_custom_target(tolvane_doc ALL DEPENDS ${TOLVANE_DOC}/changelog.gz ${TOLVANE_DOC}/tolvane.1.gz)
install(FILES ${TOLVANE_RES}/doc/copyright ${TOLVANE_DOC}/changelog.gz DESTINATION share/doc/tolvane)
install(FILES ${TOLVANE_DOC}/tolvane.1.gz DESTINATION share/man/man1)

if(TOLVANE_TOP_LEVEL)
    include(${CMAKE_CURRENT_LIST_DIR}/Package.cmake)
endif()
