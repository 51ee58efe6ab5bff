# Installing Tolvane: the program, its help file, its icon and its entry in the desktop's menus.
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

install(FILES ${TOLVANE_RES}/icons/tolvane-32.xpm
        DESTINATION share/icons/hicolor/32x32/apps RENAME tolvane.xpm)
install(FILES ${TOLVANE_RES}/icons/tolvane-16.xpm
        DESTINATION share/icons/hicolor/16x16/apps RENAME tolvane.xpm)
install(FILES ${TOLVANE_RES}/icons/tolvane-32.xpm DESTINATION share/pixmaps RENAME tolvane.xpm)

install(FILES ${TOLVANE_RES}/tolvane.desktop DESTINATION share/applications)
