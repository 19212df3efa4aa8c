#include "servers/rendering/rendering_server_headless.h"

#include "core/object/class_db.h"
#include "core/object/method_bind.h"
#include "core/variant/typed_array.h"
#include "tests/test_utils.h"

#include <gtest/gtest.h>

#include <fstream>

namespace test_rendering_server_bind {

// Records what the script calls reach.
class RecordingServer : public RenderingServerHeadless {
	VNCLASS(RecordingServer, RenderingServerHeadless);

public:
	using RenderingServer::_instance_reset_physics_interpolation_bind_compat;
	using RenderingServer::_instance_set_interpolated_bind_compat;

	RID rd_texture;
	TextureLayeredType layered_type = TextureLayeredType(-1);
	bool swap_buffers = false;
	double frame_step = -1;
	int layers_received = -1;
	bool first_layer_null = false;

	RID texture_rd_create(RID p_rd_texture, TextureLayeredType p_layered_type) override {
		rd_texture = p_rd_texture;
		layered_type = p_layered_type;
		return RID();
	}
	void force_draw(bool p_swap_buffers, double p_frame_step) override {
		swap_buffers = p_swap_buffers;
		frame_step = p_frame_step;
	}
	RID texture_2d_layered_create(const Vector<Ref<Image>> &p_layers, TextureLayeredType p_layered_type) override {
		layers_received = p_layers.size();
		first_layer_null = p_layers.size() > 0 && p_layers[0].is_null();
		layered_type = p_layered_type;
		return RID();
	}
};

class RenderingServerBindTest : public ::testing::Test {
protected:
	void SetUp() override {
		ClassDB::register_abstract_class<RenderingServer>();
	}

	Variant call(Object *p_object, const char *p_method, std::vector<Variant> p_args) {
		MethodBind *bind = ClassDB::get_method("RenderingServer", p_method);
		EXPECT_NE(bind, nullptr) << p_method;
		if (bind == nullptr) {
			return Variant();
		}
		std::vector<const Variant *> args;
		for (const Variant &v : p_args) {
			args.push_back(&v);
		}
		Callable::CallError ce;
		return bind->call(p_object, args.empty() ? nullptr : args.data(), int(args.size()), ce);
	}
};

TEST_F(RenderingServerBindTest, EveryScriptMethodIsRegisteredInOrder) {
	std::ifstream file(VANTOR_TEST_DATA_DIR "/rendering/rendering_server_methods.txt");
	ASSERT_TRUE(file.good());
	std::vector<std::string> expected;
	std::string line;
	while (std::getline(file, line)) {
		if (!line.empty() && line[0] != '#') {
			expected.push_back(line);
		}
	}
	ASSERT_EQ(expected.size(), 526u);
	List<MethodInfo> methods;
	ClassDB::get_method_list("RenderingServer", &methods, true);
	std::vector<std::string> got;
	for (const MethodInfo &m : methods) {
		got.push_back(u8(m.name));
	}
	EXPECT_EQ(got, expected);

	List<String> constants;
	ClassDB::get_integer_constant_list("RenderingServer", &constants, true);
	EXPECT_EQ(constants.size(), 500);
	EXPECT_TRUE(ClassDB::has_signal("RenderingServer", "frame_pre_draw", true));
	EXPECT_TRUE(ClassDB::has_signal("RenderingServer", "frame_post_draw", true));
	EXPECT_EQ(ClassDB::get_property_setter("RenderingServer", "render_loop_enabled"), StringName("set_render_loop_enabled"));
}

TEST_F(RenderingServerBindTest, ConstantsKeepTheirValuesAndEnumerations) {
	const struct {
		const char *name;
		int64_t value;
		const char *enumeration;
	} cases[] = {
	    {"TEXTURE_TYPE_3D", 2, "TextureType"},
	    {"MATERIAL_RENDER_PRIORITY_MAX", 127, ""},
	    {"CANVAS_LAYER_MIN", -2147483648LL, ""},
	    {"CANVAS_LAYER_MAX", 2147483647LL, ""},
	    {"ARRAY_FLAG_FORMAT_CURRENT_VERSION", 34359738368LL, "ArrayFormat"},
	    {"NO_INDEX_ARRAY", -1, ""},
	    {"GLOBAL_VAR_TYPE_MAX", 29, "GlobalShaderParameterType"},
	    {"FEATURE_MULTITHREADED", 1, "Features"},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.name);
		bool found = false;
		EXPECT_EQ(ClassDB::get_integer_constant("RenderingServer", c.name, &found), c.value);
		EXPECT_TRUE(found);
		EXPECT_EQ(ClassDB::get_integer_constant_enum("RenderingServer", c.name, true), StringName(c.enumeration));
	}
	EXPECT_TRUE(ClassDB::is_enum_bitfield("RenderingServer", "ArrayFormat", true));
	EXPECT_FALSE(ClassDB::is_enum_bitfield("RenderingServer", "TextureType", true));
}

