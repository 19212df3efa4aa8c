#pragma once

// An MD5, SHA-1 or SHA-256 digest of data handed over in pieces; its
// HashType is the hash vocabulary of the whole cryptography interface.

#include "core/object/ref_counted.h"
#include "core/variant/variant.h"

class HashingContext : public RefCounted {
	VNCLASS(HashingContext, RefCounted);

public:
	enum HashType {
		HASH_MD5,
		HASH_SHA1,
		HASH_SHA256,
	};

	// Digest size in bytes; 0 for an unknown type.
	static int get_digest_size(HashType p_type);

private:
	void *ctx = nullptr; // a CryptoCore digest context; set exactly while started
	HashType type = HASH_MD5;

	void _delete_ctx();

protected:
	static void _bind_methods();

public:
	Error start(HashType p_type);
	Error update(const PackedByteArray &p_chunk);
	// The run ends whatever the result.
	PackedByteArray finish();

	HashingContext() {}
	~HashingContext();
};
