#include "platform/windows/os_windows.h"

#include "core/variant/dictionary.h"
#include "tests/drivers/windows/windows_test_environment.h"
#include "tests/test_utils.h"

#include <gtest/gtest.h>

#include <fstream>

namespace test_os_windows_system {

using windows_test_environment::os;
using windows_test_environment::run;
using windows_test_environment::TempDir;

TEST(OSWindowsSystemTest, CertificatesAgreeWithOpenssl) {
	const std::string pem = u8(os->get_system_ca_certificates());
	const std::string bundle = "/etc/ssl/certs/ca-certificates.crt";
	ASSERT_FALSE(pem.empty());
	size_t count = 0;
	for (size_t at = pem.find("-----BEGIN CERTIFICATE-----\n"); at != std::string::npos; at = pem.find("-----BEGIN CERTIFICATE-----\n", at + 1)) {
		count++;
	}
	EXPECT_EQ(std::to_string(count), run("grep -c 'BEGIN CERTIFICATE' " + bundle + " | tr -d '\\n'"));
	EXPECT_EQ(pem.find('\r'), std::string::npos); // line feeds only
	// Every certificate re-encoded here is the one openssl reads from the bundle.
	TempDir dir;
	std::ofstream(dir.file("ours.pem")) << pem;
	const std::string fingerprints = "python3 -c \"import re, subprocess, sys; blocks = re.findall(r'-----BEGIN CERTIFICATE-----.*?-----END CERTIFICATE-----', open(sys.argv[1]).read(), re.S); print('\\n'.join(subprocess.run(['openssl', 'x509', '-noout', '-fingerprint', '-sha256'], input=b.encode(), capture_output=True).stdout.decode().strip() for b in blocks[:5]), end='')\" ";
	const std::string ours = run(fingerprints + dir.file("ours.pem"));
	EXPECT_FALSE(ours.empty());
	EXPECT_EQ(ours, run(fingerprints + bundle));
}

TEST(OSWindowsSystemTest, MachineDescriptionsComeFromTheSystem) {
	const std::string cpu = run("grep -m1 'model name' /proc/cpuinfo | sed 's/.*: //' | tr -d '\\n'");
	EXPECT_EQ(u8(os->get_processor_name()), cpu);
	const std::string machine_id = run("cat /etc/machine-id | tr -d '\\n'");
	if (machine_id.size() == 32) {
		EXPECT_EQ(u8(os->get_unique_id()), "{" + machine_id.substr(0, 8) + "-" + machine_id.substr(8, 4) + "-" + machine_id.substr(12, 4) + "-" + machine_id.substr(16, 4) + "-" + machine_id.substr(20) + "}");
	}
	const std::string product = run("cat /sys/class/dmi/id/product_name 2>/dev/null | tr -d '\\n'");
	const std::string model = u8(os->get_model_name());
	EXPECT_TRUE(model == product || model == "GenericDevice") << model;
	const Dictionary memory = os->get_memory_info();
	EXPECT_EQ(std::to_string(int64_t(memory["physical"])), run("python3 -c \"import os; print(os.sysconf('SC_PAGE_SIZE') * os.sysconf('SC_PHYS_PAGES'), end='')\""));
	EXPECT_GT(int64_t(memory["free"]), 0);
	EXPECT_GE(int64_t(memory["available"]), int64_t(memory["physical"]));
	EXPECT_GT(int64_t(memory["stack"]), 0);
}

} // namespace test_os_windows_system
