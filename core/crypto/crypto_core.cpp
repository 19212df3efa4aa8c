#include "core/crypto/crypto_core.h"

#include "core/error/error_macros.h"
#include "core/os/memory.h"
#include "core/os/mutex.h"
#include "core/os/os.h"
#include "core/string/ustring.h"
#include "core/string/vformat.h"
#include "core/templates/vector.h"

#include <mbedtls/aes.h>
#include <mbedtls/base64.h>
#include <mbedtls/build_info.h>
#include <mbedtls/ctr_drbg.h>
#include <mbedtls/entropy.h>
#include <mbedtls/md5.h>
#include <mbedtls/platform_util.h>
#include <mbedtls/sha1.h>
#include <mbedtls/sha256.h>
#include <mbedtls/threading.h>

#include <atomic>
#include <cstring>

// The system may carry an older Mbed TLS (Debian has 2.28); its headers must
// never stand in for the pinned release we build and link.
static_assert(MBEDTLS_VERSION_NUMBER == 0x03060600, "Mbed TLS headers are not those of the pinned 3.6.6 release");
static_assert(CryptoCore::RandomGenerator::MAX_REQUEST == MBEDTLS_CTR_DRBG_MAX_REQUEST);

// Zero-filled, so a context freed without ever being set up is harmless.
template <typename T>
static T *memalloc_context() {
	void *mem = Memory::alloc_static(sizeof(T));
	memset(mem, 0, sizeof(T));
	return static_cast<T *>(mem);
}

// --- Library threading over engine mutexes ---

static void vantor_mbedtls_mutex_init(mbedtls_threading_mutex_t *p_mutex) {
	if (p_mutex != nullptr) {
		p_mutex->mutex = memnew(Mutex);
	}
}

static void vantor_mbedtls_mutex_free(mbedtls_threading_mutex_t *p_mutex) {
	if (p_mutex != nullptr && p_mutex->mutex != nullptr) {
		memdelete(static_cast<Mutex *>(p_mutex->mutex));
		p_mutex->mutex = nullptr;
	}
}

static int vantor_mbedtls_mutex_lock(mbedtls_threading_mutex_t *p_mutex) {
	if (p_mutex == nullptr || p_mutex->mutex == nullptr) {
		return MBEDTLS_ERR_THREADING_BAD_INPUT_DATA;
	}
	static_cast<Mutex *>(p_mutex->mutex)->lock();
	return 0;
}

static int vantor_mbedtls_mutex_unlock(mbedtls_threading_mutex_t *p_mutex) {
	if (p_mutex == nullptr || p_mutex->mutex == nullptr) {
		return MBEDTLS_ERR_THREADING_BAD_INPUT_DATA;
	}
	static_cast<Mutex *>(p_mutex->mutex)->unlock();
	return 0;
}

static BinaryMutex threading_install_mutex;
static std::atomic<bool> threading_installed = false;

void CryptoCore::install_library_threading() {
	MutexLock lock(threading_install_mutex);
	if (threading_installed) {
		return;
	}
	mbedtls_threading_set_alt(vantor_mbedtls_mutex_init, vantor_mbedtls_mutex_free, vantor_mbedtls_mutex_lock, vantor_mbedtls_mutex_unlock);
	threading_installed = true;
}

void CryptoCore::remove_library_threading() {
	MutexLock lock(threading_install_mutex);
	if (!threading_installed) {
		return;
	}
	// Frees the global mutexes; the hooks stay, so contexts still alive can
	// release theirs.
	mbedtls_threading_free_alt();
	threading_installed = false;
}

bool CryptoCore::is_library_threading_installed() {
	return threading_installed;
}

// --- One-shot digests and Base64 ---

Error CryptoCore::md5(const uint8_t *p_src, uint64_t p_src_len, uint8_t r_hash[MD5_SIZE]) {
	return mbedtls_md5(p_src, size_t(p_src_len), r_hash) ? FAILED : OK;
}

Error CryptoCore::sha1(const uint8_t *p_src, uint64_t p_src_len, uint8_t r_hash[SHA1_SIZE]) {
	return mbedtls_sha1(p_src, size_t(p_src_len), r_hash) ? FAILED : OK;
}

Error CryptoCore::sha256(const uint8_t *p_src, uint64_t p_src_len, uint8_t r_hash[SHA256_SIZE]) {
	return mbedtls_sha256(p_src, size_t(p_src_len), r_hash, /* is224 */ 0) ? FAILED : OK;
}

String CryptoCore::b64_encode_str(const uint8_t *p_src, uint64_t p_src_len) {
	// Room for the padded text and its terminating zero.
	const uint64_t b64len = p_src_len / 3 * 4 + 5;
	Vector<uint8_t> b64buff;
	b64buff.resize(int64_t(b64len));
	uint8_t *w = b64buff.ptrw();
	size_t strlen = 0;
	if (mbedtls_base64_encode(w, size_t(b64len), &strlen, p_src, size_t(p_src_len)) != 0) {
		return String();
	}
	w[strlen] = 0;
	return String::utf8(reinterpret_cast<const char *>(w), int64_t(strlen));
}

