#pragma once

// Our side of the Mbed TLS configuration, on top of the upstream defaults:
// the library's mutexes are the engine's own, installed at run time through
// mbedtls_threading_set_alt (see CryptoCore::install_library_threading).

#define MBEDTLS_THREADING_C
#define MBEDTLS_THREADING_ALT

// X.509 and TLS go through PSA crypto (TLS 1.3 needs it); the TLS module
// starts PSA crypto at its initialisation. This does not make the TLS 1.2
// code accept RSA-PSS: Mbed TLS 3.6 refuses a TLS 1.2 server's RSA-PSS
// signature whatever the configuration, although a client that also speaks
// TLS 1.3 offers it (see client_sig_algs in the TLS module).
#define MBEDTLS_USE_PSA_CRYPTO
