# Libraries Debian lacks or has too old come from ../shared/third_party, unchanged
# upstream releases at pinned versions; where that folder is absent, the same
# pinned release is fetched. They build as static libraries with warnings off.
include(FetchContent)
set(VANTOR_THIRD_PARTY_DIR "${CMAKE_SOURCE_DIR}/../shared/third_party" CACHE PATH
  "Folder of the pinned upstream releases of third-party libraries")
# One spelling of the folder in every clone, so ccache hashes the same paths.
get_filename_component(VANTOR_THIRD_PARTY_DIR "${VANTOR_THIRD_PARTY_DIR}" REALPATH)

# vantor_third_party_source(<out_var> <folder> <git_url> <git_tag>): the source
# root of one library, from the shared folder or fetched at the pinned tag.
function(vantor_third_party_source out folder url tag)
  if(EXISTS "${VANTOR_THIRD_PARTY_DIR}/${folder}")
    set(${out} "${VANTOR_THIRD_PARTY_DIR}/${folder}" PARENT_SCOPE)
    return()
  endif()
  string(MAKE_C_IDENTIFIER "tp_${folder}" id)
  FetchContent_Declare(${id} GIT_REPOSITORY ${url} GIT_TAG ${tag})
  FetchContent_GetProperties(${id})
  if(NOT ${id}_POPULATED)
    FetchContent_Populate(${id})
  endif()
  set(${out} "${${id}_SOURCE_DIR}" PARENT_SCOPE)
endfunction()

# vantor_third_party_library(<name> SOURCES ... [INCLUDES ...] [DEFINES ...]):
# a static library of outside code, built without our warnings (it is not ours
# to fix) and, like a system library, without sanitizer instrumentation: the
# engine's own instrumented code still checks every buffer it hands over.
function(vantor_third_party_library name)
  cmake_parse_arguments(T "" "" "SOURCES;INCLUDES;DEFINES" ${ARGN})
  add_library(${name} STATIC ${T_SOURCES})
  target_include_directories(${name} SYSTEM PUBLIC ${T_INCLUDES})
  if(T_DEFINES)
    target_compile_definitions(${name} PUBLIC ${T_DEFINES})
  endif()
  target_compile_options(${name} PRIVATE -w)
  set_target_properties(${name} PROPERTIES UNITY_BUILD OFF)
endfunction()
