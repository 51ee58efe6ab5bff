# The Windows build, cross-made with mingw-w64 (cmake/toolchain-mingw64.cmake): the layers that
# stand on standard C++ and on Win32 alone, and their suites, which run under Wine
# (scripts/test-windows.sh). The top-level CMakeLists.txt hands over to this file before it
# looks for Qt, so the Linux build is the same with or without it.
#
# Each folder still lists its own sources; this file only says which folders make the Windows
# build and how a layer is made there.

# The warnings are the top-level file's, chosen by compiler (MinGW is GCC).

# Wide names and the Windows 10 API (FILE_ID_INFO, FindExInfoBasic) in every Win32 source;
# without NOMINMAX the system's min and max macros would break std::min and std::max. NOHELP
# keeps the system's WinHelpA out of sight: the program's help call is its own seam
# (platform/WinHelp.h), by the same name.
set(TOLVANE_WIN32_DEFINITIONS UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX NOHELP
                              _WIN32_WINNT=0x0A00 WINVER=0x0A00)
# In every source, not only the Win32 layers': platform/Types.h is windows.h on Windows, and a
# system macro (SendMessage, LoadIcon) must name the same function wherever it is seen.
add_compile_definitions(${TOLVANE_WIN32_DEFINITIONS})

set(TOLVANE_SOURCE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
# The window framework's headers that ui/ includes (platform/window/Dialog.h, ...) are found here
# first: each forwards to its Win32 class, so that the dialog code's includes are the same in
# both builds.
include_directories(BEFORE ${TOLVANE_SOURCE_DIR}/platform/window/win32/portable)
function(tolvane_add_layer name)
    add_library(${name} OBJECT)
    target_include_directories(${name} PUBLIC ${TOLVANE_SOURCE_DIR})
    target_compile_options(${name} PRIVATE ${TOLVANE_WARNINGS})
    set_property(DIRECTORY ${TOLVANE_SOURCE_DIR} APPEND PROPERTY TOLVANE_LAYERS ${name})
endfunction()

add_subdirectory(platform/text)
add_subdirectory(platform/win32)
add_subdirectory(platform/files/windows)
# The layers above the file layer name it as on Linux.
add_library(tolvane_files ALIAS tolvane_files_win32)
add_subdirectory(engine)
add_subdirectory(settings)
# The dialogs on Win32: the templates' tables of res/ (only they, without Qt) and the window
# framework that makes the system's own dialog templates of them; the resource script of res/
# needs the resource compiler (windres, named by the toolchain).
enable_language(RC)
add_subdirectory(res)
add_subdirectory(platform/window/win32)
# The help viewer, a window of our own on the window framework's side of the system.
add_subdirectory(platform/shell/win32)
# The form, the application and About, from the same sources as on Linux.
add_subdirectory(ui)

# As on Linux, the one archive of every layer's objects is what the suites link.
get_property(TOLVANE_LAYERS DIRECTORY ${TOLVANE_SOURCE_DIR} PROPERTY TOLVANE_LAYERS)
add_library(tolvane_windows_core STATIC)
target_link_libraries(tolvane_windows_core PUBLIC ${TOLVANE_LAYERS})

# The program, and the suite of the form through the real controls, link the whole file layer:
# the run and Undo need the rename road, the identities and the journals' store on Windows.
# OFF builds the layers and their own suites alone.
option(TOLVANE_WINDOWS_PROGRAM "Make tolvane.exe and the form's suite (needs the whole file layer)"
       ON)
if(TOLVANE_WINDOWS_PROGRAM)
    # A GUI program without a console window (WIN32: -mwindows), the C and C++ runtimes linked in
    # (the toolchain's -static), so that it needs no DLL beyond Windows' own; the resources of
    # res/tolvane.rc linked straight in.
    add_executable(tolvane WIN32 main.cpp)
    target_link_libraries(tolvane PRIVATE tolvane_windows_core tolvane_res_win32)
    target_compile_options(tolvane PRIVATE ${TOLVANE_WARNINGS})

    # The download: tolvane-<version>-windows-x64.zip, one folder holding the program (without
    # its debugging symbols), its help pages in help\ beside it and a short read-me, with the
    # line ends Windows' own editors expect.
    set(TOLVANE_DOWNLOAD tolvane-${PROJECT_VERSION}-windows-x64)
    set(TOLVANE_DOWNLOAD_ZIP ${CMAKE_BINARY_DIR}/${TOLVANE_DOWNLOAD}.zip)
    set(TOLVANE_DOWNLOAD_STAGE ${CMAKE_BINARY_DIR}/download)
    configure_file(${TOLVANE_SOURCE_DIR}/res/doc/ReadMe-windows.txt
                   ${CMAKE_BINARY_DIR}/ReadMe.txt @ONLY NEWLINE_STYLE WIN32)
    file(GLOB TOLVANE_HELP_PAGES CONFIGURE_DEPENDS ${TOLVANE_SOURCE_DIR}/res/help/*)
    set(stage ${TOLVANE_DOWNLOAD_STAGE}/${TOLVANE_DOWNLOAD})
    add_custom_command(OUTPUT ${TOLVANE_DOWNLOAD_ZIP}
        COMMAND ${CMAKE_COMMAND} -E rm -rf ${TOLVANE_DOWNLOAD_STAGE} ${TOLVANE_DOWNLOAD_ZIP}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${stage}/help
        COMMAND ${CMAKE_STRIP} -o ${stage}/tolvane.exe $<TARGET_FILE:tolvane>
        COMMAND ${CMAKE_COMMAND} -E copy ${TOLVANE_HELP_PAGES} ${stage}/help
        COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_BINARY_DIR}/ReadMe.txt ${stage}
        COMMAND ${CMAKE_COMMAND} -E chdir ${TOLVANE_DOWNLOAD_STAGE}
                ${CMAKE_COMMAND} -E tar cf ${TOLVANE_DOWNLOAD_ZIP} --format=zip ${TOLVANE_DOWNLOAD}
        DEPENDS tolvane ${TOLVANE_HELP_PAGES} ${CMAKE_BINARY_DIR}/ReadMe.txt
        COMMENT "The download, ${TOLVANE_DOWNLOAD}.zip"
        VERBATIM)
    add_custom_target(tolvane_download ALL DEPENDS ${TOLVANE_DOWNLOAD_ZIP})

    # The screenshot driver (scripts/screenshots-windows.sh), made only when named.
    add_subdirectory(scripts/screenshots-windows)
endif()

if(TOLVANE_BUILD_TESTS)
    enable_testing()
    # GoogleTest from its sources (Debian's googletest package), built with this compiler: no
    # Windows build of it is packaged. Its own threads are Windows', not winpthread's.
    set(TOLVANE_GOOGLETEST_SOURCE /usr/src/googletest
        CACHE PATH "GoogleTest's sources, built for Windows with the suites")
    set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
    set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
    set(gtest_disable_pthreads ON CACHE BOOL "" FORCE)
    add_subdirectory(${TOLVANE_GOOGLETEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
    add_subdirectory(tests/windows)
endif()
