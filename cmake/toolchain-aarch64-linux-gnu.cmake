# Cross build for the target processor with Debian's aarch64-linux-gnu
# compilers, against the arm64 builds of liblog and GoogleTest installed
# beside the host's (dpkg --add-architecture arm64; scripts/install-deps.sh
# --cross). Programs built here run under qemu-user, so ctest and
# gtest_discover_tests work unchanged.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)

set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)

# Multiarch: the arm64 packages live in /usr/lib/aarch64-linux-gnu (liblog in
# its android/ subfolder, which cmake/ZvPlatform.cmake searches by this name)
# and share the host's /usr/include.
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)
set(CMAKE_FIND_ROOT_PATH /usr/aarch64-linux-gnu)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY BOTH)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE BOTH)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE BOTH)

# No -L prefix: the program's interpreter is then /lib/ld-linux-aarch64.so.1
# from libc6:arm64, and the arm64 C library installed with the packages is
# the one that loads. (With the cross sysroot's loader, qemu 7.2 hangs a
# dynamically linked program at its first thread creation.)
find_program(ZV_QEMU_AARCH64 qemu-aarch64 REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${ZV_QEMU_AARCH64})