Error CryptoCore::b64_decode(uint8_t *r_dst, uint64_t p_dst_len, uint64_t *r_len, const uint8_t *p_src, uint64_t p_src_len) {
	size_t len = 0;
	const int ret = mbedtls_base64_decode(r_dst, size_t(p_dst_len), &len, p_src, size_t(p_src_len));
	*r_len = len;
	return ret ? FAILED : OK;
}

// --- Digest contexts: one body for the three library families ---

template <typename Ctx, void (*Init)(Ctx *)>
static void *digest_new() {
	Ctx *ctx = memalloc_context<Ctx>();
	Init(ctx);
	return ctx;
}

template <typename Ctx, void (*Free)(Ctx *)>
static void digest_delete(void *p_ctx) {
	Free(static_cast<Ctx *>(p_ctx));
	Memory::free_static(p_ctx);
}

static int sha256_starts(mbedtls_sha256_context *p_ctx) {
	return mbedtls_sha256_starts(p_ctx, /* is224 */ 0);
}

#define VANTOR_DIGEST_CONTEXT(m_class, m_ctx, m_prefix, m_starts, m_size)                                       \
	CryptoCore::m_class::m_class() {                                                                              \
		ctx = digest_new<m_ctx, m_prefix##_init>();                                          \
	}                                                                                                             \
	CryptoCore::m_class::~m_class() {                                                                             \
		digest_delete<m_ctx, m_prefix##_free>(ctx);                                                               \
	}                                                                                                             \
	Error CryptoCore::m_class::start() {                                                                          \
		return m_starts(static_cast<m_ctx *>(ctx)) ? FAILED : OK;                                                 \
	}                                                                                                             \
	Error CryptoCore::m_class::update(const uint8_t *p_src, uint64_t p_len) {                                     \
		return m_prefix##_update(static_cast<m_ctx *>(ctx), p_src, size_t(p_len)) ? FAILED : OK;                  \
	}                                                                                                             \
	Error CryptoCore::m_class::finish(uint8_t r_hash[m_size]) {                                                   \
		return m_prefix##_finish(static_cast<m_ctx *>(ctx), r_hash) ? FAILED : OK;                                \
	}

VANTOR_DIGEST_CONTEXT(MD5Context, mbedtls_md5_context, mbedtls_md5, mbedtls_md5_starts, MD5_SIZE)
VANTOR_DIGEST_CONTEXT(SHA1Context, mbedtls_sha1_context, mbedtls_sha1, mbedtls_sha1_starts, SHA1_SIZE)
VANTOR_DIGEST_CONTEXT(SHA256Context, mbedtls_sha256_context, mbedtls_sha256, sha256_starts, SHA256_SIZE)

#undef VANTOR_DIGEST_CONTEXT

// --- AES ---

CryptoCore::AESContext::AESContext() {
	ctx = memalloc_context<mbedtls_aes_context>();
	mbedtls_aes_init(static_cast<mbedtls_aes_context *>(ctx));
}

CryptoCore::AESContext::~AESContext() {
	// No key schedule may remain in freed memory.
	mbedtls_aes_free(static_cast<mbedtls_aes_context *>(ctx));
	mbedtls_platform_zeroize(ctx, sizeof(mbedtls_aes_context));
	Memory::free_static(ctx);
}

Error CryptoCore::AESContext::set_encode_key(const uint8_t *p_key, int p_bits) {
	return mbedtls_aes_setkey_enc(static_cast<mbedtls_aes_context *>(ctx), p_key, unsigned(p_bits)) ? FAILED : OK;
}

Error CryptoCore::AESContext::set_decode_key(const uint8_t *p_key, int p_bits) {
	return mbedtls_aes_setkey_dec(static_cast<mbedtls_aes_context *>(ctx), p_key, unsigned(p_bits)) ? FAILED : OK;
}

Error CryptoCore::AESContext::encrypt_ecb(const uint8_t p_src[BLOCK_SIZE], uint8_t r_dst[BLOCK_SIZE]) {
	return mbedtls_aes_crypt_ecb(static_cast<mbedtls_aes_context *>(ctx), MBEDTLS_AES_ENCRYPT, p_src, r_dst) ? FAILED : OK;
}

Error CryptoCore::AESContext::decrypt_ecb(const uint8_t p_src[BLOCK_SIZE], uint8_t r_dst[BLOCK_SIZE]) {
	return mbedtls_aes_crypt_ecb(static_cast<mbedtls_aes_context *>(ctx), MBEDTLS_AES_DECRYPT, p_src, r_dst) ? FAILED : OK;
}

