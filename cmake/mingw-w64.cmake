# Cross-compiling for 64-bit Windows with Debian's mingw-w64 (the -posix
# compilers: they give std::thread). Libraries, headers and CMake packages are
# looked for only under the MinGW root and the prefixes named, space or
# semicolon separated, in the environment variable TIVOZA_WINDOWS_PREFIXES
# (the cross-built Qt and PCRE2), so that nothing of the Linux host leaks in.
# The variable is read from the environment so that try_compile sees it too.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(TIVOZA_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${TIVOZA_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${TIVOZA_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${TIVOZA_MINGW_TRIPLE}-windres)

string(REPLACE " " ";" tivoza_windows_prefixes "$ENV{TIVOZA_WINDOWS_PREFIXES}")
set(CMAKE_FIND_ROOT_PATH /usr/${TIVOZA_MINGW_TRIPLE} ${tivoza_windows_prefixes})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# pkg-config reads the .pc files of the cross-built libraries only.
set(tivoza_pc_dirs "")
foreach(prefix IN LISTS tivoza_windows_prefixes)
  list(APPEND tivoza_pc_dirs ${prefix}/lib/pkgconfig)
endforeach()
string(REPLACE ";" ":" tivoza_pc_dirs "${tivoza_pc_dirs}")
set(ENV{PKG_CONFIG_LIBDIR} "${tivoza_pc_dirs}")
set(ENV{PKG_CONFIG_SYSROOT_DIR} "")
