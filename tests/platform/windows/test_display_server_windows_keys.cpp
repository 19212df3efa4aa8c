// The Windows key tables, checked as tables.

#include "platform/windows/key_mapping_windows.h"

#include <gtest/gtest.h>

namespace test_display_server_windows_keys {

class WindowsKeyMappingTest : public testing::Test {
protected:
	void SetUp() override { WindowsKeyMapping::build_tables(); }
};

TEST_F(WindowsKeyMappingTest, TablesHoldEveryEntryOnceAndRebuildingChangesNothing) {
	EXPECT_EQ(WindowsKeyMapping::virtual_key_count(), 149);
	EXPECT_EQ(WindowsKeyMapping::scan_code_count(), 102);
	EXPECT_EQ(WindowsKeyMapping::extended_scan_code_count(), 40);
	WindowsKeyMapping::build_tables();
	EXPECT_EQ(WindowsKeyMapping::virtual_key_count(), 149);
	EXPECT_EQ(WindowsKeyMapping::scan_code_count(), 102);
}

TEST_F(WindowsKeyMappingTest, VirtualKeys) {
	struct Case {
		uint32_t vk;
		Key key;
	};
	const Case cases[] = {
	    {0x30, Key::KEY_0},
	    {0x39, Key::KEY_9},
	    {0x41, Key::A},
	    {0x5A, Key::Z},
	    {0x60, Key::KP_0},
	    {0x69, Key::KP_9},
	    {0x70, Key::F1},
	    {0x87, Key::F24},
	    {0x08, Key::BACKSPACE},
	    {0x0D, Key::ENTER},
	    {0x2E, Key::KEY_DELETE},
	    {0x5C, Key::META},
	    {0x6E, Key::KP_PERIOD},
	    {0x92, Key::EQUAL},
	    {0xA5, Key::ALT},
	    {0xB7, Key::LAUNCH1},
	    {0xC0, Key::QUOTELEFT},
	    {0xE2, Key::BAR},
	    {0xFE, Key::CLEAR},
	    {0x07, Key::UNKNOWN},
	    {0x88, Key::UNKNOWN},
	    {0xFF, Key::UNKNOWN},
	};
	for (const Case &c : cases) {
		EXPECT_EQ(WindowsKeyMapping::key_from_virtual_key(c.vk), c.key) << std::hex << c.vk;
	}
}

TEST_F(WindowsKeyMappingTest, ScanCodes) {
	struct Case {
		uint32_t scan;
		bool extended;
		Key key;
		KeyLocation location;
	};
	const Case cases[] = {
	    {0x1D, true, Key::CTRL, KeyLocation::RIGHT},
	    {0x1D, false, Key::CTRL, KeyLocation::LEFT},
	    {0x38, true, Key::ALT, KeyLocation::RIGHT},
	    {0x1C, true, Key::KP_ENTER, KeyLocation::UNSPECIFIED},
	    {0x1C, false, Key::ENTER, KeyLocation::UNSPECIFIED},
	    {0x4C, false, Key::KP_5, KeyLocation::UNSPECIFIED},
	    {0x7F, false, Key::NONE, KeyLocation::UNSPECIFIED},
	    {0x2A, false, Key::SHIFT, KeyLocation::LEFT},
	    {0x36, false, Key::SHIFT, KeyLocation::RIGHT},
	    {0x5B, true, Key::META, KeyLocation::LEFT},
	    {0x5C, true, Key::META, KeyLocation::RIGHT},
	    {0x10, false, Key::Q, KeyLocation::UNSPECIFIED},
	    {0x02, false, Key::KEY_1, KeyLocation::UNSPECIFIED},
	    {0x44, false, Key::F10, KeyLocation::UNSPECIFIED},
	    {0x6E, false, Key::F23, KeyLocation::UNSPECIFIED},
	    {0x76, false, Key::F24, KeyLocation::UNSPECIFIED},
	    {0x56, false, Key::SECTION, KeyLocation::UNSPECIFIED},
	    {0x48, true, Key::UP, KeyLocation::UNSPECIFIED},
	    {0x48, false, Key::KP_8, KeyLocation::UNSPECIFIED},
	    {0x78, true, Key::MEDIARECORD, KeyLocation::UNSPECIFIED},
	};
	for (const Case &c : cases) {
		EXPECT_EQ(WindowsKeyMapping::key_from_scan_code(c.scan, c.extended), c.key) << std::hex << c.scan << " " << c.extended;
		EXPECT_EQ(WindowsKeyMapping::location_from_scan_code(c.scan, c.extended), c.location) << std::hex << c.scan << " " << c.extended;
	}
}

TEST_F(WindowsKeyMappingTest, ReverseTableKeepsTheLastScanCode) {
	struct Case {
		Key key;
		uint32_t scan;
	};
	const Case cases[] = {{Key::SHIFT, 0x36}, {Key::META, 0x5C}, {Key::KP_ENTER, 0}, {Key::A, 0x1E}, {Key::F24, 0x76}, {Key::UNKNOWN, 0}};
	for (const Case &c : cases) {
		EXPECT_EQ(WindowsKeyMapping::scan_code_from_key(c.key), c.scan) << uint32_t(c.key);
	}
}

TEST_F(WindowsKeyMappingTest, ExtendedVirtualKeys) {
	for (uint32_t vk = 0; vk < 0x100; vk++) {
		bool expected = (vk >= 0x21 && vk <= 0x28) || vk == 0x2D || vk == 0x2E;
		EXPECT_EQ(WindowsKeyMapping::is_extended_virtual_key(vk), expected) << std::hex << vk;
	}
}

} // namespace test_display_server_windows_keys
