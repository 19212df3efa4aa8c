#include "core/crypto/hashing_context.h"

#include "core/crypto/crypto_core.h"
#include "core/error/error_macros.h"
#include "core/object/class_db.h"

// One table row per hash type: how to make, drive and free its context.
namespace {
template <typename Ctx>
struct DigestOps {
	static void *make() { return memnew(Ctx); }
	static Error start(void *p_ctx) { return static_cast<Ctx *>(p_ctx)->start(); }
	static Error update(void *p_ctx, const uint8_t *p_src, uint64_t p_len) { return static_cast<Ctx *>(p_ctx)->update(p_src, p_len); }
	static Error finish(void *p_ctx, uint8_t *r_hash) { return static_cast<Ctx *>(p_ctx)->finish(r_hash); }
	static void free(void *p_ctx) { memdelete(static_cast<Ctx *>(p_ctx)); }
};

struct DigestKind {
	int size;
	void *(*make)();
	Error (*start)(void *);
	Error (*update)(void *, const uint8_t *, uint64_t);
	Error (*finish)(void *, uint8_t *);
	void (*free)(void *);
};

template <typename Ctx>
constexpr DigestKind digest_kind(int p_size) {
	return { p_size, DigestOps<Ctx>::make, DigestOps<Ctx>::start, DigestOps<Ctx>::update, DigestOps<Ctx>::finish, DigestOps<Ctx>::free };
}

constexpr DigestKind digest_kinds[] = {
	digest_kind<CryptoCore::MD5Context>(CryptoCore::MD5_SIZE),
	digest_kind<CryptoCore::SHA1Context>(CryptoCore::SHA1_SIZE),
	digest_kind<CryptoCore::SHA256Context>(CryptoCore::SHA256_SIZE),
};

const DigestKind *find_kind(HashingContext::HashType p_type) {
	const int i = int(p_type);
	return (i >= 0 && i < int(std::size(digest_kinds))) ? &digest_kinds[i] : nullptr;
}
} // namespace

int HashingContext::get_digest_size(HashType p_type) {
	const DigestKind *kind = find_kind(p_type);
	return kind ? kind->size : 0;
}

void HashingContext::_delete_ctx() {
	find_kind(type)->free(ctx);
	ctx = nullptr;
}

Error HashingContext::start(HashType p_type) {
	ERR_FAIL_COND_V(ctx != nullptr, ERR_ALREADY_IN_USE);
	type = p_type;
	const DigestKind *kind = find_kind(p_type);
	ctx = kind ? kind->make() : nullptr;
	ERR_FAIL_NULL_V(ctx, ERR_UNAVAILABLE);
	return kind->start(ctx);
}

Error HashingContext::update(const PackedByteArray &p_chunk) {
	ERR_FAIL_NULL_V(ctx, ERR_UNCONFIGURED);
	const int64_t len = p_chunk.size();
	ERR_FAIL_COND_V(len == 0, FAILED);
	return find_kind(type)->update(ctx, p_chunk.ptr(), uint64_t(len));
}

PackedByteArray HashingContext::finish() {
	ERR_FAIL_NULL_V(ctx, PackedByteArray());
	const DigestKind *kind = find_kind(type);
	PackedByteArray out;
	out.resize(kind->size);
	const Error err = kind->finish(ctx, out.ptrw());
	_delete_ctx();
	ERR_FAIL_COND_V(err != OK, PackedByteArray());
	return out;
}

HashingContext::~HashingContext() {
	if (ctx != nullptr) {
		_delete_ctx();
	}
}

void HashingContext::_bind_methods() {
	ClassDB::bind_method(D_METHOD("start", "type"), &HashingContext::start);
	ClassDB::bind_method(D_METHOD("update", "chunk"), &HashingContext::update);
	ClassDB::bind_method(D_METHOD("finish"), &HashingContext::finish);
	const StringName self = get_class_static();
	ClassDB::bind_integer_constant(self, "HashType", "HASH_MD5", HASH_MD5);
	ClassDB::bind_integer_constant(self, "HashType", "HASH_SHA1", HASH_SHA1);
	ClassDB::bind_integer_constant(self, "HashType", "HASH_SHA256", HASH_SHA256);
}
