#pragma once

// Our side of the Mbed TLS configuration, on top of the upstream defaults:
// the library's mutexes are the engine's own, installed at run time through
// mbedtls_threading_set_alt (see CryptoCore::install_library_threading).

#define MBEDTLS_THREADING_C
#define MBEDTLS_THREADING_ALT

// X.509 and TLS go through PSA crypto: with TLS 1.3 built, a TLS 1.2 client
// offers RSA-PSS signatures that only the PSA path can check, so a 1.2
// server choosing one would otherwise fail the handshake. The TLS module
// starts PSA crypto at its initialisation.
#define MBEDTLS_USE_PSA_CRYPTO
