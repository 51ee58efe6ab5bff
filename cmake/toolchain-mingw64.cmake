# Cross-builds Tolvane for 64-bit Windows with Debian's mingw-w64 (g++-mingw-w64-x86-64-posix,
# GCC 12). The posix flavour of the compiler is the one whose C++ runtime has std::thread and
# std::mutex; it takes them from winpthread. Everything of the compiler's own (libgcc,
# libstdc++, winpthread) is linked into the program, so that it needs nothing on the user's
# machine but the DLLs Windows itself carries.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(TOLVANE_MINGW x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${TOLVANE_MINGW}-gcc-posix)
set(CMAKE_CXX_COMPILER ${TOLVANE_MINGW}-g++-posix)
set(CMAKE_RC_COMPILER ${TOLVANE_MINGW}-windres)

# Headers and libraries of the target only; programs (cmake, the compilers) of the build machine.
set(CMAKE_FIND_ROOT_PATH /usr/${TOLVANE_MINGW})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# -static takes the static archives of libgcc, libstdc++ and winpthread; the system's own
# libraries (kernel32, advapi32, ...) are import libraries and stay DLLs.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

# The suites run under Wine where it is installed (CTest puts the emulator before each test).
find_program(TOLVANE_WINE NAMES wine wine64)
if(TOLVANE_WINE)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${TOLVANE_WINE})
endif()
