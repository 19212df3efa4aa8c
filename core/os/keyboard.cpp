#include "core/os/keyboard.h"

#include "core/string/char_utils.h"

struct KeyCodeName {
	Key code;
	const char *name;
};

// Lookups walk the table in order and take the first match.
static const KeyCodeName keycode_name_table[] = {
	{ Key::ESCAPE, "Escape" },
	{ Key::TAB, "Tab" },
	{ Key::BACKTAB, "Backtab" },
	{ Key::BACKSPACE, "Backspace" },
	{ Key::ENTER, "Enter" },
	{ Key::KP_ENTER, "Kp Enter" },
	{ Key::INSERT, "Insert" },
	{ Key::KEY_DELETE, "Delete" },
	{ Key::PAUSE, "Pause" },
	{ Key::PRINT, "Print" },
	{ Key::SYSREQ, "SysReq" },
	{ Key::CLEAR, "Clear" },
	{ Key::HOME, "Home" },
	{ Key::END, "End" },
	{ Key::LEFT, "Left" },
	{ Key::UP, "Up" },
	{ Key::RIGHT, "Right" },
	{ Key::DOWN, "Down" },
	{ Key::PAGEUP, "PageUp" },
	{ Key::PAGEDOWN, "PageDown" },
	{ Key::SHIFT, "Shift" },
	{ Key::CTRL, "Ctrl" },
	{ Key::META, "Windows" },
	{ Key::CTRL, "Ctrl" },
	{ Key::ALT, "Alt" },
	{ Key::CAPSLOCK, "CapsLock" },
	{ Key::NUMLOCK, "NumLock" },
	{ Key::SCROLLLOCK, "ScrollLock" },
	{ Key::F1, "F1" },
	{ Key::F2, "F2" },
	{ Key::F3, "F3" },
	{ Key::F4, "F4" },
	{ Key::F5, "F5" },
	{ Key::F6, "F6" },
	{ Key::F7, "F7" },
	{ Key::F8, "F8" },
	{ Key::F9, "F9" },
	{ Key::F10, "F10" },
	{ Key::F11, "F11" },
	{ Key::F12, "F12" },
	{ Key::F13, "F13" },
	{ Key::F14, "F14" },
	{ Key::F15, "F15" },
	{ Key::F16, "F16" },
	{ Key::F17, "F17" },
	{ Key::F18, "F18" },
	{ Key::F19, "F19" },
	{ Key::F20, "F20" },
	{ Key::F21, "F21" },
	{ Key::F22, "F22" },
	{ Key::F23, "F23" },
	{ Key::F24, "F24" },
	{ Key::F25, "F25" },
	{ Key::F26, "F26" },
	{ Key::F27, "F27" },
	{ Key::F28, "F28" },
	{ Key::F29, "F29" },
	{ Key::F30, "F30" },
	{ Key::F31, "F31" },
	{ Key::F32, "F32" },
	{ Key::F33, "F33" },
	{ Key::F34, "F34" },
	{ Key::F35, "F35" },
	{ Key::KP_MULTIPLY, "Kp Multiply" },
	{ Key::KP_DIVIDE, "Kp Divide" },
	{ Key::KP_SUBTRACT, "Kp Subtract" },
	{ Key::KP_PERIOD, "Kp Period" },
	{ Key::KP_ADD, "Kp Add" },
	{ Key::KP_0, "Kp 0" },
	{ Key::KP_1, "Kp 1" },
	{ Key::KP_2, "Kp 2" },
	{ Key::KP_3, "Kp 3" },
	{ Key::KP_4, "Kp 4" },
	{ Key::KP_5, "Kp 5" },
	{ Key::KP_6, "Kp 6" },
	{ Key::KP_7, "Kp 7" },
	{ Key::KP_8, "Kp 8" },
	{ Key::KP_9, "Kp 9" },
	{ Key::MENU, "Menu" },
	{ Key::HYPER, "Hyper" },
	{ Key::HELP, "Help" },
	{ Key::BACK, "Back" },
	{ Key::FORWARD, "Forward" },
	{ Key::STOP, "Stop" },
	{ Key::REFRESH, "Refresh" },
	{ Key::VOLUMEDOWN, "VolumeDown" },
	{ Key::VOLUMEMUTE, "VolumeMute" },
	{ Key::VOLUMEUP, "VolumeUp" },
	{ Key::MEDIAPLAY, "MediaPlay" },
	{ Key::MEDIASTOP, "MediaStop" },
	{ Key::MEDIAPREVIOUS, "MediaPrevious" },
	{ Key::MEDIANEXT, "MediaNext" },
	{ Key::MEDIARECORD, "MediaRecord" },
	{ Key::HOMEPAGE, "HomePage" },
	{ Key::FAVORITES, "Favorites" },
	{ Key::SEARCH, "Search" },
	{ Key::STANDBY, "StandBy" },
	{ Key::OPENURL, "OpenURL" },
	{ Key::LAUNCHMAIL, "LaunchMail" },
	{ Key::LAUNCHMEDIA, "LaunchMedia" },
	{ Key::LAUNCH0, "Launch0" },
	{ Key::LAUNCH1, "Launch1" },
	{ Key::LAUNCH2, "Launch2" },
	{ Key::LAUNCH3, "Launch3" },
	{ Key::LAUNCH4, "Launch4" },
	{ Key::LAUNCH5, "Launch5" },
	{ Key::LAUNCH6, "Launch6" },
	{ Key::LAUNCH7, "Launch7" },
	{ Key::LAUNCH8, "Launch8" },
	{ Key::LAUNCH9, "Launch9" },
	{ Key::LAUNCHA, "LaunchA" },
	{ Key::LAUNCHB, "LaunchB" },
	{ Key::LAUNCHC, "LaunchC" },
	{ Key::LAUNCHD, "LaunchD" },
	{ Key::LAUNCHE, "LaunchE" },
	{ Key::LAUNCHF, "LaunchF" },
	{ Key::GLOBE, "Globe" },
	{ Key::KEYBOARD, "On-screen keyboard" },
	{ Key::JIS_EISU, "JIS Eisu" },
	{ Key::JIS_KANA, "JIS Kana" },
	{ Key::UNKNOWN, "Unknown" },
	{ Key::SPACE, "Space" },
	{ Key::EXCLAM, "Exclam" },
	{ Key::QUOTEDBL, "QuoteDbl" },
	{ Key::NUMBERSIGN, "NumberSign" },
	{ Key::DOLLAR, "Dollar" },
	{ Key::PERCENT, "Percent" },
	{ Key::AMPERSAND, "Ampersand" },
	{ Key::APOSTROPHE, "Apostrophe" },
	{ Key::PARENLEFT, "ParenLeft" },
	{ Key::PARENRIGHT, "ParenRight" },
	{ Key::ASTERISK, "Asterisk" },
	{ Key::PLUS, "Plus" },
	{ Key::COMMA, "Comma" },
	{ Key::MINUS, "Minus" },
	{ Key::PERIOD, "Period" },
	{ Key::SLASH, "Slash" },
	{ Key::KEY_0, "0" },
	{ Key::KEY_1, "1" },
	{ Key::KEY_2, "2" },
	{ Key::KEY_3, "3" },
	{ Key::KEY_4, "4" },
	{ Key::KEY_5, "5" },
	{ Key::KEY_6, "6" },
	{ Key::KEY_7, "7" },
	{ Key::KEY_8, "8" },
	{ Key::KEY_9, "9" },
	{ Key::COLON, "Colon" },
	{ Key::SEMICOLON, "Semicolon" },
	{ Key::LESS, "Less" },
	{ Key::EQUAL, "Equal" },
	{ Key::GREATER, "Greater" },
	{ Key::QUESTION, "Question" },
	{ Key::AT, "At" },
	{ Key::A, "A" },
	{ Key::B, "B" },
	{ Key::C, "C" },
	{ Key::D, "D" },
	{ Key::E, "E" },
	{ Key::F, "F" },
	{ Key::G, "G" },
	{ Key::H, "H" },
	{ Key::I, "I" },
	{ Key::J, "J" },
	{ Key::K, "K" },
	{ Key::L, "L" },
	{ Key::M, "M" },
	{ Key::N, "N" },
	{ Key::O, "O" },
	{ Key::P, "P" },
	{ Key::Q, "Q" },
	{ Key::R, "R" },
	{ Key::S, "S" },
	{ Key::T, "T" },
	{ Key::U, "U" },
	{ Key::V, "V" },
	{ Key::W, "W" },
	{ Key::X, "X" },
	{ Key::Y, "Y" },
	{ Key::Z, "Z" },
	{ Key::BRACKETLEFT, "BracketLeft" },
	{ Key::BACKSLASH, "BackSlash" },
	{ Key::BRACKETRIGHT, "BracketRight" },
	{ Key::ASCIICIRCUM, "AsciiCircum" },
	{ Key::UNDERSCORE, "UnderScore" },
	{ Key::QUOTELEFT, "QuoteLeft" },
	{ Key::BRACELEFT, "BraceLeft" },
	{ Key::BAR, "Bar" },
	{ Key::BRACERIGHT, "BraceRight" },
	{ Key::ASCIITILDE, "AsciiTilde" },
	{ Key::YEN, "Yen" },
	{ Key::SECTION, "Section" },
	{ Key::NONE, nullptr },
};
static_assert(std::size(keycode_name_table) == 193, "192 named keys and the end marker");

