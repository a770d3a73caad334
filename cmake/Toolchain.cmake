# Compiler, linker and cache choices shared by every target.

# The cache keys leave out the folder: paths under the source root are hashed relative to it
# (base_dir) and the working folder is not hashed (hash_dir off), so a clone in another folder,
# such as CI's fresh one, reuses what was compiled from the same sources. The debug-prefix map
# keeps the debug info of such objects right: it names files relative to the source root.
find_program(HALYARD_CCACHE ccache)
if(HALYARD_CCACHE)
  set(CMAKE_CXX_COMPILER_LAUNCHER /usr/bin/env CCACHE_BASEDIR=${PROJECT_SOURCE_DIR}
      CCACHE_NOHASHDIR=1 CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
      ${HALYARD_CCACHE})
  add_compile_options(-fdebug-prefix-map=${PROJECT_SOURCE_DIR}=.)
endif()

# A fast linker matters more than anything else for the edit-test loop on two cores.
find_program(HALYARD_MOLD mold)
find_program(HALYARD_LLD ld.lld)
if(HALYARD_MOLD)
  add_link_options(-fuse-ld=mold)
elseif(HALYARD_LLD)
  add_link_options(-fuse-ld=lld)
endif()

# Less header parsing (docs/BUILD.md, "Build in one minute"): precompiled headers for the
# tests and the largest libraries, unity batches of test sources and generated sources. The
# fuzzing build (clang, instrumented) goes without both.
if(HALYARD_FUZZ)
  set(halyard_fast_default OFF)
else()
  set(halyard_fast_default ON)
endif()
# Clang's precompiled headers record the absolute paths of the headers they hold, so the compiler
# cache cannot reuse, in a clone in another folder, anything compiled against one; with clang the
# unity batches alone are nearly as fast (about 11 % more compile time on a cold build).
set(halyard_pch_default ${halyard_fast_default})
if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  set(halyard_pch_default OFF)
endif()
option(HALYARD_PCH "Precompiled headers for the tests and the largest libraries" ${halyard_pch_default})
option(HALYARD_UNITY "Unity batches of test sources and generated sources" ${halyard_fast_default})
set(HALYARD_UNITY_BATCH 16 CACHE STRING "Sources per unity batch")

add_compile_options(-Wall -Wextra -Wno-unused-parameter)
# The class library's interfaces overload virtual operations by argument list on purpose (one
# name, several forms, some overridden); GCC's -Wall does not warn of it, clang's does.
if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  add_compile_options(-Wno-overloaded-virtual)
endif()
# Line tables in Debug builds for the debugger. The test command builds without them
# (HALYARD_DEBUG_INFO=OFF): its fresh build is run once and read by no debugger, a crash's stack is
# named from the symbol table (core/ebStackTrace.cpp), and writing the line tables is about a
# tenth of its compile time.
option(HALYARD_DEBUG_INFO "Line tables (-g1) in Debug builds" ON)
if(HALYARD_DEBUG_INFO)
  set(CMAKE_CXX_FLAGS_DEBUG "-O0 -g1")
else()
  set(CMAKE_CXX_FLAGS_DEBUG "-O0")
endif()
set(CMAKE_CXX_FLAGS_RELEASE "-O2 -DNDEBUG")

if(HALYARD_TSAN)
  add_compile_options(-fsanitize=thread)
  add_link_options(-fsanitize=thread)
endif()
if(HALYARD_ASAN)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()

find_package(Threads REQUIRED)
