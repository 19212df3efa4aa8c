#pragma once

// CameraFeed: one source of camera images. A producer pushes frames as one
// or two images (or announces an external texture); the feed keeps its two
// texture slots up to date under handles that never change, and tells
// listeners through deferred signals that a frame arrived or the format
// changed.

#include "core/math/transform_2d.h"
#include "core/object/ref_counted.h"
#include "core/object/vnvirtual.h"
#include "core/templates/rid.h"
#include "core/variant/array.h"
#include "core/variant/dictionary.h"
#include "servers/camera/camera_server.h"

class Image;

class CameraFeed : public RefCounted {
	VNCLASS(CameraFeed, RefCounted);

public:
	enum FeedDataType : int {
		FEED_NOIMAGE,
		FEED_RGB,
		FEED_YCBCR,
		FEED_YCBCR_SEP,
		FEED_EXTERNAL,
	};

	enum FeedPosition : int {
		FEED_UNSPECIFIED,
		FEED_FRONT,
		FEED_BACK,
	};

	// One capture format a device offers; back ends fill these.
	struct FeedFormat {
		int width = 0;
		int height = 0;
		String format;
		int frame_numerator = 0;
		int frame_denominator = 0;
		uint32_t pixel_format = 0;
	};

private:
	int id;
	StringName format_changed_signal_name;
	StringName frame_changed_signal_name;

protected:
	String name;
	FeedDataType datatype = FEED_RGB;
	FeedPosition position = FEED_UNSPECIFIED;
	Transform2D transform;
	int base_width = 0;
	int base_height = 0;
	Vector<FeedFormat> formats;
	Dictionary format_parameters;
	int selected_format = -1;
	bool active = false;
	RID texture[2];

	VNVIRTUAL(_activate_feed, bool());
	VNVIRTUAL(_deactivate_feed, void());

	// Queued on the calling thread's deferred queue: no listener runs inside
	// the call that caused the signal.
	void _emit_deferred(const StringName &p_signal);
	// Format, then frame: what an image of the given type and size changes.
	void _note_format(FeedDataType p_type, int p_width, int p_height);

	static void _bind_methods();

public:
	int get_id() const { return id; }
	bool is_active() const { return active; }
	void set_active(bool p_is_active);
	String get_name() const { return name; }
	void set_name(const String &p_name) { name = p_name; }
	FeedPosition get_position() const { return position; }
	void set_position(FeedPosition p_position) { position = p_position; }
	Transform2D get_transform() const { return transform; }
	void set_transform(const Transform2D &p_transform) { transform = p_transform; }
	FeedDataType get_datatype() const { return datatype; }
	int get_base_width() const { return base_width; }
	int get_base_height() const { return base_height; }

	// The handle of a texture slot (0 or 1); fixed for the feed's life.
	RID get_texture(CameraServer::FeedImage p_which) const;
	uint64_t get_texture_tex_id(CameraServer::FeedImage p_which) const;

	void set_rgb_image(const Ref<Image> &p_rgb_img);
	void set_ycbcr_image(const Ref<Image> &p_ycbcr_img);
	void set_ycbcr_images(const Ref<Image> &p_y_img, const Ref<Image> &p_cbcr_img);
	void set_external(int p_width, int p_height);

	virtual bool set_format(int p_index, const Dictionary &p_parameters);
	virtual Array get_formats() const;
	virtual FeedFormat get_format() const;
	virtual bool activate_feed();
	virtual void deactivate_feed();

	CameraFeed();
	~CameraFeed() override;
};
