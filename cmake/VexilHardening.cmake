# Hardening and reproducibility for every build of the suite, packaged or
# not, with the flags Debian's dpkg-buildflags gives a package built with
# hardening=+all: fortified calls, the strong stack protector, format checks,
# position-independent executables, read-only relocations bound at start.
# Each flag is added only where the compiler takes it, so another compiler or
# platform still builds.
include(CheckCXXCompilerFlag)
include(CheckLinkerFlag)
include(CheckPIESupported)

# Position-independent executables (CMAKE_POSITION_INDEPENDENT_CODE asks for
# them; this makes CMake pass -pie to the link as well).
check_pie_supported(LANGUAGES C CXX)

foreach(flag -fstack-protector-strong -fstack-clash-protection -fcf-protection -Werror=format-security)
  string(MAKE_C_IDENTIFIER "VEXIL_HAS${flag}" var)
  check_cxx_compiler_flag(${flag} ${var})
  if(${var})
    add_compile_options(${flag})
  endif()
endforeach()

# Fortified calls need the optimiser (glibc warns without it); the sanitizers
# check the same calls more closely and stand in for it there.
if(NOT VEXIL_SANITIZE AND NOT VEXIL_FUZZ)
  add_compile_definitions($<$<NOT:$<CONFIG:Debug>>:_FORTIFY_SOURCE=3>)
endif()

check_linker_flag(CXX "LINKER:-z,relro,-z,now" VEXIL_HAS_BIND_NOW)
if(VEXIL_HAS_BIND_NOW)
  add_link_options("LINKER:-z,relro,-z,now")
endif()

# No path of this machine in what the build makes: the source and build
# folders are named . and build in debug information, __FILE__ and
# assertions, so two builds of one commit in two folders give the same
# files. The build folder's map comes last: the compiler tries the last
# given map first, and the build folder may lie inside the source tree.
check_cxx_compiler_flag("-ffile-prefix-map=a=b" VEXIL_HAS_FILE_PREFIX_MAP)
if(VEXIL_HAS_FILE_PREFIX_MAP)
  add_compile_options("-ffile-prefix-map=${PROJECT_SOURCE_DIR}=." "-ffile-prefix-map=${PROJECT_BINARY_DIR}=build")
endif()
