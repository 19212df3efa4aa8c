#include "servers/register_server_types.h"

#include "core/config/engine.h"
#include "core/config/project_settings.h"
#include "core/object/callable_method_pointer.h"
#include "core/object/class_db.h"
#include "core/os/os.h"
#include "servers/audio/audio_bus_layout.h"
#include "servers/audio/audio_server.h"
#include "servers/audio/audio_stream_randomizer.h"
#include "servers/audio/effects/audio_effect_amplify.h"
#include "servers/audio/effects/audio_effect_chorus.h"
#include "servers/audio/effects/audio_effect_compressor.h"
#include "servers/audio/effects/audio_effect_delay.h"
#include "servers/audio/effects/audio_effect_distortion.h"
#include "servers/audio/effects/audio_effect_eq.h"
#include "servers/audio/effects/audio_effect_filter.h"
#include "servers/audio/effects/audio_effect_capture.h"
#include "servers/audio/effects/audio_effect_hard_limiter.h"
#include "servers/audio/effects/audio_effect_limiter.h"
#include "servers/audio/effects/audio_effect_panner.h"
#include "servers/audio/effects/audio_effect_phaser.h"
#include "servers/audio/effects/audio_effect_pitch_shift.h"
#include "servers/audio/effects/audio_effect_reverb.h"
#include "servers/audio/effects/audio_effect_spectrum_analyzer.h"
#include "servers/audio/effects/audio_effect_stereo_enhance.h"
#include "servers/audio/effects/audio_stream_generator.h"
#include "servers/display/display_server.h"
#include "servers/navigation_2d/navigation_path_query_parameters_2d.h"
#include "servers/navigation_2d/navigation_path_query_result_2d.h"
#include "servers/navigation_2d/navigation_server_2d.h"
#include "servers/navigation_3d/navigation_path_query_parameters_3d.h"
#include "servers/navigation_3d/navigation_path_query_result_3d.h"
#include "servers/navigation_3d/navigation_server_3d.h"
#include "servers/physics_2d/physics_query_parameters_2d.h"
#include "servers/physics_2d/physics_server_2d_dummy.h"
#include "servers/physics_2d/physics_server_2d_extension.h"
#include "servers/physics_3d/physics_query_parameters_3d.h"
#include "servers/physics_3d/physics_server_3d_dummy.h"
#include "servers/physics_3d/physics_server_3d_extension.h"
#include "servers/rendering/rendering_server.h"
#include "servers/rendering/shader_include_db.h"
#include "servers/text/text_server_dummy.h"
#include "servers/xr/xr_interface.h"
#include "servers/xr/xr_positional_tracker.h"
#include "servers/xr/xr_server.h"
#include "servers/xr/xr_tracker.h"

// Rows below marked "still to come" name classes whose subsystems are not in
// the tree yet; each is registered in place, in that order, when it arrives.

bool rendering_has_os_feature(const String &p_feature) {
	RenderingServer *rendering = RenderingServer::get_singleton();
	return rendering != nullptr && rendering->has_os_feature(p_feature);
}

PhysicsServer2D *make_dummy_physics_server_2d() {
	return memnew(PhysicsServer2DDummy);
}

PhysicsServer3D *make_dummy_physics_server_3d() {
	return memnew(PhysicsServer3DDummy);
}

// Each engine choice is a String enum of "DEFAULT" and the registered
// servers' names; the managers append the names as servers register.
static void _define_engine_setting(const String &p_key) {
	define_setting(PropertyInfo(Variant::STRING, p_key, PROPERTY_HINT_ENUM, "DEFAULT"), "DEFAULT");
}

static void _add_manager_singleton(const char *p_name, Object *p_manager) {
	Engine::get_singleton()->add_singleton(Engine::Singleton(p_name, p_manager, p_name));
}

