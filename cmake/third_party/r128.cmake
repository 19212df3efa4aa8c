# r128: signed 64.64 fixed-point arithmetic (the 3D Delaunay circumspheres).
# Header-only upstream; one generated unit holds its implementation.
vantor_third_party_source(VANTOR_R128_DIR r128-1.6.1
  https://github.com/fahickman/r128.git v1.6.1)
set(VANTOR_R128_IMPL ${CMAKE_BINARY_DIR}/third_party/r128_impl.c)
file(WRITE ${VANTOR_R128_IMPL}.in "#define R128_IMPLEMENTATION\n#include \"r128.h\"\n")
configure_file(${VANTOR_R128_IMPL}.in ${VANTOR_R128_IMPL} COPYONLY)
vantor_third_party_library(vantor_r128
  SOURCES ${VANTOR_R128_IMPL}
  INCLUDES ${VANTOR_R128_DIR})
