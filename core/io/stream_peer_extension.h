#pragma once

// A stream whose five operations a script or a native extension supplies;
// the typed reads and writes come from StreamPeer unchanged.

#include "core/io/stream_peer.h"
#include "core/object/vnvirtual.h"

class StreamPeerExtension : public StreamPeer {
	VNCLASS(StreamPeerExtension, StreamPeer);

protected:
	static void _bind_methods();

	VNVIRTUAL(_put_data, Error(const uint8_t *, int, int *))
	VNVIRTUAL(_put_partial_data, Error(const uint8_t *, int, int *))
	VNVIRTUAL(_get_data, Error(uint8_t *, int, int *))
	VNVIRTUAL(_get_partial_data, Error(uint8_t *, int, int *))
	VNVIRTUAL_REQUIRED_CONST(_get_available_bytes, int())

public:
	// An override that is missing gives FAILED (a warning once per process)
	// and leaves the count untouched; a short _get_data is a failure even
	// when the override answers OK.
	Error put_data(const uint8_t *p_data, int p_bytes) override;
	Error put_partial_data(const uint8_t *p_data, int p_bytes, int &r_sent) override;
	Error get_data(uint8_t *p_buffer, int p_bytes) override;
	Error get_partial_data(uint8_t *p_buffer, int p_bytes, int &r_received) override;
	int get_available_bytes() const override;
};
