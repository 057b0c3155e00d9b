# Warnings for the project's own targets; third-party code is not affected.
add_library(vexil_warnings INTERFACE)
target_compile_options(vexil_warnings INTERFACE
  -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wno-sign-conversion
  -Wnon-virtual-dtor -Wold-style-cast -Wcast-align -Woverloaded-virtual
  -Wimplicit-fallthrough -Wformat=2
  $<$<BOOL:${VEXIL_WERROR}>:-Werror>)

# GCC 12 warns falsely of overlapping copies inside std::string when it
# inlines at -O2 and -O3: "literal" + std::string, and assigning a one-char
# literal (GCC bugs 105651 and 105329). The warning stays on in unoptimised
# builds, where it has no such false positives, and for every other compiler.
set(_vexil_gcc12 "$<AND:$<CXX_COMPILER_ID:GNU>,$<VERSION_GREATER_EQUAL:$<CXX_COMPILER_VERSION>,12>,$<VERSION_LESS:$<CXX_COMPILER_VERSION>,13>>")
target_compile_options(vexil_warnings INTERFACE
  $<$<AND:${_vexil_gcc12},$<NOT:$<CONFIG:Debug>>>:-Wno-restrict>)
unset(_vexil_gcc12)

if(VEXIL_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
  # Linked into every executable of the project (an object library is not
  # picked over like an archive, so the runtime finds the hooks).
  add_library(vexil_sanitizer_defaults OBJECT ${CMAKE_CURRENT_LIST_DIR}/sanitizer_defaults.cpp)
  link_libraries(vexil_sanitizer_defaults)
endif()

# vexil_library(name SOURCES ... [DEPS ...]): a static library of the project
# with its folder's parent on the include path, so headers are included as
# "platform/profile.h", "signproto/packets.h" and so on.
function(vexil_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;PRIVATE_DEPS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS} PRIVATE vexil_warnings ${ARG_PRIVATE_DEPS})
endfunction()

# vexil_program(name SOURCES ... [DEPS ...])
function(vexil_program name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE vexil_warnings ${ARG_DEPS})
  # The version that --version prints.
  target_compile_definitions(${name} PRIVATE VEXIL_VERSION="${PROJECT_VERSION}")
endfunction()
