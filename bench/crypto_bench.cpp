// The cost of the engine's crypto wrappers over calling Mbed TLS directly:
// SHA-256 and AES-CBC of 64 MiB through HashingContext and AESContext, and
// TLS over loopback TCP through StreamPeerTLS against plain TCP.

#include "core/crypto/aes_context.h"
#include "core/crypto/crypto.h"
#include "core/crypto/hashing_context.h"
#include "core/io/stream_peer_tls.h"
#include "core/object/class_db.h"
#include "core/string/string_name.h"
#include "modules/mbedtls/register_types.h"

#include <benchmark/benchmark.h>
#include <mbedtls/aes.h>
#include <mbedtls/sha256.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <vector>

static constexpr int64_t TOTAL = 64 << 20;
static constexpr int64_t CHUNK = 1 << 20;

static const std::vector<PackedByteArray> &chunks() {
	static std::vector<PackedByteArray> data = [] {
		std::vector<PackedByteArray> out;
		for (int64_t at = 0; at < TOTAL; at += CHUNK) {
			PackedByteArray c;
			c.resize(CHUNK);
			uint8_t *w = c.ptrw();
			for (int64_t i = 0; i < CHUNK; i++) {
				w[i] = uint8_t((at + i) * 2654435761u >> 13);
			}
			out.push_back(c);
		}
		return out;
	}();
	return data;
}

static void BM_SHA256_HashingContext(benchmark::State &state) {
	const auto &data = chunks();
	Ref<HashingContext> ctx = Ref<HashingContext>::instantiate();
	for (auto _ : state) {
		ctx->start(HashingContext::HASH_SHA256);
		for (const PackedByteArray &c : data) {
			ctx->update(c);
		}
		benchmark::DoNotOptimize(ctx->finish());
	}
	state.SetBytesProcessed(state.iterations() * TOTAL);
}
BENCHMARK(BM_SHA256_HashingContext)->Unit(benchmark::kMillisecond);

static void BM_SHA256_Library(benchmark::State &state) {
	const auto &data = chunks();
	for (auto _ : state) {
		mbedtls_sha256_context ctx;
		mbedtls_sha256_init(&ctx);
		mbedtls_sha256_starts(&ctx, 0);
		for (const PackedByteArray &c : data) {
			mbedtls_sha256_update(&ctx, c.ptr(), size_t(c.size()));
		}
		unsigned char out[32];
		mbedtls_sha256_finish(&ctx, out);
		mbedtls_sha256_free(&ctx);
		benchmark::DoNotOptimize(out);
	}
	state.SetBytesProcessed(state.iterations() * TOTAL);
}
BENCHMARK(BM_SHA256_Library)->Unit(benchmark::kMillisecond);

static PackedByteArray bytes_of(int p_len, uint8_t p_value) {
	PackedByteArray out;
	out.resize(p_len);
	memset(out.ptrw(), p_value, size_t(p_len));
	return out;
}

static void BM_AESCBC_AESContext(benchmark::State &state) {
	const auto &data = chunks();
	const PackedByteArray key = bytes_of(32, 7), iv = bytes_of(16, 9);
	Ref<AESContext> ctx = Ref<AESContext>::instantiate();
	for (auto _ : state) {
		ctx->start(AESContext::MODE_CBC_ENCRYPT, key, iv);
		for (const PackedByteArray &c : data) {
			benchmark::DoNotOptimize(ctx->update(c));
		}
		ctx->finish();
	}
	state.SetBytesProcessed(state.iterations() * TOTAL);
}
BENCHMARK(BM_AESCBC_AESContext)->Unit(benchmark::kMillisecond);

static void BM_AESCBC_Library(benchmark::State &state) {
	const auto &data = chunks();
	const PackedByteArray key = bytes_of(32, 7), iv0 = bytes_of(16, 9);
	std::vector<uint8_t> out(CHUNK);
	for (auto _ : state) {
		mbedtls_aes_context ctx;
		mbedtls_aes_init(&ctx);
		mbedtls_aes_setkey_enc(&ctx, key.ptr(), 256);
		unsigned char iv[16];
		memcpy(iv, iv0.ptr(), 16);
		for (const PackedByteArray &c : data) {
			// The wrapper hands back a fresh array per update: so does this.
			PackedByteArray result;
			result.resize(c.size());
			mbedtls_aes_crypt_cbc(&ctx, MBEDTLS_AES_ENCRYPT, size_t(c.size()), iv, c.ptr(), result.ptrw());
			benchmark::DoNotOptimize(result);
		}
		mbedtls_aes_free(&ctx);
	}
	state.SetBytesProcessed(state.iterations() * TOTAL);
}
BENCHMARK(BM_AESCBC_Library)->Unit(benchmark::kMillisecond);

// --- Loopback TCP ---

static constexpr int64_t STREAM_TOTAL = 32 << 20;
static constexpr int STREAM_CHUNK = 16384;

