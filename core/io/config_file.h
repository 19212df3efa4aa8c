#pragma once

// ConfigFile: named sections of key/value pairs, kept in insertion order so a
// file written back keeps its layout. A section exists only while it holds a
// key, and a Nil value is never stored: setting one erases the key.

#include "core/object/ref_counted.h"
#include "core/templates/hash_map.h"
#include "core/variant/variant_parser.h"

class FileAccess;
template <typename T>
class Ref;

class ConfigFile : public RefCounted {
	VNCLASS(ConfigFile, RefCounted);

	// Section name -> key -> value. The section with the empty name comes
	// first, so its keys are written before any header.
	HashMap<String, HashMap<String, Variant>> values;

	// The text form, piece by piece; stops at the first piece not stored.
	Error _write_text(VariantWriter::StoreFunc p_store, void *p_store_user) const;
	Error _parse(const String &p_source, VariantParser::Stream *p_stream);
	Error _read_file(const String &p_path, const Ref<FileAccess> &p_file);
	Error _write_file(const String &p_path, const Ref<FileAccess> &p_file) const;
	// The encrypted forms: a 32-byte key, or a password when p_use_password.
	Error _load_encrypted(const String &p_path, const Vector<uint8_t> &p_key, const String &p_password, bool p_use_password);
	Error _save_encrypted(const String &p_path, const Vector<uint8_t> &p_key, const String &p_password, bool p_use_password);

protected:
	static void _bind_methods();

public:
	void set_value(const String &p_section, const String &p_key, const Variant &p_value);
	// p_default when the key is missing; a missing key without a default is
	// reported.
	Variant get_value(const String &p_section, const String &p_key, const Variant &p_default = Variant()) const;

	bool has_section(const String &p_section) const;
	bool has_section_key(const String &p_section, const String &p_key) const;

	PackedStringArray get_sections() const;
	PackedStringArray get_section_keys(const String &p_section) const;

	void erase_section(const String &p_section);
	void erase_section_key(const String &p_section, const String &p_key);

	void clear() { values.clear(); }

	// Reading merges into the current content; on a syntax error the values
	// read before it stay.
	Error load(const String &p_path);
	Error parse(const String &p_text);
	// Reports and returns ERR_FILE_CANT_WRITE when the text could not be
	// written whole.
	Error save(const String &p_path);
	String encode_to_text() const;

	// The text inside the engine's encrypted container, keyed by a 32-byte
	// key or by a password. Neither is kept.
	Error load_encrypted(const String &p_path, const Vector<uint8_t> &p_key);
	Error load_encrypted_pass(const String &p_path, const String &p_password);
	Error save_encrypted(const String &p_path, const Vector<uint8_t> &p_key);
	Error save_encrypted_pass(const String &p_path, const String &p_password);
};
