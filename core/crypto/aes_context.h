#pragma once

// AES-128/256 in ECB or CBC without padding, for scripts: whole 16-byte
// blocks only; in CBC the chaining value carries over between updates.

#include "core/crypto/crypto_core.h"
#include "core/object/ref_counted.h"
#include "core/variant/variant.h"

class AESContext : public RefCounted {
	VNCLASS(AESContext, RefCounted);

public:
	enum Mode {
		MODE_ECB_ENCRYPT,
		MODE_ECB_DECRYPT,
		MODE_CBC_ENCRYPT,
		MODE_CBC_DECRYPT,
		MODE_MAX,
	};

private:
	Mode mode = MODE_MAX;
	CryptoCore::AESContext ctx;
	PackedByteArray iv;

protected:
	static void _bind_methods();

public:
	Error start(Mode p_mode, const PackedByteArray &p_key, const PackedByteArray &p_iv = PackedByteArray());
	PackedByteArray update(const PackedByteArray &p_src);
	PackedByteArray get_iv_state();
	void finish();
};
