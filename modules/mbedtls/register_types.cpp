#include "modules/mbedtls/register_types.h"

#include "core/config/project_settings.h"
#include "core/crypto/crypto_core.h"
#include "core/error/error_macros.h"
#include "modules/mbedtls/crypto_mbedtls.h"
#include "modules/mbedtls/dtls_server_mbedtls.h"
#include "modules/mbedtls/packet_peer_mbed_dtls.h"
#include "modules/mbedtls/stream_peer_mbedtls.h"
#include "modules/mbedtls/tls_context_mbedtls.h"

#include <psa/crypto.h>

static bool module_active = false;

void initialize_mbedtls_module(ModuleInitializationLevel p_level) {
	if (p_level != MODULE_INITIALIZATION_LEVEL_CORE) {
		return;
	}
	if (ProjectSettings::get_singleton() != nullptr) {
		define_setting(TLSContextMbedTLS::TLS_V13_SETTING, true);
	}
	// The library's mutexes (and its global ones) are the engine's.
	CryptoCore::install_library_threading();
	const psa_status_t status = psa_crypto_init();
	ERR_FAIL_COND_MSG(status != PSA_SUCCESS, "Failed to initialize psa crypto. The mbedTLS modules will not work.");
	module_active = true;

	CryptoMbedTLS::initialize_crypto();
	StreamPeerMbedTLS::initialize_tls();
	PacketPeerMbedDTLS::initialize_dtls();
	DTLSServerMbedTLS::initialize_dtls_server();
}

void uninitialize_mbedtls_module(ModuleInitializationLevel p_level) {
	if (p_level != MODULE_INITIALIZATION_LEVEL_CORE || !module_active) {
		return;
	}
	mbedtls_psa_crypto_free();
	StreamPeerMbedTLS::finalize_tls();
	PacketPeerMbedDTLS::finalize_dtls();
	DTLSServerMbedTLS::finalize_dtls_server();
	CryptoMbedTLS::finalize_crypto();
	module_active = false;
}