TEST_F(RenderingServerBindTest, ScriptCallsFillDefaultsAndReachTheServer) {
	RecordingServer server;
	call(&server, "texture_rd_create", {RID::from_uint64(9)});
	EXPECT_EQ(server.rd_texture, RID::from_uint64(9));
	EXPECT_EQ(server.layered_type, RenderingServer::TEXTURE_LAYERED_2D_ARRAY);

	call(&server, "force_draw", {});
	EXPECT_TRUE(server.swap_buffers);
	EXPECT_EQ(server.frame_step, 0.0);

	// Script arrays of images become image lists; a null element stays null.
	Array layers;
	layers.push_back(Variant());
	layers.push_back(Variant());
	call(&server, "texture_2d_layered_create", {layers, 7});
	EXPECT_EQ(server.layers_received, 2);
	EXPECT_TRUE(server.first_layer_null);
	EXPECT_EQ(int(server.layered_type), 7);

	// The plain functions keep state of the base class.
	call(&server, "set_render_loop_enabled", {false});
	EXPECT_FALSE(bool(call(&server, "is_render_loop_enabled", {})));
	EXPECT_EQ(Rect2(call(&server, "debug_canvas_item_get_rect", {RID::from_uint64(3)})), Rect2());

	const Variant mesh = call(&server, "mesh_create", {});
	EXPECT_TRUE(server.owns(mesh));
	call(&server, "free_rid", {mesh});
	EXPECT_FALSE(server.owns(mesh));
}

TEST_F(RenderingServerBindTest, ConvexCullingRefusesNonPlanesAndDeprecatedFormsWarnOnce) {
	RecordingServer server;
	Array planes;
	planes.push_back(Plane(Vector3(0, 1, 0), 1));
	planes.push_back(5);
	{
		ErrorCapture capture;
		EXPECT_EQ(server._instances_cull_convex(TypedArray<Plane>(planes), RID()).size(), 0);
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.reports[0].error, "Condition \"v.get_type() != Variant::PLANE\" is true. Returning: PackedInt64Array()");
	}
	// Nothing else in this process calls the deprecated forms.
	ErrorCapture capture;
	server._instance_set_interpolated_bind_compat(RID(), true);
	server._instance_set_interpolated_bind_compat(RID(), false);
	server._instance_reset_physics_interpolation_bind_compat(RID());
	server._instance_reset_physics_interpolation_bind_compat(RID());
	ASSERT_EQ(capture.count(), 2u);
	EXPECT_EQ(capture.reports[0].error, "instance_set_interpolated() is deprecated.");
	EXPECT_EQ(capture.reports[0].function, "_instance_set_interpolated_bind_compat_104269");
	EXPECT_EQ(capture.reports[0].line, 54);
	EXPECT_EQ(capture.reports[1].error, "instance_reset_physics_interpolation() is deprecated.");
	for (const ErrorReport &r : capture.reports) {
		EXPECT_EQ(r.type, ERR_HANDLER_WARNING);
		EXPECT_EQ(r.file, "servers/rendering/rendering_server.compat");
	}
}

} // namespace test_rendering_server_bind