String keycode_get_string(Key p_code) {
	Vector<String> parts;
	const uint32_t code = uint32_t(p_code);
	if (code & uint32_t(KeyModifierMask::CMD_OR_CTRL)) {
		parts.push_back("Ctrl");
	}
	if (code & uint32_t(KeyModifierMask::CTRL)) {
		parts.push_back("Ctrl");
	}
	if (code & uint32_t(KeyModifierMask::ALT)) {
		parts.push_back("Alt");
	}
	if (code & uint32_t(KeyModifierMask::SHIFT)) {
		parts.push_back("Shift");
	}
	if (code & uint32_t(KeyModifierMask::META)) {
		parts.push_back("Windows");
	}

	const Key key = p_code & KeyModifierMask::CODE_MASK;
	if (key != Key::NONE) {
		const char *name = keycode_get_name(key);
		if (name[0]) {
			parts.push_back(name);
		} else {
			// Checked like any other code point: an invalid one becomes U+FFFD.
			const char32_t c = char32_t(key);
			String s;
			s.append_utf32(&c, 1);
			parts.push_back(s);
		}
	}
	return String("+").join(parts);
}

const char *keycode_get_name(Key p_keycode) {
	for (const KeyCodeName *kn = keycode_name_table; kn->name; kn++) {
		if (kn->code == p_keycode) {
			return kn->name;
		}
	}
	return "";
}

