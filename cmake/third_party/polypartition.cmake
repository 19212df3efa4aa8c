# PolyPartition: hole removal, ear-clipping triangulation and Hertel-Mehlhorn
# convex partition (PolygonPartition). Built without exceptions like the
# engine code that includes its header.
vantor_third_party_source(VANTOR_POLYPARTITION_DIR polypartition-b000a4a
  https://github.com/ivanfratric/polypartition.git b000a4a)
vantor_third_party_library(vantor_polypartition
  SOURCES ${VANTOR_POLYPARTITION_DIR}/src/polypartition.cpp
  INCLUDES ${VANTOR_POLYPARTITION_DIR}/src)
target_compile_options(vantor_polypartition PRIVATE -fno-exceptions)
