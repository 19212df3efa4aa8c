#include "core/os/keyboard.h"

#include "tests/core/string/unicode_error_capture.h"
#include "tests/test_utils.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string key_text(Key p_key) {
	return keycode_get_string(p_key).utf8().get_data();
}

} // namespace

TEST(KeyboardTest, KeyStringsJoinModifiersAndName) {
	struct Case {
		Key key;
		const char *expected;
	} cases[] = {
		{ KeyModifierMask::CTRL | KeyModifierMask::SHIFT | Key::A, "Ctrl+Shift+A" },
		{ KeyModifierMask::CTRL | KeyModifierMask::SHIFT | KeyModifierMask::META | KeyModifierMask::ALT | Key::A, "Ctrl+Alt+Shift+Windows+A" },
		{ KeyModifierMask::CMD_OR_CTRL | KeyModifierMask::CTRL | Key::ESCAPE, "Ctrl+Ctrl+Escape" },
		{ Key::NONE | KeyModifierMask::SHIFT, "Shift" },
		{ Key::NONE, "" },
		{ Key::CTRL, "Ctrl" },
		{ Key(0xE9), "\xc3\xa9" }, // no table entry: the character itself
		{ Key::KP_5, "Kp 5" },
		{ Key::KEYBOARD, "On-screen keyboard" },
		{ Key::KEY_0, "0" },
		{ Key::PLUS | KeyModifierMask::ALT, "Alt+Plus" },
		{ Key::UNKNOWN, "Unknown" },
		{ Key::SECTION, "Section" },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(key_text(c.key), c.expected) << std::hex << uint32_t(c.key);
	}
}

TEST(KeyboardTest, UnnamedInvalidCodeShowsAsReplacement) {
	UnicodeErrorCapture capture;
	EXPECT_EQ(key_text(Key(0xD800)), "\xef\xbf\xbd");
	EXPECT_EQ(capture.lines().size(), 1u);
}

TEST(KeyboardTest, EveryNamedKeyReadsBackFromItsName) {
	// Walk the codes that carry names: every special key range and Latin-1.
	int named = 0;
	for (uint32_t code = 1; code <= 0x7FFFFF; code = (code == 0xFF ? 0x400000 : code == 0x4000FF ? 0x7FFFFF : code + 1)) {
		const char *name = keycode_get_name(Key(code));
		if (!name[0]) {
			continue;
		}
		named++;
		EXPECT_EQ(key_text(Key(code)), name);
		EXPECT_EQ(keycode_from_string(name), Key(code)) << name;
		EXPECT_EQ(keycode_from_string(String("shift+") + name), Key(code) | KeyModifierMask::SHIFT) << name;
	}
	EXPECT_EQ(named, 191); // 192 entries, Ctrl named twice
}

TEST(KeyboardTest, KeyFromStringParsesModifiersCaseInsensitively) {
	struct Case {
		const char *text;
		Key expected;
	} cases[] = {
		{ "ctrl+shift+a", KeyModifierMask::CTRL | KeyModifierMask::SHIFT | Key::A },
		{ "Kp 5", Key::KP_5 },
		{ "kp ENTER", Key::KP_ENTER },
		{ "Ctrl+Nothing", Key::NONE | KeyModifierMask::CTRL },
		{ "", Key::NONE },
		{ "Plus", Key::PLUS },
		{ "+", Key::NONE }, // two empty parts
		{ "Windows+Alt+F35", KeyModifierMask::META | KeyModifierMask::ALT | Key::F35 },
		{ "Hyper+Shift+x", KeyModifierMask::SHIFT | Key::X }, // unknown modifier ignored
		{ "Shift", Key::SHIFT }, // the last part is the key
		{ "Ctrl", Key::CTRL },
		{ "a+", Key::NONE },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(keycode_from_string(c.text), c.expected) << c.text;
	}
}

TEST(KeyboardTest, UnicodeKeys) {
	struct Case {
		uint32_t code;
		bool unicode;
	} cases[] = {
		{ 0x400085, true }, // Kp Add
		{ 0x400001, false }, // Escape
		{ 0x40003E, false }, // F35
		{ 0x40003F, true },
		{ 0x400042, false }, // Menu
		{ 0x400043, false },
		{ 0x400044, true }, // no name
		{ 0x400045, false },
		{ 0x400046, true },
		{ 0x400047, true },
		{ 0x400048, false },
		{ 0x40004E, false },
		{ 0x40004F, true },
		{ 0x400053, true },
		{ 0x400054, false },
		{ 0x400070, false }, // Globe
		{ 0x400073, false }, // JIS Kana
		{ 0x400074, true },
		{ 0x7FFFFF, true }, // Unknown
		{ 0x41, true },
		{ 0, true },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(keycode_is_unicode(Key(c.code)), c.unicode) << std::hex << c.code;
	}
}

TEST(KeyboardTest, TypedCharactersToKeys) {
	EXPECT_EQ(keycode_for_char('a', Key::F1), Key::A);
	EXPECT_EQ(keycode_for_char('~', Key::F1), Key::ASCIITILDE);
	EXPECT_EQ(keycode_for_char(0xE9, Key::F1), Key::F1);
	EXPECT_EQ(keycode_for_char(0x1F, Key::F1), Key::F1);
	EXPECT_EQ(keycode_for_char(0x7F, Key::F1), Key::F1);
	EXPECT_EQ(key_label_for_char(0xE9, Key::F1), Key(0xC9));
	EXPECT_EQ(key_label_for_char(0x3B1, Key::F1), Key(0x391)); // Greek alpha
	EXPECT_EQ(key_label_for_char('z', Key::F1), Key::Z);
	EXPECT_EQ(key_label_for_char(0x09, Key::F1), Key::F1);
	EXPECT_EQ(key_label_for_char(0x7F, Key::F1), Key::F1);
	EXPECT_EQ(filter_printable_unicode(0x1F), 0u);
	EXPECT_EQ(filter_printable_unicode(0x7F), 0u);
	EXPECT_EQ(filter_printable_unicode(0x20), 0x20u);
	EXPECT_EQ(filter_printable_unicode(0x80), 0x80u);
}
