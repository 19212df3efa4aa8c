#pragma once

// The binary form of a Variant: little-endian, every value and every string
// inside one padded to 4 bytes. Used wherever values are stored or sent as
// bytes (files, peers, var_to_bytes, packed byte arrays).

#include "core/error/error_list.h"
#include "core/object/ref_counted.h"
#include "core/variant/variant.h"

// Stands for an object that was written as its instance id only, so the
// reader can look the object up itself.
class EncodedObjectAsID : public RefCounted {
	VNCLASS(EncodedObjectAsID, RefCounted);

	ObjectID id;

	// Scripts see the id as an int.
	void _set_object_id(uint64_t p_id) { id = ObjectID(p_id); }
	uint64_t _get_object_id() const { return uint64_t(id); }

protected:
	static void _bind_methods();

public:
	void set_object_id(ObjectID p_id) { id = p_id; }
	ObjectID get_object_id() const { return id; }
};

// Writes p_variant at r_buffer (nothing when it is null) and sets r_len to
// its byte length. A caller that does not know the size calls first with a
// null buffer. p_full_objects writes objects with their class and stored
// properties instead of their id.
Error encode_variant(const Variant &p_variant, uint8_t *r_buffer, int &r_len, bool p_full_objects = false, int p_depth = 0);

// encode_variant into a buffer of p_capacity bytes: nothing past it is ever
// written, and r_len is the whole length even when the value did not fit.
Error encode_variant_bounded(const Variant &p_variant, uint8_t *r_buffer, int64_t p_capacity, int64_t &r_len, bool p_full_objects = false);

// The whole encoding of p_variant as a new byte array: measured, then
// written through a writer bounded by that size. ERR_PARAMETER_RANGE_ERROR
// past 2 GiB, ERR_INVALID_DATA when the value changed between the two passes;
// r_bytes is empty on any failure. Reports only what the encoder reports.
Error encode_variant_to_bytes(const Variant &p_variant, PackedByteArray &r_bytes, bool p_full_objects = false);

// Reads one value from the first p_len bytes; r_len (optional) gets the
// bytes it occupies. Full objects are refused unless p_allow_objects.
// r_variant is left unchanged on failure.
Error decode_variant(Variant &r_variant, const uint8_t *p_buffer, int p_len, int *r_len = nullptr, bool p_allow_objects = false, int p_depth = 0);