void register_server_classes() {
	// Still to come: OS::measure_begin("Servers", "Register Extensions"), and
	// the shader built-in catalogue (ShaderTypeCatalog) made here first.

	ClassDB::register_class<TextServerManager>();
	ClassDB::register_abstract_class<TextServer>();
	ClassDB::register_class<TextServerExtension>();
	ClassDB::register_class<TextServerDummy>();
	// The text servers draw their hex-code boxes through the rendering server.
	TextServer::set_canvas_item_add_rect_hook([](const RID &p_canvas_item, const Rect2 &p_rect, const Color &p_color) {
		if (RenderingServer *rendering = RenderingServer::get_singleton()) {
			rendering->canvas_item_add_rect(p_canvas_item, p_rect, p_color);
		}
	});

	ClassDB::register_native_struct("Glyph", "int start = -1;int end = -1;uint8_t count = 0;uint8_t repeat = 1;uint16_t flags = 0;float x_off = 0.f;float y_off = 0.f;float advance = 0.f;RID font_rid;int font_size = 0;int32_t index = 0", sizeof(Glyph));
	ClassDB::register_native_struct("CaretInfo", "Rect2 leading_caret;Rect2 trailing_caret;TextServer::Direction leading_direction;TextServer::Direction trailing_direction", sizeof(TextServer::CaretInfo));

	_add_manager_singleton("TextServerManager", TextServerManager::get_singleton());

	if (OS *os = OS::get_singleton()) {
		os->set_has_server_feature_callback(&rendering_has_os_feature);
	}

	ClassDB::register_abstract_class<DisplayServer>();
	ClassDB::register_abstract_class<RenderingServer>();
	ClassDB::register_class<AudioServer>();
	// Still to come: NativeMenu (class), CameraServer (class),
	// RenderingDevice (abstract, under RenderingDeviceCommons).

	ClassDB::register_class<AudioStream>();
	ClassDB::register_class<AudioStreamPlayback>();
	ClassDB::register_class<AudioStreamPlaybackResampled>(true);
	ClassDB::register_class<AudioStreamMicrophone>();
	ClassDB::register_class<AudioStreamRandomizer>();
	ClassDB::register_class<AudioSample>();
	ClassDB::register_class<AudioSamplePlayback>();
	ClassDB::register_class<AudioEffect>(true);
	ClassDB::register_class<AudioEffectInstance>(true);
	ClassDB::register_class<AudioEffectEQ>();
	ClassDB::register_class<AudioEffectFilter>();
	ClassDB::register_class<AudioBusLayout>();
	ClassDB::register_class<AudioStreamGenerator>();
	ClassDB::register_abstract_class<AudioStreamGeneratorPlayback>();
	ClassDB::register_class<AudioEffectAmplify>();
	ClassDB::register_class<AudioEffectReverb>();
	ClassDB::register_class<AudioEffectLowPassFilter>();
	ClassDB::register_class<AudioEffectHighPassFilter>();
	ClassDB::register_class<AudioEffectBandPassFilter>();
	ClassDB::register_class<AudioEffectNotchFilter>();
	ClassDB::register_class<AudioEffectBandLimitFilter>();
	ClassDB::register_class<AudioEffectLowShelfFilter>();
	ClassDB::register_class<AudioEffectHighShelfFilter>();
	ClassDB::register_class<AudioEffectEQ6>();
	ClassDB::register_class<AudioEffectEQ10>();
	ClassDB::register_class<AudioEffectEQ21>();
	ClassDB::register_class<AudioEffectDistortion>();
	ClassDB::register_class<AudioEffectStereoEnhance>();
	ClassDB::register_class<AudioEffectPanner>();
	ClassDB::register_class<AudioEffectChorus>();
	ClassDB::register_class<AudioEffectDelay>();
	ClassDB::register_class<AudioEffectCompressor>();
	ClassDB::register_class<AudioEffectHardLimiter>();
	ClassDB::register_class<AudioEffectLimiter>();
	ClassDB::register_class<AudioEffectCapture>();
	ClassDB::register_class<AudioEffectPhaser>();
	ClassDB::register_class<AudioEffectPitchShift>();
	ClassDB::register_class<AudioEffectSpectrumAnalyzer>();
	ClassDB::register_class<AudioEffectSpectrumAnalyzerInstance>(true);
	// Still to come: AudioEffectRecord.

	ClassDB::register_class<ShaderIncludeDB>();
	// Still to come, the rendering-device records: RDTextureFormat, RDTextureView, RDAttachmentFormat, RDFramebufferPass,
	// RDSamplerState, RDVertexAttribute, RDUniform,
	// RDPipelineRasterizationState, RDPipelineMultisampleState,
	// RDPipelineDepthStencilState, RDPipelineColorBlendStateAttachment,
	// RDPipelineColorBlendState, RDShaderSource, RDShaderSPIRV, RDShaderFile,
	// RDPipelineSpecializationConstant.

	// Still to come: RenderData (abstract), RenderDataExtension, RenderDataRD,
	// RenderSceneData (abstract), RenderSceneDataExtension,
	// RenderSceneDataRD, RenderSceneBuffersConfiguration, RenderSceneBuffers
	// (abstract), RenderSceneBuffersExtension, RenderSceneBuffersRD,
	// FramebufferCacheRD, UniformSetCacheRD.

	// Still to come: CameraFeed (class), MovieWriter (virtual), then the
	// servers' debugger (ServersDebugger) while the engine debugger is active.

	ClassDB::register_class<NavigationServer2DManager>();
	_add_manager_singleton("NavigationServer2DManager", NavigationServer2DManager::get_singleton());
	ClassDB::register_abstract_class<NavigationServer2D>();
	ClassDB::register_class<NavigationPathQueryParameters2D>();
	ClassDB::register_class<NavigationPathQueryResult2D>();
	_define_engine_setting(NavigationServer2DManager::setting_property_name);
	if (NavigationServer2DManager *manager = NavigationServer2DManager::get_singleton()) {
		manager->register_server("Dummy", callable_mp_static(&make_dummy_navigation_server_2d));
	}

	ClassDB::register_class<PhysicsServer2DManager>();
	_add_manager_singleton("PhysicsServer2DManager", PhysicsServer2DManager::get_singleton());
	ClassDB::register_abstract_class<PhysicsServer2D>();
	ClassDB::register_class<PhysicsServer2DExtension>(true);
	ClassDB::register_abstract_class<PhysicsDirectBodyState2D>();
	ClassDB::register_class<PhysicsDirectBodyState2DExtension>(true);
	ClassDB::register_abstract_class<PhysicsDirectSpaceState2D>();
	ClassDB::register_class<PhysicsDirectSpaceState2DExtension>(true);
	ClassDB::register_native_struct("PhysicsServer2DExtensionRayResult", "Vector2 position;Vector2 normal;RID rid;ObjectID collider_id;Object *collider;int shape", sizeof(PhysicsServer2DExtensionRayResult));
	ClassDB::register_native_struct("PhysicsServer2DExtensionShapeResult", "RID rid;ObjectID collider_id;Object *collider;int shape", sizeof(PhysicsServer2DExtensionShapeResult));
	ClassDB::register_native_struct("PhysicsServer2DExtensionShapeRestInfo", "Vector2 point;Vector2 normal;RID rid;ObjectID collider_id;int shape;Vector2 linear_velocity", sizeof(PhysicsServer2DExtensionShapeRestInfo));
	ClassDB::register_native_struct("PhysicsServer2DExtensionMotionResult", "Vector2 travel;Vector2 remainder;Vector2 collision_point;Vector2 collision_normal;Vector2 collider_velocity;real_t collision_depth;real_t collision_safe_fraction;real_t collision_unsafe_fraction;int collision_local_shape;ObjectID collider_id;RID collider;int collider_shape", sizeof(PhysicsServer2DExtensionMotionResult));
	ClassDB::register_class<PhysicsRayQueryParameters2D>();
	ClassDB::register_class<PhysicsPointQueryParameters2D>();
	ClassDB::register_class<PhysicsShapeQueryParameters2D>();
	ClassDB::register_class<PhysicsTestMotionParameters2D>();
	ClassDB::register_class<PhysicsTestMotionResult2D>();
	_define_engine_setting(PhysicsServer2DManager::setting_property_name);
	if (PhysicsServer2DManager *manager = PhysicsServer2DManager::get_singleton()) {
		manager->register_server("Dummy", callable_mp_static(&make_dummy_physics_server_2d));
	}

	ClassDB::register_class<NavigationServer3DManager>();
	_add_manager_singleton("NavigationServer3DManager", NavigationServer3DManager::get_singleton());
	ClassDB::register_abstract_class<NavigationServer3D>();
	ClassDB::register_class<NavigationPathQueryParameters3D>();
	ClassDB::register_class<NavigationPathQueryResult3D>();
	_define_engine_setting(NavigationServer3DManager::setting_property_name);
	if (NavigationServer3DManager *manager = NavigationServer3DManager::get_singleton()) {
		manager->register_server("Dummy", callable_mp_static(&make_dummy_navigation_server_3d));
	}

	ClassDB::register_class<PhysicsServer3DManager>();
	_add_manager_singleton("PhysicsServer3DManager", PhysicsServer3DManager::get_singleton());
	ClassDB::register_abstract_class<PhysicsServer3D>();
	ClassDB::register_class<PhysicsServer3DExtension>(true);
	ClassDB::register_abstract_class<PhysicsDirectBodyState3D>();
	ClassDB::register_class<PhysicsDirectBodyState3DExtension>(true);
	ClassDB::register_abstract_class<PhysicsDirectSpaceState3D>();
	ClassDB::register_class<PhysicsDirectSpaceState3DExtension>(true);
	ClassDB::register_class<PhysicsServer3DRenderingServerHandler>(true);
	ClassDB::register_native_struct("PhysicsServer3DExtensionRayResult", "Vector3 position;Vector3 normal;RID rid;ObjectID collider_id;Object *collider;int shape;int face_index", sizeof(PhysicsServer3DExtensionRayResult));
	ClassDB::register_native_struct("PhysicsServer3DExtensionShapeResult", "RID rid;ObjectID collider_id;Object *collider;int shape", sizeof(PhysicsServer3DExtensionShapeResult));
	ClassDB::register_native_struct("PhysicsServer3DExtensionShapeRestInfo", "Vector3 point;Vector3 normal;RID rid;ObjectID collider_id;int shape;Vector3 linear_velocity", sizeof(PhysicsServer3DExtensionShapeRestInfo));
	ClassDB::register_native_struct("PhysicsServer3DExtensionMotionCollision", "Vector3 position;Vector3 normal;Vector3 collider_velocity;Vector3 collider_angular_velocity;real_t depth;int local_shape;ObjectID collider_id;RID collider;int collider_shape", sizeof(PhysicsServer3DExtensionMotionCollision));
	ClassDB::register_native_struct("PhysicsServer3DExtensionMotionResult", "Vector3 travel;Vector3 remainder;real_t collision_depth;real_t collision_safe_fraction;real_t collision_unsafe_fraction;PhysicsServer3DExtensionMotionCollision collisions[32];int collision_count", sizeof(PhysicsServer3DExtensionMotionResult));
	ClassDB::register_class<PhysicsRayQueryParameters3D>();
	ClassDB::register_class<PhysicsPointQueryParameters3D>();
	ClassDB::register_class<PhysicsShapeQueryParameters3D>();
	ClassDB::register_class<PhysicsTestMotionParameters3D>();
	ClassDB::register_class<PhysicsTestMotionResult3D>();
	_define_engine_setting(PhysicsServer3DManager::setting_property_name);
	if (PhysicsServer3DManager *manager = PhysicsServer3DManager::get_singleton()) {
		manager->register_server("Dummy", callable_mp_static(&make_dummy_physics_server_3d));
	}

	ClassDB::register_abstract_class<XRInterface>();
	ClassDB::register_abstract_class<XRTracker>();
	// Still to come: XRVRS.
	ClassDB::register_class<XRPositionalTracker>();
	// Still to come: XRBodyTracker, XRControllerTracker, XRFaceTracker,
	// XRHandTracker, XRInterfaceExtension.
	ClassDB::register_class<XRPose>();
	ClassDB::register_class<XRServer>();

	// Still to come: the PNG/WAV movie writer (MovieWriterPNGWAV), made last
	// and added to the movie writer table, then
	// OS::measure_end("Servers", "Register Extensions").
}

