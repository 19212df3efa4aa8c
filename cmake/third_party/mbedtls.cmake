# Mbed TLS 3.6 (LTS): crypto, X.509 and TLS (1.2, 1.3, DTLS) in one static
# library, with the upstream default configuration plus our user config
# (threading through the engine's mutexes). Debian ships 2.28 only.
vantor_third_party_source(MBEDTLS_SOURCE_DIR mbedtls-3.6.6
  https://github.com/Mbed-TLS/mbedtls.git v3.6.6)
# The generated sources ship in library/, so its own CMake (which wants the
# test framework) is not needed.
file(GLOB VANTOR_MBEDTLS_SOURCES CONFIGURE_DEPENDS ${MBEDTLS_SOURCE_DIR}/library/*.c)
vantor_third_party_library(vantor_mbedtls
  SOURCES ${VANTOR_MBEDTLS_SOURCES}
  INCLUDES ${MBEDTLS_SOURCE_DIR}/include ${CMAKE_SOURCE_DIR}/core/crypto/mbedtls_config
  DEFINES "MBEDTLS_USER_CONFIG_FILE=\"vantor_mbedtls_config.h\"")
# library/ holds private headers for its own sources only.
target_include_directories(vantor_mbedtls PRIVATE ${MBEDTLS_SOURCE_DIR}/library)
