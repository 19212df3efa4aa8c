// Readers of the optional modules that take outside text: regular
// expression patterns, and keys and certificates in PEM or DER form.

#include "tests/fuzz/fuzz_targets.h"

#include "core/crypto/crypto_core.h"
#include "modules/mbedtls/crypto_mbedtls.h"
#include "modules/regex/regex.h"

#include <psa/crypto.h>

#include <cstring>

namespace fuzz {

// The first byte picks UTF-8 text or raw 32-bit code units, which reach the
// library unchecked (surrogates, values past U+10FFFF).
void regex(const uint8_t *p_data, size_t p_size) {
	if (p_size == 0) {
		return;
	}
	String pattern;
	if (p_data[0] & 1) {
		const size_t count = (p_size - 1) / 4;
		pattern.resize_unfilled(int64_t(count) + 1);
		char32_t *w = pattern.ptrw();
		for (size_t i = 0; i < count; i++) {
			uint32_t unit;
			memcpy(&unit, p_data + 1 + i * 4, 4);
			// A zero would end the text early; keep it as a character.
			w[i] = unit == 0 ? U'0' : char32_t(unit);
		}
		w[count] = 0;
	} else {
		pattern.append_utf8(reinterpret_cast<const char *>(p_data + 1), int64_t(p_size - 1));
	}
	Ref<RegEx> compiled = RegEx::create_from_string(pattern, false);
	if (compiled.is_valid() && compiled->is_valid()) {
		// Recompiling over live code frees the old code first.
		(void)compiled->compile(pattern + "|x", false);
	}
}

// The first byte picks the reader: a private or public key from text or a
// file (PEM or DER), or certificates from text or raw bytes (DER or PEM).
// What reads is written back out and read again.
void crypto_keys(const uint8_t *p_data, size_t p_size) {
	// As the module's start-up does: the library's locks are the engine's,
	// and nothing reads a key before they are in place.
	static const bool started = [] {
		CryptoCore::install_library_threading();
		return psa_crypto_init() == PSA_SUCCESS;
	}();
	if (!started || p_size == 0) {
		return;
	}
	const uint8_t mode = p_data[0] % 6;
	const uint8_t *data = p_data + 1;
	const size_t size = p_size - 1;
	String text;
	text.append_utf8(reinterpret_cast<const char *>(data), int64_t(size));
	if (mode < 4) {
		const bool public_only = mode & 1;
		Ref<CryptoKeyMbedTLS> key(memnew(CryptoKeyMbedTLS));
		Error err;
		if (mode < 2) {
			err = key->load_from_string(text, public_only);
		} else {
			const char *path = scratch_path(public_only ? "pub" : "key");
			if (!write_scratch(path, data, size)) {
				return;
			}
			err = key->load(String::utf8(path), public_only);
		}
		if (err == OK) {
			const String again = key->save_to_string(public_only);
			Ref<CryptoKeyMbedTLS> copy(memnew(CryptoKeyMbedTLS));
			(void)copy->load_from_string(again, public_only);
		}
		return;
	}
	Ref<X509CertificateMbedTLS> cert(memnew(X509CertificateMbedTLS));
	const Error err = mode == 4 ? cert->load_from_string(text) : cert->load_from_memory(data, int(size));
	if (err == OK) {
		Ref<X509CertificateMbedTLS> copy(memnew(X509CertificateMbedTLS));
		(void)copy->load_from_string(cert->save_to_string());
		(void)copy->get_chain_length();
	}
}

} // namespace fuzz
