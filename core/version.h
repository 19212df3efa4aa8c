#pragma once

// The engine build's version, shared by everything that reports it (the
// Engine's version info, the extension interface, crash reports).

#define VANTOR_VERSION_SHORT_NAME "vantor"
#define VANTOR_VERSION_NAME "Vantor Engine"
#define VANTOR_VERSION_MAJOR 4
#define VANTOR_VERSION_MINOR 6
#define VANTOR_VERSION_PATCH 3
#define VANTOR_VERSION_STATUS "stable"
#define VANTOR_VERSION_BUILD "official"
// Filled in by release builds; empty reads as "unknown".
#define VANTOR_VERSION_HASH ""
#define VANTOR_VERSION_TIMESTAMP 0

#define VANTOR_VERSION_HEX ((VANTOR_VERSION_MAJOR << 16) | (VANTOR_VERSION_MINOR << 8) | VANTOR_VERSION_PATCH)

#define VANTOR_STRINGIFY_(m_x) #m_x
#define VANTOR_STRINGIFY(m_x) VANTOR_STRINGIFY_(m_x)

// "4.6.3"
#define VANTOR_VERSION_NUMBER VANTOR_STRINGIFY(VANTOR_VERSION_MAJOR) "." VANTOR_STRINGIFY(VANTOR_VERSION_MINOR) "." VANTOR_STRINGIFY(VANTOR_VERSION_PATCH)
// "4.6.3.stable.official"
#define VANTOR_VERSION_FULL_BUILD VANTOR_VERSION_NUMBER "." VANTOR_VERSION_STATUS "." VANTOR_VERSION_BUILD
// "Vantor Engine v4.6.3.stable.official"
#define VANTOR_VERSION_FULL_NAME VANTOR_VERSION_NAME " v" VANTOR_VERSION_FULL_BUILD

#if defined(__aarch64__) || defined(_M_ARM64)
#define VANTOR_ARCHITECTURE_NAME "arm64"
#elif defined(__x86_64__) || defined(_M_X64)
#define VANTOR_ARCHITECTURE_NAME "x86_64"
#elif defined(__i386__) || defined(_M_IX86)
#define VANTOR_ARCHITECTURE_NAME "x86_32"
#elif defined(__arm__) || defined(_M_ARM)
#define VANTOR_ARCHITECTURE_NAME "arm32"
#elif defined(__riscv)
#define VANTOR_ARCHITECTURE_NAME "rv64"
#else
#define VANTOR_ARCHITECTURE_NAME "unknown"
#endif
