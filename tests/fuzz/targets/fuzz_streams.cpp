// Readers of framed and packed data that peers, files and devices hand
// over: stream peer getters, packet framing, gzip streams, FileAccess
// values, dynamic decompression, binary Variants with objects, packed data
// containers, image data dictionaries, encrypted settings files, key names
// and MIDI messages. Targets with several readers pick one by the first
// byte.

#include "tests/fuzz/fuzz_targets.h"

#include "core/input/input_event.h"
#include "core/io/compression.h"
#include "core/io/config_file.h"
#include "core/io/file_access_memory.h"
#include "core/io/image.h"
#include "core/io/marshalls.h"
#include "core/io/packed_data_container.h"
#include "core/io/packet_peer.h"
#include "core/io/stream_peer.h"
#include "core/io/stream_peer_gzip.h"
#include "core/os/keyboard.h"
#include "core/os/midi_driver.h"
#include "core/variant/array.h"
#include "core/variant/dictionary.h"

namespace fuzz {

static Vector<uint8_t> bytes_of(const uint8_t *p_data, size_t p_size) {
	Vector<uint8_t> bytes;
	bytes.resize(int64_t(p_size));
	if (p_size > 0) {
		memcpy(bytes.ptrw(), p_data, p_size);
	}
	return bytes;
}

static void stream_getters(const uint8_t *p_data, size_t p_size) {
	Ref<StreamPeerBuffer> peer = Ref<StreamPeerBuffer>::instantiate();
	peer->set_data_array(bytes_of(p_data, p_size));
	for (int i = 0; i < 64 && peer->get_available_bytes() > 0; i++) {
		Error err = OK;
		switch (i % 4) {
		case 0:
			(void)peer->get_var(false, &err);
			break;
		case 1:
			(void)peer->get_string(-1, &err);
			break;
		case 2:
			(void)peer->get_utf8_string(-1, &err);
			break;
		default:
			(void)peer->get_u32();
			break;
		}
	}
}

static void packet_framing(const uint8_t *p_data, size_t p_size) {
	Ref<StreamPeerBuffer> stream = Ref<StreamPeerBuffer>::instantiate();
	stream->set_data_array(bytes_of(p_data, p_size));
	Ref<PacketPeerStream> packets = Ref<PacketPeerStream>::instantiate();
	packets->set_input_buffer_max_size(1 << 16);
	packets->set_stream_peer(Ref<StreamPeer>(stream.ptr()));
	for (int i = 0; i < 64 && packets->get_available_packet_count() > 0; i++) {
		Variant value;
		if (i % 2 == 0) {
			(void)packets->get_var(value, false);
		} else {
			const uint8_t *buffer = nullptr;
			int size = 0;
			(void)packets->get_packet(&buffer, size);
		}
	}
}

static void gzip_stream(bool p_deflate, const uint8_t *p_data, size_t p_size) {
	Ref<StreamPeerGZIP> gzip = Ref<StreamPeerGZIP>::instantiate();
	if (gzip->start_decompression(p_deflate, 4096) != OK) {
		return;
	}
	uint8_t out[4096];
	size_t pos = 0;
	for (int i = 0; i < 4096; i++) {
		const int chunk = int(MIN(p_size - pos, size_t(1000)));
		int sent = 0;
		if (chunk > 0 && gzip->put_partial_data(p_data + pos, chunk, sent) != OK) {
			break;
		}
		pos += size_t(sent);
		int received = 0;
		if (gzip->get_partial_data(out, sizeof(out), received) != OK) {
			break;
		}
		if (pos == p_size && received == 0 && sent == 0) {
			break;
		}
	}
	(void)gzip->finish();
}

static void file_values(const uint8_t *p_data, size_t p_size) {
	Ref<FileAccessMemory> file = Ref<FileAccessMemory>::instantiate();
	file->open_custom(p_data, p_size);
	for (int i = 0; i < 64 && !file->eof_reached() && file->get_position() < file->get_length(); i++) {
		const uint64_t before = file->get_position();
		(void)file->get_var(false);
		if (file->get_position() == before) {
			break;
		}
	}
}

static void dynamic_decompression(const uint8_t *p_data, size_t p_size) {
	if (p_size < 1) {
		return;
	}
	// Only the modes with a streaming decoder grow as they go.
	const Compression::Mode mode = (p_data[0] & 1) ? Compression::MODE_GZIP : Compression::MODE_DEFLATE;
	Vector<uint8_t> out;
	(void)Compression::decompress_dynamic(&out, 1 << 20, p_data + 1, int64_t(p_size - 1), mode);
}

// The first byte: 0 stream peer getters, 1 packet framing, 2 and 3 gzip and
// deflate streams, 4 FileAccess::get_var, 5 dynamic decompression.
void stream_readers(const uint8_t *p_data, size_t p_size) {
	if (p_size == 0) {
		return;
	}
	const uint8_t *data = p_data + 1;
	const size_t size = p_size - 1;
	switch (p_data[0] % 6) {
	case 0:
		stream_getters(data, size);
		break;
	case 1:
		packet_framing(data, size);
		break;
	case 2:
	case 3:
		gzip_stream(p_data[0] % 6 == 3, data, size);
		break;
	case 4:
		file_values(data, size);
		break;
	default:
		dynamic_decompression(data, size);
		break;
	}
}

// Objects allowed, as a peer that trusts its other end decodes. Only
// counted classes are registered in the fuzz programs; a plain object a
// test process can build is freed here.
void variant_binary_objects(const uint8_t *p_data, size_t p_size) {
	if (p_size > size_t(INT32_MAX)) {
		return;
	}
	register_resource_classes();
	Variant value;
	int used = 0;
	if (decode_variant(value, p_data, int(p_size), &used, true) == OK) {
		int length = 0;
		encode_variant(value, nullptr, length, true);
	}
	free_plain_objects(value);
}

// The first byte: 0 a packed data container's bytes, 1 an image's data
// Dictionary (decoded from the rest), 2 an encrypted settings file keyed
// with zeros.
void packed_resources(const uint8_t *p_data, size_t p_size) {
	if (p_size == 0) {
		return;
	}
	register_resource_classes();
	const uint8_t *data = p_data + 1;
	const size_t size = p_size - 1;
	switch (p_data[0] % 3) {
	case 0: {
		Ref<PackedDataContainer> container = Ref<PackedDataContainer>::instantiate();
		container->set("__data__", bytes_of(data, size));
		const int count = MIN(container->size(), 256);
		for (int i = 0; i < count; i++) {
			bool valid = false;
			(void)container->get_by_key(i, &valid);
		}
	} break;
	case 1: {
		Variant value;
		if (size <= size_t(INT32_MAX) && decode_variant(value, data, int(size), nullptr, false) == OK && value.get_type() == Variant::DICTIONARY) {
			Ref<Image> image = Ref<Image>::instantiate();
			image->set("data", value);
			(void)image->get_data();
		}
	} break;
	default: {
		const char *path = scratch_path("cfgenc");
		if (!write_scratch(path, data, size)) {
			return;
		}
		Vector<uint8_t> key;
		key.resize(32);
		key.fill(0);
		Ref<ConfigFile> config = Ref<ConfigFile>::instantiate();
		(void)config->load_encrypted(String::utf8(path), key);
	} break;
	}
}

// Key names as settings and scripts give them, then MIDI messages as a
// device sends them: a status byte and its data bytes.
void input_codes(const uint8_t *p_data, size_t p_size) {
	String text;
	text.append_utf8(reinterpret_cast<const char *>(p_data), int64_t(MIN(p_size, size_t(64))));
	(void)keycode_from_string(text);
	size_t pos = 0;
	while (pos < p_size) {
		const uint8_t status = p_data[pos++];
		const size_t length = MIN(size_t(status & 3), p_size - pos);
		MIDIDriver::send_event(0, status, length > 0 ? p_data + pos : nullptr, length);
		pos += length;
	}
}

} // namespace fuzz