void unregister_server_classes() {
	// Still to come: OS::measure_begin("Servers", "Unregister Extensions");
	// delete the servers' debugger, the shader built-in catalogue and the
	// PNG/WAV movie writer (taken out of the movie writer table first, so the
	// table never lists a deleted writer); OS::measure_end.
	TextServer::set_canvas_item_add_rect_hook(nullptr);
}

void add_server_singletons() {
	// Entries name the servers as they are now; the registry does not own them.
	struct Row {
		const char *name;
		Object *server;
	};
	const Row rows[] = {
	    {"AudioServer", AudioServer::get_singleton()},
	    // Still to come: "CameraServer".
	    {"DisplayServer", DisplayServer::get_singleton()},
	    // Still to come: "NativeMenu".
	    {"RenderingServer", RenderingServer::get_singleton()},
	    {"NavigationServer2D", NavigationServer2D::get_singleton()},
	    {"NavigationServer3D", NavigationServer3D::get_singleton()},
	    {"PhysicsServer2D", PhysicsServer2D::get_singleton()},
	    {"PhysicsServer3D", PhysicsServer3D::get_singleton()},
	    {"XRServer", XRServer::get_singleton()},
	};
	for (const Row &row : rows) {
		Engine::get_singleton()->add_singleton(Engine::Singleton(row.name, row.server, row.name));
	}
}
