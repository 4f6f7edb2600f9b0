# Cross-building for 64-bit Arm Linux with Debian's cross toolchain
# (g++-aarch64-linux-gnu); target programs run under qemu-user-static.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)

# The target's libraries and headers; a root given on the command line is
# searched as well.
set(KALVO_TARGET_SYSROOT /usr/aarch64-linux-gnu)
list(APPEND CMAKE_FIND_ROOT_PATH ${KALVO_TARGET_SYSROOT})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# qemu looks absolute paths up below its -L directory first: the build lays
# out there the target's dynamic loader and libraries, and its data
# directories (cmake/KalvoCross.cmake).
set(KALVO_EMULATOR_ROOT ${CMAKE_BINARY_DIR}/qemu-root)
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-aarch64-static -L ${KALVO_EMULATOR_ROOT})