static void socket_pair(int &r_client, int &r_server) {
	const int listener = socket(AF_INET, SOCK_STREAM, 0);
	sockaddr_in addr = {};
	addr.sin_family = AF_INET;
	addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
	bind(listener, reinterpret_cast<sockaddr *>(&addr), sizeof(addr));
	listen(listener, 1);
	socklen_t len = sizeof(addr);
	getsockname(listener, reinterpret_cast<sockaddr *>(&addr), &len);
	r_client = socket(AF_INET, SOCK_STREAM, 0);
	connect(r_client, reinterpret_cast<sockaddr *>(&addr), sizeof(addr));
	r_server = accept(listener, nullptr, nullptr);
	close(listener);
	for (int fd : { r_client, r_server }) {
		fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
	}
}

class SocketPeer : public StreamPeer {
	int fd;

public:
	explicit SocketPeer(int p_fd) :
			fd(p_fd) {}
	~SocketPeer() override { close(fd); }
	Error put_partial_data(const uint8_t *p_data, int p_bytes, int &r_sent) override {
		const ssize_t n = send(fd, p_data, size_t(p_bytes), MSG_NOSIGNAL);
		r_sent = n > 0 ? int(n) : 0;
		return (n >= 0 || errno == EAGAIN) ? OK : FAILED;
	}
	Error get_partial_data(uint8_t *p_buffer, int p_bytes, int &r_received) override {
		const ssize_t n = recv(fd, p_buffer, size_t(p_bytes), 0);
		r_received = n > 0 ? int(n) : 0;
		return (n > 0 || (n < 0 && errno == EAGAIN)) ? OK : FAILED;
	}
	Error put_data(const uint8_t *p_data, int p_bytes) override {
		int sent = 0;
		return put_partial_data(p_data, p_bytes, sent);
	}
	Error get_data(uint8_t *p_buffer, int p_bytes) override {
		int got = 0;
		return get_partial_data(p_buffer, p_bytes, got);
	}
	int get_available_bytes() const override { return 0; }
};

// Moves STREAM_TOTAL bytes from one end to the other on one thread.
template <typename Writer, typename Reader>
static bool pump(Writer p_write, Reader p_read) {
	static std::vector<uint8_t> out(STREAM_CHUNK, 0x5A), in(STREAM_CHUNK);
	int64_t sent = 0, received = 0;
	while (received < STREAM_TOTAL) {
		if (sent < STREAM_TOTAL) {
			const int n = p_write(out.data(), int(std::min<int64_t>(STREAM_CHUNK, STREAM_TOTAL - sent)));
			if (n < 0) {
				return false;
			}
			sent += n;
		}
		const int n = p_read(in.data(), STREAM_CHUNK);
		if (n < 0) {
			return false;
		}
		received += n;
	}
	return true;
}

static void run_stream(benchmark::State &state, StreamPeer *p_client, StreamPeer *p_server) {
	for (auto _ : state) {
		const bool ok = pump([&](const uint8_t *p_data, int p_len) { int n = 0; return p_client->put_partial_data(p_data, p_len, n) == OK ? n : -1; },
				[&](uint8_t *p_data, int p_len) { int n = 0; return p_server->get_partial_data(p_data, p_len, n) == OK ? n : -1; });
		if (!ok) {
			state.SkipWithError("transfer failed");
			break;
		}
	}
	state.SetBytesProcessed(state.iterations() * STREAM_TOTAL);
}

static void BM_Stream_PlainTCP(benchmark::State &state) {
	int c, s;
	socket_pair(c, s);
	Ref<SocketPeer> client = Ref<SocketPeer>(memnew(SocketPeer(c)));
	Ref<SocketPeer> server = Ref<SocketPeer>(memnew(SocketPeer(s)));
	run_stream(state, client.ptr(), server.ptr());
}
BENCHMARK(BM_Stream_PlainTCP)->Unit(benchmark::kMillisecond);

static void BM_Stream_TLS(benchmark::State &state) {
	Ref<Crypto> crypto = Ref<Crypto>(Crypto::create());
	Ref<CryptoKey> key = crypto->generate_rsa(2048);
	Ref<X509Certificate> cert = crypto->generate_self_signed_certificate(key, "CN=localhost", "20200101000000", "20400101000000");
	int c, s;
	socket_pair(c, s);
	Ref<StreamPeerTLS> client = Ref<StreamPeerTLS>(StreamPeerTLS::create());
	Ref<StreamPeerTLS> server = Ref<StreamPeerTLS>(StreamPeerTLS::create());
	client->connect_to_stream(Ref<StreamPeer>(memnew(SocketPeer(c))), "localhost", TLSOptions::client(cert));
	server->accept_stream(Ref<StreamPeer>(memnew(SocketPeer(s))), TLSOptions::server(key, cert));
	for (int i = 0; i < 100000 && client->get_status() == StreamPeerTLS::STATUS_HANDSHAKING; i++) {
		client->poll();
		server->poll();
	}
	if (client->get_status() != StreamPeerTLS::STATUS_CONNECTED) {
		state.SkipWithError("handshake failed");
		return;
	}
	run_stream(state, client.ptr(), server.ptr());
}
BENCHMARK(BM_Stream_TLS)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv) {
	StringName::setup();
	initialize_mbedtls_module(MODULE_INITIALIZATION_LEVEL_CORE);
	benchmark::Initialize(&argc, argv);
	benchmark::RunSpecifiedBenchmarks();
	benchmark::Shutdown();
	uninitialize_mbedtls_module(MODULE_INITIALIZATION_LEVEL_CORE);
	ClassDB::cleanup();
	StringName::cleanup();
	return 0;
}