Error CryptoCore::AESContext::encrypt_cbc(uint64_t p_length, uint8_t r_iv[BLOCK_SIZE], const uint8_t *p_src, uint8_t *r_dst) {
	if (p_length % BLOCK_SIZE) {
		return FAILED;
	}
	return mbedtls_aes_crypt_cbc(static_cast<mbedtls_aes_context *>(ctx), MBEDTLS_AES_ENCRYPT, size_t(p_length), r_iv, p_src, r_dst) ? FAILED : OK;
}

Error CryptoCore::AESContext::decrypt_cbc(uint64_t p_length, uint8_t r_iv[BLOCK_SIZE], const uint8_t *p_src, uint8_t *r_dst) {
	if (p_length % BLOCK_SIZE) {
		return FAILED;
	}
	return mbedtls_aes_crypt_cbc(static_cast<mbedtls_aes_context *>(ctx), MBEDTLS_AES_DECRYPT, size_t(p_length), r_iv, p_src, r_dst) ? FAILED : OK;
}

Error CryptoCore::AESContext::encrypt_cfb(uint64_t p_length, uint8_t p_iv[BLOCK_SIZE], const uint8_t *p_src, uint8_t *r_dst) {
	size_t iv_off = 0;
	return mbedtls_aes_crypt_cfb128(static_cast<mbedtls_aes_context *>(ctx), MBEDTLS_AES_ENCRYPT, size_t(p_length), &iv_off, p_iv, p_src, r_dst) ? FAILED : OK;
}

Error CryptoCore::AESContext::decrypt_cfb(uint64_t p_length, uint8_t p_iv[BLOCK_SIZE], const uint8_t *p_src, uint8_t *r_dst) {
	size_t iv_off = 0;
	return mbedtls_aes_crypt_cfb128(static_cast<mbedtls_aes_context *>(ctx), MBEDTLS_AES_DECRYPT, size_t(p_length), &iv_off, p_iv, p_src, r_dst) ? FAILED : OK;
}

// --- Random generator ---

int CryptoCore::RandomGenerator::_entropy_poll(void *p_data, unsigned char *r_buffer, size_t p_len, size_t *r_len) {
	VN_UNUSED(p_data);
	*r_len = 0;
	OS *os = OS::get_singleton();
	ERR_FAIL_NULL_V(os, MBEDTLS_ERR_ENTROPY_SOURCE_FAILED);
	const Error err = os->get_entropy(r_buffer, int(p_len));
	ERR_FAIL_COND_V(err, MBEDTLS_ERR_ENTROPY_SOURCE_FAILED);
	*r_len = p_len;
	return 0;
}

CryptoCore::RandomGenerator::RandomGenerator() {
	// The accumulator and the generator lock through the library's hooks.
	install_library_threading();
	mbedtls_entropy_context *e = memalloc_context<mbedtls_entropy_context>();
	// Adds the library's platform source (the system's generator).
	mbedtls_entropy_init(e);
	// The OS layer's source joins when there is an OS layer to ask.
	if (OS::get_singleton() != nullptr) {
		mbedtls_entropy_add_source(e, &_entropy_poll, nullptr, 256, MBEDTLS_ENTROPY_SOURCE_STRONG);
	}
	entropy = e;
	ctx = memalloc_context<mbedtls_ctr_drbg_context>();
	mbedtls_ctr_drbg_init(static_cast<mbedtls_ctr_drbg_context *>(ctx));
}

CryptoCore::RandomGenerator::~RandomGenerator() {
	mbedtls_ctr_drbg_free(static_cast<mbedtls_ctr_drbg_context *>(ctx));
	Memory::free_static(ctx);
	mbedtls_entropy_free(static_cast<mbedtls_entropy_context *>(entropy));
	Memory::free_static(entropy);
}

Error CryptoCore::RandomGenerator::init() {
	const int ret = mbedtls_ctr_drbg_seed(static_cast<mbedtls_ctr_drbg_context *>(ctx), mbedtls_entropy_func, entropy, nullptr, 0);
	ERR_FAIL_COND_V_MSG(ret, FAILED, vformat(" failed\n  ! mbedtls_ctr_drbg_seed returned an error %d.", ret));
	return OK;
}

Error CryptoCore::RandomGenerator::get_random_bytes(uint8_t *r_buffer, uint64_t p_bytes) {
	ERR_FAIL_NULL_V(ctx, ERR_UNCONFIGURED);
	// One library request: it refuses more than MAX_REQUEST bytes, and an
	// unseeded generator has no lock to take.
	const int ret = p_bytes > MAX_REQUEST ? MBEDTLS_ERR_CTR_DRBG_REQUEST_TOO_BIG : mbedtls_ctr_drbg_random(ctx, r_buffer, size_t(p_bytes));
	ERR_FAIL_COND_V_MSG(ret, FAILED, vformat("mbedtls_ctr_drbg_random returned an error %d.", ret));
	return OK;
}
