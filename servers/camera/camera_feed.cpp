#include "servers/camera/camera_feed.h"

#include "core/io/image.h"
#include "core/object/class_db.h"
#include "core/object/message_queue.h"

// Two feeds made before either is added to the camera server take the same
// id: ids come from the listed feeds only.
CameraFeed::CameraFeed()
    : format_changed_signal_name("format_changed"),
      frame_changed_signal_name("frame_changed"),
      name("???"),
      transform(1.0f, 0.0f, 0.0f, -1.0f, 0.0f, 1.0f) {
	CameraServer *server = CameraServer::get_singleton();
	// Without a camera server no feed can be listed, so the first id is free.
	id = server != nullptr ? server->get_free_id() : 1;
	// The slot textures belong to the rendering server; without one the
	// slots stay empty and only the feed's description changes.
}

CameraFeed::~CameraFeed() {
}

void CameraFeed::_emit_deferred(const StringName &p_signal) {
	CallQueue *queue = MessageQueue::get_current_queue();
	ERR_FAIL_NULL(queue);
	queue->push_call(get_instance_id(), SNAME("emit_signal"), p_signal);
}

void CameraFeed::_note_format(FeedDataType p_type, int p_width, int p_height) {
	if (datatype != p_type || p_width != base_width || p_height != base_height) {
		_emit_deferred(format_changed_signal_name);
	}
	base_width = p_width;
	base_height = p_height;
}

void CameraFeed::set_active(bool p_is_active) {
	if (p_is_active == active) {
		return;
	}
	if (!p_is_active) {
		deactivate_feed();
		active = false;
	} else if (activate_feed()) {
		active = true;
	}
}

RID CameraFeed::get_texture(CameraServer::FeedImage p_which) const {
	ERR_FAIL_INDEX_V(int(p_which), 2, RID());
	return texture[p_which];
}

uint64_t CameraFeed::get_texture_tex_id(CameraServer::FeedImage p_which) const {
	ERR_FAIL_INDEX_V(int(p_which), 2, 0);
	// The native handle is the rendering server's; an empty slot has none.
	return 0;
}

void CameraFeed::set_rgb_image(const Ref<Image> &p_rgb_img) {
	ERR_FAIL_COND(p_rgb_img.is_null());
	if (!active) {
		return;
	}
	_note_format(FEED_RGB, p_rgb_img->get_width(), p_rgb_img->get_height());
	datatype = FEED_RGB;
	_emit_deferred(frame_changed_signal_name);
}

void CameraFeed::set_ycbcr_image(const Ref<Image> &p_ycbcr_img) {
	ERR_FAIL_COND(p_ycbcr_img.is_null());
	if (!active) {
		return;
	}
	_note_format(FEED_YCBCR, p_ycbcr_img->get_width(), p_ycbcr_img->get_height());
	datatype = FEED_YCBCR;
	_emit_deferred(frame_changed_signal_name);
}

void CameraFeed::set_ycbcr_images(const Ref<Image> &p_y_img, const Ref<Image> &p_cbcr_img) {
	ERR_FAIL_COND(p_y_img.is_null());
	ERR_FAIL_COND(p_cbcr_img.is_null());
	if (!active) {
		return;
	}
	// The planes' size is the luma plane's; the chroma plane keeps its own.
	_note_format(FEED_YCBCR_SEP, p_y_img->get_width(), p_y_img->get_height());
	datatype = FEED_YCBCR_SEP;
	_emit_deferred(frame_changed_signal_name);
}

void CameraFeed::set_external(int p_width, int p_height) {
	_note_format(FEED_EXTERNAL, p_width, p_height);
	datatype = FEED_EXTERNAL;
	_emit_deferred(frame_changed_signal_name);
}

bool CameraFeed::set_format(int p_index, const Dictionary &p_parameters) {
	VN_UNUSED(p_index);
	VN_UNUSED(p_parameters);
	return false;
}

Array CameraFeed::get_formats() const {
	return Array();
}

CameraFeed::FeedFormat CameraFeed::get_format() const {
	return FeedFormat();
}

