# The Windows build, cross-made with mingw-w64 (cmake/toolchain-mingw64.cmake): the layers that
# stand on standard C++ and on Win32 alone, and their suites, which run under Wine
# (scripts/test-windows.sh). The top-level CMakeLists.txt hands over to this file before it
# looks for Qt, so the Linux build is the same with or without it.
#
# Each folder still lists its own sources; this file only says which folders make the Windows
# build and how a layer is made there.

# The warnings are the top-level file's, chosen by compiler (MinGW is GCC).

# Wide names and the Windows 10 API (FILE_ID_INFO, FindExInfoBasic) in every Win32 source;
# without NOMINMAX the system's min and max macros would break std::min and std::max.
set(TOLVANE_WIN32_DEFINITIONS UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX _WIN32_WINNT=0x0A00
                              WINVER=0x0A00)

set(TOLVANE_SOURCE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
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

# As on Linux, the one archive of every layer's objects is what the suites link.
get_property(TOLVANE_LAYERS DIRECTORY ${TOLVANE_SOURCE_DIR} PROPERTY TOLVANE_LAYERS)
add_library(tolvane_windows_core STATIC)
target_link_libraries(tolvane_windows_core PUBLIC ${TOLVANE_LAYERS})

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