Key keycode_from_string(const String &p_code) {
	const Vector<String> parts = p_code.split("+", true);
	if (parts.is_empty()) {
		return Key::NONE;
	}

	Key keycode = Key::NONE;
	const String &name = parts[parts.size() - 1];
	for (const KeyCodeName *kn = keycode_name_table; kn->name; kn++) {
		if (name.nocasecmp_to(kn->name) == 0) {
			keycode = kn->code;
			break;
		}
	}

	for (int i = 0; i < parts.size() - 1; i++) {
		const String &part = parts[i];
		if (part.nocasecmp_to("Shift") == 0) {
			keycode |= KeyModifierMask::SHIFT;
		} else if (part.nocasecmp_to("Ctrl") == 0) {
			keycode |= KeyModifierMask::CTRL;
		} else if (part.nocasecmp_to("Windows") == 0) {
			keycode |= KeyModifierMask::META;
		} else if (part.nocasecmp_to("Alt") == 0) {
			keycode |= KeyModifierMask::ALT;
		}
	}
	return keycode;
}

bool keycode_is_unicode(Key p_keycode) {
	const uint32_t code = uint32_t(p_keycode);
	// Escape through F35.
	if (code >= uint32_t(Key::ESCAPE) && code <= uint32_t(Key::F35)) {
		return false;
	}
	// Named keys from Menu through JIS Kana; the unnamed codes among them
	// count as characters.
	switch (p_keycode) {
		case Key::MENU:
		case Key::HYPER:
		case Key::HELP:
			return false;
		default:
			break;
	}
	if ((code >= uint32_t(Key::BACK) && code <= uint32_t(Key::VOLUMEUP)) || (code >= uint32_t(Key::MEDIAPLAY) && code <= uint32_t(Key::JIS_KANA))) {
		return false;
	}
	return true;
}

char32_t filter_printable_unicode(char32_t p_char) {
	return (p_char < 0x20 || p_char == 0x7F) ? 0 : p_char;
}

Key keycode_for_char(char32_t p_char, Key p_keycode) {
	if (p_char >= 0x20 && p_char <= 0x7E) {
		return Key(unicode_to_upper(p_char));
	}
	return p_keycode;
}

Key key_label_for_char(char32_t p_char, Key p_keycode) {
	if (p_char < 0x20 || p_char == 0x7F) {
		return p_keycode;
	}
	return Key(unicode_to_upper(p_char));
}
