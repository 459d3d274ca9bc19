# Cross-builds for 64-bit ARM Linux with Debian's cross compiler; the
# programs run under qemu-user with the cross sysroot. The guest's library
# path puts the sysroot first: arm64 libraries installed through multiarch
# (/lib/aarch64-linux-gnu, listed in the host's ld.so.cache) would otherwise
# pair the sysroot's dynamic loader with another build of libc, which hangs
# at the first thread.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
set(CMAKE_FIND_ROOT_PATH /usr/aarch64-linux-gnu)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-aarch64 -L /usr/aarch64-linux-gnu -E
                                 LD_LIBRARY_PATH=/usr/aarch64-linux-gnu/lib)
