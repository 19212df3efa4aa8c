# Clipper2: polygon clipping and offsetting on double-precision paths
# (Geometry2D). Its headers report bad input by throwing only where exceptions
# are on; the library is built without them, like the engine code that
# includes those headers, so both sides share one definition of every inline
# function and a refused input is a silent empty result.
vantor_third_party_source(VANTOR_CLIPPER2_DIR clipper2-1.5.4
  https://github.com/AngusJohnson/Clipper2.git Clipper2_1.5.4)
set(VANTOR_CLIPPER2_LIB ${VANTOR_CLIPPER2_DIR}/CPP/Clipper2Lib)
vantor_third_party_library(vantor_clipper2
  SOURCES
    ${VANTOR_CLIPPER2_LIB}/src/clipper.engine.cpp
    ${VANTOR_CLIPPER2_LIB}/src/clipper.offset.cpp
    ${VANTOR_CLIPPER2_LIB}/src/clipper.rectclip.cpp
  INCLUDES ${VANTOR_CLIPPER2_LIB}/include)
target_compile_options(vantor_clipper2 PRIVATE -fno-exceptions)