bool CameraFeed::activate_feed() {
	bool activated = true;
	_vnvirtual__activate_feed_call(activated);
	return activated;
}

void CameraFeed::deactivate_feed() {
	_vnvirtual__deactivate_feed_call();
}

void CameraFeed::_bind_methods() {
	const StringName self = get_class_static();
	ClassDB::bind_method(D_METHOD("get_id"), &CameraFeed::get_id);
	ClassDB::bind_method(D_METHOD("is_active"), &CameraFeed::is_active);
	ClassDB::bind_method(D_METHOD("set_active", "active"), &CameraFeed::set_active);
	ClassDB::bind_method(D_METHOD("get_name"), &CameraFeed::get_name);
	ClassDB::bind_method(D_METHOD("set_name", "name"), &CameraFeed::set_name);
	ClassDB::bind_method(D_METHOD("get_position"), &CameraFeed::get_position);
	ClassDB::bind_method(D_METHOD("set_position", "position"), &CameraFeed::set_position);
	ClassDB::bind_method(D_METHOD("get_transform"), &CameraFeed::get_transform);
	ClassDB::bind_method(D_METHOD("set_transform", "transform"), &CameraFeed::set_transform);
	ClassDB::bind_method(D_METHOD("set_rgb_image", "rgb_image"), &CameraFeed::set_rgb_image);
	ClassDB::bind_method(D_METHOD("set_ycbcr_image", "ycbcr_image"), &CameraFeed::set_ycbcr_image);
	ClassDB::bind_method(D_METHOD("set_ycbcr_images", "y_image", "cbcr_image"), &CameraFeed::set_ycbcr_images);
	ClassDB::bind_method(D_METHOD("set_external", "width", "height"), &CameraFeed::set_external);
	ClassDB::bind_method(D_METHOD("get_texture_tex_id", "feed_image_type"), &CameraFeed::get_texture_tex_id);
	ClassDB::bind_method(D_METHOD("get_datatype"), &CameraFeed::get_datatype);
	ClassDB::bind_method(D_METHOD("get_formats"), &CameraFeed::get_formats);
	ClassDB::bind_method(D_METHOD("set_format", "index", "parameters"), &CameraFeed::set_format);

	ClassDB::add_virtual_method(self, VirtualHook<bool()>::method_info("_activate_feed", false, false));
	ClassDB::add_virtual_method(self, VirtualHook<void()>::method_info("_deactivate_feed", false, false));

	ClassDB::add_signal(self, MethodInfo("frame_changed"));
	ClassDB::add_signal(self, MethodInfo("format_changed"));

	ClassDB::add_property_group(self, "Feed", "feed_");
	ClassDB::add_property(self, PropertyInfo(Variant::BOOL, "feed_is_active"), "set_active", "is_active");
	ClassDB::add_property(self, PropertyInfo(Variant::TRANSFORM2D, "feed_transform"), "set_transform", "get_transform");
	ClassDB::add_property(self, PropertyInfo(Variant::ARRAY, "formats"), StringName(), "get_formats");

	const StringName data_type = type_property_info<FeedDataType>().class_name;
	ClassDB::bind_integer_constant(self, data_type, "FEED_NOIMAGE", FEED_NOIMAGE);
	ClassDB::bind_integer_constant(self, data_type, "FEED_RGB", FEED_RGB);
	ClassDB::bind_integer_constant(self, data_type, "FEED_YCBCR", FEED_YCBCR);
	ClassDB::bind_integer_constant(self, data_type, "FEED_YCBCR_SEP", FEED_YCBCR_SEP);
	ClassDB::bind_integer_constant(self, data_type, "FEED_EXTERNAL", FEED_EXTERNAL);
	const StringName feed_position = type_property_info<FeedPosition>().class_name;
	ClassDB::bind_integer_constant(self, feed_position, "FEED_UNSPECIFIED", FEED_UNSPECIFIED);
	ClassDB::bind_integer_constant(self, feed_position, "FEED_FRONT", FEED_FRONT);
	ClassDB::bind_integer_constant(self, feed_position, "FEED_BACK", FEED_BACK);
}
