#pragma once

// The library's mutex type under MBEDTLS_THREADING_ALT: a pointer to an
// engine Mutex, null until the init hook has made one.

typedef struct mbedtls_threading_mutex_t {
	void *mutex;
} mbedtls_threading_mutex_t;
