# FastLZ: the byte-aligned LZ77 kit behind the fast compression mode.
vantor_third_party_source(VANTOR_FASTLZ_DIR fastlz-0.5.0
  https://github.com/ariya/FastLZ.git 0.5.0)
vantor_third_party_library(vantor_fastlz
  SOURCES ${VANTOR_FASTLZ_DIR}/fastlz.c
  INCLUDES ${VANTOR_FASTLZ_DIR})
