#pragma once

// Our side of the Mbed TLS configuration, on top of the upstream defaults:
// the library's mutexes are the engine's own, installed at run time through
// mbedtls_threading_set_alt (see CryptoCore::install_library_threading).

#define MBEDTLS_THREADING_C
#define MBEDTLS_THREADING_ALT
