#pragma once

// The interface networked play goes through: it holds a transport, is
// polled once per frame by the scene tree, sends remote calls and takes
// per-object configuration. It also hosts the compact Variant form used by
// remote-call packets. MultiplayerAPIExtension lets a script or a native
// extension supply the operations.

#include "core/object/ref_counted.h"
#include "core/object/vnvirtual.h"
#include "scene/main/multiplayer_peer.h"

class MultiplayerAPI : public RefCounted {
	VNCLASS(MultiplayerAPI, RefCounted);

	static StringName default_interface;

protected:
	static void _bind_methods();
	Error _rpc_bind(int p_peer, Object *p_object, const StringName &p_method, const Array &p_args = Array());

public:
	enum RPCMode {
		RPC_MODE_DISABLED,
		RPC_MODE_ANY_PEER,
		RPC_MODE_AUTHORITY,
	};

	static void set_default_interface(const StringName &p_interface);
	static StringName get_default_interface();
	static Ref<MultiplayerAPI> create_default_interface();

	// Booleans and integers packed into a header byte plus the narrowest
	// width; every other type as the binary form with its type code in
	// byte 0. A null buffer computes the length only.
	static Error encode_and_compress_variant(const Variant &p_variant, uint8_t *p_buffer, int &r_len, bool p_allow_object_decoding);
	static Error decode_and_decompress_variant(Variant &r_variant, const uint8_t *p_buffer, int p_len, int *r_len, bool p_allow_object_decoding);
	// A lone PackedByteArray may travel raw (when r_raw is given).
	static Error encode_and_compress_variants(const Variant **p_variants, int p_count, uint8_t *p_buffer, int &r_len, bool *r_raw = nullptr, bool p_allow_object_decoding = false);
	static Error decode_and_decompress_variants(Vector<Variant> &r_variants, const uint8_t *p_buffer, int p_len, int &r_len, bool p_raw = false, bool p_allow_object_decoding = false);

	virtual Error poll() = 0;
	virtual void set_multiplayer_peer(const Ref<MultiplayerPeer> &p_peer) = 0;
	virtual Ref<MultiplayerPeer> get_multiplayer_peer() = 0;
	virtual int get_unique_id() = 0;
	virtual Vector<int> get_peer_ids() = 0;
	// Note the order: object first, then the peer (the script form is the
	// other way round).
	virtual Error rpcp(Object *p_obj, int p_peer_id, const StringName &p_method, const Variant **p_arg, int p_argcount) = 0;
	virtual int get_remote_sender_id() = 0;
	virtual Error object_configuration_add(Object *p_obj, Variant p_config) = 0;
	virtual Error object_configuration_remove(Object *p_obj, Variant p_config) = 0;

	bool has_multiplayer_peer() { return get_multiplayer_peer().is_valid(); }
	bool is_server() { return get_unique_id() == MultiplayerPeer::TARGET_PEER_SERVER; }
};

class MultiplayerAPIExtension : public MultiplayerAPI {
	VNCLASS(MultiplayerAPIExtension, MultiplayerAPI);

protected:
	static void _bind_methods();

	VNVIRTUAL(_poll, Error())
	VNVIRTUAL(_set_multiplayer_peer, void(Ref<MultiplayerPeer>))
	VNVIRTUAL(_get_multiplayer_peer, Ref<MultiplayerPeer>())
	VNVIRTUAL_CONST(_get_unique_id, int())
	VNVIRTUAL_CONST(_get_peer_ids, PackedInt32Array())
	VNVIRTUAL(_rpc, Error(int, Object *, StringName, Array))
	VNVIRTUAL_CONST(_get_remote_sender_id, int())
	VNVIRTUAL(_object_configuration_add, Error(Object *, Variant))
	VNVIRTUAL(_object_configuration_remove, Error(Object *, Variant))

public:
	Error poll() override;
	void set_multiplayer_peer(const Ref<MultiplayerPeer> &p_peer) override;
	Ref<MultiplayerPeer> get_multiplayer_peer() override;
	int get_unique_id() override;
	Vector<int> get_peer_ids() override;
	Error rpcp(Object *p_obj, int p_peer_id, const StringName &p_method, const Variant **p_arg, int p_argcount) override;
	int get_remote_sender_id() override;
	Error object_configuration_add(Object *p_obj, Variant p_config) override;
	Error object_configuration_remove(Object *p_obj, Variant p_config) override;
};
