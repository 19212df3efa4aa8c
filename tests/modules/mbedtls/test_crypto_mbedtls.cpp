#include "modules/mbedtls/crypto_mbedtls.h"
#include "modules/mbedtls/register_types.h"

#include <gtest/gtest.h>

namespace test_crypto_mbedtls {

TEST(CryptoMbedTLSTest, Placeholder) {
	initialize_mbedtls_module(MODULE_INITIALIZATION_LEVEL_CORE);
	Ref<Crypto> crypto = Ref<Crypto>(Crypto::create());
	ASSERT_TRUE(crypto.is_valid());
	EXPECT_EQ(crypto->generate_random_bytes(1025).size(), 1025);
	uninitialize_mbedtls_module(MODULE_INITIALIZATION_LEVEL_CORE);
}

} // namespace test_crypto_mbedtls
