// Readers of binary data held in memory: the binary Variant decoder, delta
// patches, and the encrypted and compressed file containers.

#include "tests/fuzz/fuzz_targets.h"

#include "core/io/delta_encoding.h"
#include "core/io/file_access_compressed.h"
#include "core/io/file_access_encrypted.h"
#include "core/io/file_access_memory.h"
#include "core/io/marshalls.h"

namespace fuzz {

void variant_binary(const uint8_t *p_data, size_t p_size) {
	if (p_size > size_t(INT32_MAX)) {
		return;
	}
	// Without objects: a decoded object would be the caller's to free.
	Variant value;
	int used = 0;
	if (decode_variant(value, p_data, int(p_size), &used, false) == OK) {
		int length = 0;
		encode_variant(value, nullptr, length, false);
	}
}

void delta(const uint8_t *p_data, size_t p_size) {
	// Two bytes give the length of the old data; the rest is the patch.
	if (p_size < 2) {
		return;
	}
	const size_t old_size = size_t(p_data[0] | (p_data[1] << 8));
	if (old_size > p_size - 2) {
		return;
	}
	Vector<uint8_t> result;
	DeltaEncoding::decode_delta(p_data + 2, int64_t(old_size), p_data + 2 + old_size, int64_t(p_size - 2 - old_size), result);
}

static Ref<FileAccess> memory_file(const uint8_t *p_data, size_t p_size) {
	Ref<FileAccessMemory> file = Ref<FileAccessMemory>::instantiate();
	file->open_custom(p_data, p_size);
	return Ref<FileAccess>(file.ptr());
}

static void read_all(FileAccess *p_file) {
	uint8_t chunk[4096];
	for (int i = 0; i < 4096 && !p_file->eof_reached(); i++) {
		if (p_file->get_buffer(chunk, sizeof(chunk)) <= 0) {
			break;
		}
	}
}

void encrypted(const uint8_t *p_data, size_t p_size) {
	Vector<uint8_t> key;
	key.resize(FileAccessEncrypted::KEY_SIZE);
	for (int i = 0; i < FileAccessEncrypted::KEY_SIZE; i++) {
		key.write[i] = uint8_t(i);
	}
	Ref<FileAccessEncrypted> container = Ref<FileAccessEncrypted>::instantiate();
	if (container->open_and_parse(memory_file(p_data, p_size), key, FileAccessEncrypted::MODE_READ) == OK) {
		read_all(container.ptr());
	}
}

void compressed(const uint8_t *p_data, size_t p_size) {
	Ref<FileAccessCompressed> container = Ref<FileAccessCompressed>::instantiate();
	if (container->open_after_magic(memory_file(p_data, p_size)) != OK) {
		return;
	}
	read_all(container.ptr());
	// Reads after a seek take another path through the block table.
	container->seek(container->get_length() / 2);
	read_all(container.ptr());
}

} // namespace fuzz
