# Cross-compiling for 64-bit Windows with Debian's mingw-w64, posix thread model (the C++
# threads of GoogleTest need it). The runtime (libgcc, libstdc++, winpthreads) is linked
# statically so the programs need no DLL beyond those every Windows has.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR AMD64)

set(BRIX_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${BRIX_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${BRIX_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${BRIX_MINGW_TRIPLE}-windres)
set(CMAKE_ASM_COMPILER ${BRIX_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_AR ${BRIX_MINGW_TRIPLE}-ar CACHE FILEPATH "")
set(CMAKE_RANLIB ${BRIX_MINGW_TRIPLE}-ranlib CACHE FILEPATH "")

# The Windows libraries that scripts/windows-deps.sh builds; nothing of the host's is used.
if(NOT BRIX_WINDOWS_DEPS)
    get_filename_component(BRIX_WINDOWS_DEPS ${CMAKE_CURRENT_LIST_DIR}/../build-windows/deps
                           ABSOLUTE)
endif()
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES BRIX_WINDOWS_DEPS)
set(CMAKE_FIND_ROOT_PATH /usr/${BRIX_MINGW_TRIPLE} ${BRIX_WINDOWS_DEPS})
set(ENV{PKG_CONFIG_LIBDIR} ${BRIX_WINDOWS_DEPS}/lib/pkgconfig)
set(ENV{PKG_CONFIG_PATH} "")
# Its headers are found like the system's own (kissfft's pkg-config names only its subfolder).
set(CMAKE_C_STANDARD_INCLUDE_DIRECTORIES ${BRIX_WINDOWS_DEPS}/include)
set(CMAKE_CXX_STANDARD_INCLUDE_DIRECTORIES ${BRIX_WINDOWS_DEPS}/include)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static-libgcc -static-libstdc++ -static")

# Windows programs (the tests) run on this machine through Wine.
find_program(BRIX_WINE wine)
if(BRIX_WINE)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${BRIX_WINE})
endif()
