#include "servers/rendering/rendering_server.h"

#include "core/config/project_settings.h"

// The rendering settings, in the order they are defined. A key with a
// feature suffix (".mobile", ".release", ...) is a setting of its own that
// overrides the one before the dot on systems with that feature.

namespace {

struct RenderingSetting {
	const char *key;
	Variant::Type type;      // of the default
	double number;           // bool, int and float defaults
	const char *text;        // String defaults
	Variant::Type hint_type; // NIL: no property description
	PropertyHint hint;
	const char *hint_string;
	bool restart;
	bool basic;
};

// Some rows keep an integer default under a float description, as defined.
constexpr RenderingSetting rendering_settings[] = {
    {"rendering/textures/vram_compression/import_s3tc_bptc", Variant::BOOL, 0, nullptr, Variant::NIL, PROPERTY_HINT_NONE, nullptr, true, false},                                                                                                                                   // 1
    {"rendering/textures/vram_compression/import_etc2_astc", Variant::BOOL, 0, nullptr, Variant::NIL, PROPERTY_HINT_NONE, nullptr, true, false},                                                                                                                                   // 2
    {"rendering/textures/vram_compression/compress_with_gpu", Variant::BOOL, 1, nullptr, Variant::NIL, PROPERTY_HINT_NONE, nullptr, false, false},                                                                                                                                 // 3
    {"rendering/textures/vram_compression/cache_gpu_compressor", Variant::BOOL, 1, nullptr, Variant::NIL, PROPERTY_HINT_NONE, nullptr, false, false},                                                                                                                              // 4
    {"rendering/textures/lossless_compression/force_png", Variant::BOOL, 0, nullptr, Variant::NIL, PROPERTY_HINT_NONE, nullptr, false, false},                                                                                                                                     // 5
    {"rendering/textures/webp_compression/compression_method", Variant::INT, 2, nullptr, Variant::INT, PROPERTY_HINT_RANGE, "0,6,1", false, false},                                                                                                                                // 6
    {"rendering/textures/webp_compression/lossless_compression_factor", Variant::INT, 25, nullptr, Variant::FLOAT, PROPERTY_HINT_RANGE, "0,100,1", false, false},                                                                                                                  // 7
    {"rendering/limits/time/time_rollover_secs", Variant::INT, 3600, nullptr, Variant::FLOAT, PROPERTY_HINT_RANGE, "1,10000,1,or_greater,suffix:s", false, false},                                                                                                                 // 8
    {"rendering/lights_and_shadows/use_physical_light_units", Variant::BOOL, 0, nullptr, Variant::NIL, PROPERTY_HINT_NONE, nullptr, true, false},                                                                                                                                  // 9
    {"rendering/lights_and_shadows/directional_shadow/size", Variant::INT, 4096, nullptr, Variant::INT, PROPERTY_HINT_RANGE, "256,16384", false, false},                                                                                                                           // 10
    {"rendering/lights_and_shadows/directional_shadow/size.mobile", Variant::INT, 2048, nullptr, Variant::NIL, PROPERTY_HINT_NONE, nullptr, false, false},                                                                                                                         // 11
    {"rendering/lights_and_shadows/directional_shadow/soft_shadow_filter_quality", Variant::INT, 2, nullptr, Variant::INT, PROPERTY_HINT_ENUM, "Hard (Fastest),Soft Very Low (Faster),Soft Low (Fast),Soft Medium (Average),Soft High (Slow),Soft Ultra (Slowest)", false, false}, // 12
    {"rendering/lights_and_shadows/directional_shadow/soft_shadow_filter_quality.mobile", Variant::INT, 0, nullptr, Variant::NIL, PROPERTY_HINT_NONE, nullptr, false, false},                                                                                                      // 13
    {"rendering/lights_and_shadows/directional_shadow/16_bits", Variant::BOOL, 1, nullptr, Variant::NIL, PROPERTY_HINT_NONE, nullptr, false, false},                                                                                                                               // 14
    {"rendering/lights_and_shadows/positional_shadow/soft_shadow_filter_quality", Variant::INT, 2, nullptr, Variant::INT, PROPERTY_HINT_ENUM, "Hard (Fastest),Soft Very Low (Faster),Soft Low (Fast),Soft Medium (Average),Soft High (Slow),Soft Ultra (Slowest)", false, false},  // 15
    {"rendering/lights_and_shadows/positional_shadow/soft_shadow_filter_quality.mobile", Variant::INT, 0, nullptr, Variant::NIL, PROPERTY_HINT_NONE, nullptr, false, false},                                                                                                       // 16
    {"rendering/lights_and_shadows/positional_shadow/atlas_16_bits", Variant::BOOL, 1, nullptr, Variant::NIL, PROPERTY_HINT_NONE, nullptr, false, false},                                                                                                                          // 17
    {"rendering/2d/shadow_atlas/size", Variant::INT, 2048, nullptr, Variant::INT, PROPERTY_HINT_RANGE, "128,16384", false, false},                                                                                                                                                 // 18
    {"rendering/2d/batching/item_buffer_size", Variant::INT, 16384, nullptr, Variant::INT, PROPERTY_HINT_RANGE, "128,1048576,1", true, false},                                                                                                                                     // 19
    {"rendering/2d/batching/uniform_set_cache_size", Variant::INT, 4096, nullptr, Variant::INT, PROPERTY_HINT_RANGE, "256,1048576,1", true, false},                                                                                                                                // 20
    {"rendering/gl_compatibility/item_buffer_size", Variant::INT, 16384, nullptr, Variant::INT, PROPERTY_HINT_RANGE, "128,1048576,1", true, false},                                                                                                                                // 21
    {"rendering/shader_compiler/shader_cache/enabled", Variant::BOOL, 1, nullptr, Variant::NIL, PROPERTY_HINT_NONE, nullptr, false, false},                                                                                                                                        // 22
    {"rendering/shader_compiler/shader_cache/compress", Variant::BOOL, 1, nullptr, Variant::NIL, PROPERTY_HINT_NONE, nullptr, false, false},                                                                                                                                       // 23
    {"rendering/shader_compiler/shader_cache/use_zstd_compression", Variant::BOOL, 1, nullptr, Variant::NIL, PROPERTY_HINT_NONE, nullptr, false, false},                                                                                                                           // 24
    {"rendering/shader_compiler/shader_cache/strip_debug", Variant::BOOL, 0, nullptr, Variant::NIL, PROPERTY_HINT_NONE, nullptr, false, false},                                                                                                                                    // 25
    {"rendering/shader_compiler/shader_cache/strip_debug.release", Variant::BOOL, 1, nullptr, Variant::NIL, PROPERTY_HINT_NONE, nullptr, false, false},                                                                                                                            // 26
    {"rendering/reflections/sky_reflections/roughness_layers", Variant::INT, 8, nullptr, Variant::INT, PROPERTY_HINT_RANGE, "1,32,1", true, false},                                                                                                                                // 27
    {"rendering/reflections/sky_reflections/texture_array_reflections", Variant::BOOL, 1, nullptr, Variant::NIL, PROPERTY_HINT_NONE, nullptr, true, false},                                                                                                                        // 28
    {"rendering/reflections/sky_reflections/texture_array_reflections.mobile", Variant::BOOL, 0, nullptr, Variant::NIL, PROPERTY_HINT_NONE, nullptr, false, false},                                                                                                                // 29
    {"rendering/reflections/sky_reflections/ggx_samples", Variant::INT, 32, nullptr, Variant::INT, PROPERTY_HINT_RANGE, "0,256,1", true, false},                                                                                                                                   // 30
    {"rendering/reflections/sky_reflections/ggx_samples.mobile", Variant::INT, 16, nullptr, Variant::INT, PROPERTY_HINT_RANGE, "0,128,1", false, false},                                                                                                                           // 31
    {"rendering/reflections/sky_reflections/fast_filter_high_quality", Variant::BOOL, 0, nullptr, Variant::NIL, PROPERTY_HINT_NONE, nullptr, false, false},                                                                                                                        // 32
    {"rendering/reflections/reflection_atlas/reflection_size", Variant::INT, 256, nullptr, Variant::INT, PROPERTY_HINT_RANGE, "4,4096,1", true, false},                                                                                                                            // 33
    {"rendering/reflections/reflection_atlas/reflection_size.mobile", Variant::INT, 128, nullptr, Variant::INT, PROPERTY_HINT_RANGE, "4,2048,1", false, false},                                                                                                                    // 34
    {"rendering/reflections/reflection_atlas/reflection_count", Variant::INT, 64, nullptr, Variant::INT, PROPERTY_HINT_RANGE, "1,256,1", false, false},                                                                                                                            // 35
    {"rendering/reflections/specular_occlusion/enabled", Variant::BOOL, 1, nullptr, Variant::NIL, PROPERTY_HINT_NONE, nullptr, true, false},                                                                                                                                       // 36
    {"rendering/global_illumination/gi/use_half_resolution", Variant::BOOL, 0, nullptr, Variant::NIL, PROPERTY_HINT_NONE, nullptr, false, false},                                                                                                                                  // 37
    {"rendering/global_illumination/voxel_gi/quality", Variant::INT, 0, nullptr, Variant::INT, PROPERTY_HINT_ENUM, "Low (4 Cones - Fast),High (6 Cones - Slow)", false, false},                                                                                                    // 38
    {"rendering/shading/overrides/force_vertex_shading", Variant::BOOL, 0, nullptr, Variant::NIL, PROPERTY_HINT_NONE, nullptr, true, false},                                                                                                                                       // 39
    {"rendering/shading/overrides/force_lambert_over_burley", Variant::BOOL, 0, nullptr, Variant::NIL, PROPERTY_HINT_NONE, nullptr, false, false},                                                                                                                                 // 40
    {"rendering/shading/overrides/force_lambert_over_burley.mobile", Variant::BOOL, 1, nullptr, Variant::NIL, PROPERTY_HINT_NONE, nullptr, false, false},                                                                                                                          // 41
    {"rendering/driver/depth_prepass/enable", Variant::BOOL, 1, nullptr, Variant::NIL, PROPERTY_HINT_NONE, nullptr, true, false},                                                                                                                                                  // 42
    {"rendering/driver/depth_prepass/disable_for_vendors", Variant::STRING, 0, "PowerVR,Mali,Adreno,Apple", Variant::NIL, PROPERTY_HINT_NONE, nullptr, true, false},                                                                                                               // 43
    {"rendering/textures/default_filters/use_nearest_mipmap_filter", Variant::BOOL, 0, nullptr, Variant::NIL, PROPERTY_HINT_NONE, nullptr, true, false},                                                                                                                           // 44
    {"rendering/textures/default_filters/anisotropic_filtering_level", Variant::INT, 2, nullptr, Variant::INT, PROPERTY_HINT_ENUM, "Disabled (Fastest),2× (Faster),4× (Fast),8× (Average),16× (Slow)", false, false},                                                              // 45
    {"rendering/camera/depth_of_field/depth_of_field_bokeh_shape", Variant::INT, 1, nullptr, Variant::INT, PROPERTY_HINT_ENUM, "Box (Fast),Hexagon (Average),Circle (Slowest)", false, false},                                                                                     // 46
    {"rendering/camera/depth_of_field/depth_of_field_bokeh_quality", Variant::INT, 1, nullptr, Variant::INT, PROPERTY_HINT_ENUM, "Very Low (Fastest),Low (Fast),Medium (Average),High (Slow)", false, false},                                                                      // 47
    {"rendering/camera/depth_of_field/depth_of_field_use_jitter", Variant::BOOL, 0, nullptr, Variant::NIL, PROPERTY_HINT_NONE, nullptr, false, false},                                                                                                                             // 48
    {"rendering/environment/ssao/quality", Variant::INT, 2, nullptr, Variant::INT, PROPERTY_HINT_ENUM, "Very Low (Fast),Low (Fast),Medium (Average),High (Slow),Ultra (Custom)", false, false},                                                                                    // 49
    {"rendering/environment/ssao/half_size", Variant::BOOL, 1, nullptr, Variant::NIL, PROPERTY_HINT_NONE, nullptr, false, false},                                                                                                                                                  // 50
    {"rendering/environment/ssao/adaptive_target", Variant::FLOAT, 0.5, nullptr, Variant::FLOAT, PROPERTY_HINT_RANGE, "0.0,1.0,0.01", false, false},                                                                                                                               // 51
    {"rendering/environment/ssao/blur_passes", Variant::INT, 2, nullptr, Variant::INT, PROPERTY_HINT_RANGE, "0,6", false, false},                                                                                                                                                  // 52
    {"rendering/environment/ssao/fadeout_from", Variant::FLOAT, 50.0, nullptr, Variant::FLOAT, PROPERTY_HINT_RANGE, "0.0,512,0.1,or_greater", false, false},                                                                                                                       // 53
    {"rendering/environment/ssao/fadeout_to", Variant::FLOAT, 300.0, nullptr, Variant::FLOAT, PROPERTY_HINT_RANGE, "64,65536,0.1,or_greater", false, false},                                                                                                                       // 54
    {"rendering/environment/ssil/quality", Variant::INT, 2, nullptr, Variant::INT, PROPERTY_HINT_ENUM, "Very Low (Fast),Low (Fast),Medium (Average),High (Slow),Ultra (Custom)", false, false},                                                                                    // 55
    {"rendering/environment/ssil/half_size", Variant::BOOL, 1, nullptr, Variant::NIL, PROPERTY_HINT_NONE, nullptr, false, false},                                                                                                                                                  // 56
    {"rendering/environment/ssil/adaptive_target", Variant::FLOAT, 0.5, nullptr, Variant::FLOAT, PROPERTY_HINT_RANGE, "0.0,1.0,0.01", false, false},                                                                                                                               // 57
    {"rendering/environment/ssil/blur_passes", Variant::INT, 4, nullptr, Variant::INT, PROPERTY_HINT_RANGE, "0,6", false, false},                                                                                                                                                  // 58
    {"rendering/environment/ssil/fadeout_from", Variant::FLOAT, 50.0, nullptr, Variant::FLOAT, PROPERTY_HINT_RANGE, "0.0,512,0.1,or_greater", false, false},                                                                                                                       // 59
    {"rendering/environment/ssil/fadeout_to", Variant::FLOAT, 300.0, nullptr, Variant::FLOAT, PROPERTY_HINT_RANGE, "64,65536,0.1,or_greater", false, false},                                                                                                                       // 60
    {"rendering/viewport/hdr_2d", Variant::BOOL, 0, nullptr, Variant::NIL, PROPERTY_HINT_NONE, nullptr, false, true},                                                                                                                                                              // 61
    {"rendering/anti_aliasing/quality/msaa_2d", Variant::INT, 0, nullptr, Variant::INT, PROPERTY_HINT_ENUM, "Disabled (Fastest),2× (Average),4× (Slow),8× (Slowest)", false, true},                                                                                                // 62
    {"rendering/anti_aliasing/quality/msaa_3d", Variant::INT, 0, nullptr, Variant::INT, PROPERTY_HINT_ENUM, "Disabled (Fastest),2× (Average),4× (Slow),8× (Slowest)", false, true},                                                                                                // 63
    {"rendering/anti_aliasing/screen_space_roughness_limiter/enabled", Variant::BOOL, 1, nullptr, Variant::NIL, PROPERTY_HINT_NONE, nullptr, false, false},                                                                                                                        // 64
    {"rendering/anti_aliasing/screen_space_roughness_limiter/amount", Variant::FLOAT, 0.25, nullptr, Variant::FLOAT, PROPERTY_HINT_RANGE, "0.01,4.0,0.01", false, false},                                                                                                          // 65
    {"rendering/anti_aliasing/screen_space_roughness_limiter/limit", Variant::FLOAT, 0.18, nullptr, Variant::FLOAT, PROPERTY_HINT_RANGE, "0.01,1.0,0.01", false, false},                                                                                                           // 66
    {"rendering/anti_aliasing/quality/smaa_edge_detection_threshold", Variant::FLOAT, 0.05, nullptr, Variant::FLOAT, PROPERTY_HINT_RANGE, "0.01,0.2,0.01", true, false},                                                                                                           // 67
    {"rendering/anti_aliasing/quality/use_debanding", Variant::BOOL, 0, nullptr, Variant::NIL, PROPERTY_HINT_NONE, nullptr, false, false},                                                                                                                                         // 68
    {"rendering/scaling_3d/mode", Variant::INT, 0, nullptr, Variant::INT, PROPERTY_HINT_ENUM, "Bilinear (Fastest),FSR 1.0 (Fast),FSR 2.2 (Slow)", false, false},                                                                                                                   // 69
    {"rendering/scaling_3d/mode.ios", Variant::INT, 0, nullptr, Variant::INT, PROPERTY_HINT_ENUM, "Bilinear (Fastest),FSR 1.0 (Fast),FSR 2.2 (Slow),MetalFX (Spatial),MetalFX (Temporal)", false, false},                                                                          // 70
    {"rendering/scaling_3d/mode.macos", Variant::INT, 0, nullptr, Variant::INT, PROPERTY_HINT_ENUM, "Bilinear (Fastest),FSR 1.0 (Fast),FSR 2.2 (Slow),MetalFX (Spatial),MetalFX (Temporal)", false, false},                                                                        // 71
    {"rendering/scaling_3d/scale", Variant::FLOAT, 1.0, nullptr, Variant::FLOAT, PROPERTY_HINT_RANGE, "0.25,2.0,0.01", false, false},                                                                                                                                              // 72
    {"rendering/scaling_3d/fsr_sharpness", Variant::FLOAT, double(0.2f), nullptr, Variant::FLOAT, PROPERTY_HINT_RANGE, "0,2,0.1", false, false},                                                                                                                                   // 73
    {"rendering/textures/default_filters/texture_mipmap_bias", Variant::FLOAT, 0.0, nullptr, Variant::FLOAT, PROPERTY_HINT_RANGE, "-2,2,0.001", false, false},                                                                                                                     // 74
    {"rendering/textures/decals/filter", Variant::INT, 3, nullptr, Variant::INT, PROPERTY_HINT_ENUM, "Nearest (Fast),Linear (Fast),Nearest Mipmap (Fast),Linear Mipmap (Fast),Nearest Mipmap Anisotropic (Average),Linear Mipmap Anisotropic (Average)", false, false},            // 75
    {"rendering/textures/light_projectors/filter", Variant::INT, 3, nullptr, Variant::INT, PROPERTY_HINT_ENUM, "Nearest (Fast),Linear (Fast),Nearest Mipmap (Fast),Linear Mipmap (Fast),Nearest Mipmap Anisotropic (Average),Linear Mipmap Anisotropic (Average)", false, false},  // 76
    {"rendering/occlusion_culling/occlusion_rays_per_thread", Variant::INT, 512, nullptr, Variant::INT, PROPERTY_HINT_RANGE, "1,2048,1,or_greater", true, false},                                                                                                                  // 77
    {"rendering/environment/glow/upscale_mode", Variant::INT, 1, nullptr, Variant::INT, PROPERTY_HINT_ENUM, "Linear (Fast),Bicubic (Slow)", false, false},                                                                                                                         // 78
    {"rendering/environment/glow/upscale_mode.mobile", Variant::INT, 0, nullptr, Variant::NIL, PROPERTY_HINT_NONE, nullptr, false, false},                                                                                                                                         // 79
    {"rendering/environment/screen_space_reflection/half_size", Variant::BOOL, 1, nullptr, Variant::NIL, PROPERTY_HINT_NONE, nullptr, false, false},                                                                                                                               // 80
    {"rendering/environment/subsurface_scattering/subsurface_scattering_quality", Variant::INT, 1, nullptr, Variant::INT, PROPERTY_HINT_ENUM, "Disabled (Fastest),Low (Fast),Medium (Average),High (Slow)", false, false},                                                         // 81
    {"rendering/environment/subsurface_scattering/subsurface_scattering_scale", Variant::FLOAT, 0.05, nullptr, Variant::FLOAT, PROPERTY_HINT_RANGE, "0.001,1,0.001", false, false},                                                                                                // 82
    {"rendering/environment/subsurface_scattering/subsurface_scattering_depth_scale", Variant::FLOAT, 0.01, nullptr, Variant::FLOAT, PROPERTY_HINT_RANGE, "0.001,1,0.001", false, false},                                                                                          // 83
    {"rendering/limits/global_shader_variables/buffer_size", Variant::INT, 65536, nullptr, Variant::INT, PROPERTY_HINT_RANGE, "16,1048576,1", false, false},                                                                                                                       // 84
    {"rendering/lightmapping/probe_capture/update_speed", Variant::INT, 15, nullptr, Variant::FLOAT, PROPERTY_HINT_RANGE, "0.001,256,0.001", false, false},                                                                                                                        // 85
    {"rendering/lightmapping/primitive_meshes/texel_size", Variant::FLOAT, 0.2, nullptr, Variant::FLOAT, PROPERTY_HINT_RANGE, "0.001,100,0.001", false, false},                                                                                                                    // 86
    {"rendering/lightmapping/lightmap_gi/use_bicubic_filter", Variant::BOOL, 1, nullptr, Variant::NIL, PROPERTY_HINT_NONE, nullptr, false, false},                                                                                                                                 // 87
    {"rendering/global_illumination/sdfgi/probe_ray_count", Variant::INT, 1, nullptr, Variant::INT, PROPERTY_HINT_ENUM, "8 (Fastest),16,32,64,96,128 (Slowest)", false, false},                                                                                                    // 88
    {"rendering/global_illumination/sdfgi/frames_to_converge", Variant::INT, 5, nullptr, Variant::INT, PROPERTY_HINT_ENUM, "5 (Less Latency but Lower Quality),10,15,20,25,30 (More Latency but Higher Quality)", false, false},                                                   // 89
    {"rendering/global_illumination/sdfgi/frames_to_update_lights", Variant::INT, 2, nullptr, Variant::INT, PROPERTY_HINT_ENUM, "1 (Slower),2,4,8,16 (Faster)", false, false},                                                                                                     // 90
    {"rendering/environment/fog/use_legacy_blending", Variant::BOOL, 0, nullptr, Variant::NIL, PROPERTY_HINT_NONE, nullptr, true, false},                                                                                                                                          // 91
    {"rendering/environment/volumetric_fog/volume_size", Variant::INT, 64, nullptr, Variant::INT, PROPERTY_HINT_RANGE, "16,512,1", false, false},                                                                                                                                  // 92
    {"rendering/environment/volumetric_fog/volume_depth", Variant::INT, 64, nullptr, Variant::INT, PROPERTY_HINT_RANGE, "16,512,1", false, false},                                                                                                                                 // 93
    {"rendering/environment/volumetric_fog/use_filter", Variant::INT, 1, nullptr, Variant::INT, PROPERTY_HINT_ENUM, "No (Faster),Yes (Higher Quality)", false, false},                                                                                                             // 94
    {"rendering/limits/spatial_indexer/update_iterations_per_frame", Variant::INT, 10, nullptr, Variant::INT, PROPERTY_HINT_RANGE, "0,1024,1", true, false},                                                                                                                       // 95
    {"rendering/limits/spatial_indexer/threaded_cull_minimum_instances", Variant::INT, 1000, nullptr, Variant::INT, PROPERTY_HINT_RANGE, "32,65536,1", true, false},                                                                                                               // 96
    {"rendering/limits/cluster_builder/max_clustered_elements", Variant::INT, 512, nullptr, Variant::FLOAT, PROPERTY_HINT_RANGE, "32,8192,1", false, false},                                                                                                                       // 97
    {"rendering/limits/opengl/max_renderable_elements", Variant::INT, 65536, nullptr, Variant::INT, PROPERTY_HINT_RANGE, "1024,65536,1", true, false},                                                                                                                             // 98
    {"rendering/limits/opengl/max_renderable_lights", Variant::INT, 32, nullptr, Variant::INT, PROPERTY_HINT_RANGE, "2,256,1", true, false},                                                                                                                                       // 99
    {"rendering/limits/opengl/max_lights_per_object", Variant::INT, 8, nullptr, Variant::INT, PROPERTY_HINT_RANGE, "2,1024,1", true, false},                                                                                                                                       // 100
    {"xr/shaders/enabled", Variant::BOOL, 0, nullptr, Variant::NIL, PROPERTY_HINT_NONE, nullptr, true, true},                                                                                                                                                                      // 101
    {"debug/shader_language/warnings/enable", Variant::BOOL, 1, nullptr, Variant::NIL, PROPERTY_HINT_NONE, nullptr, false, false},                                                                                                                                                 // 102
    {"debug/shader_language/warnings/treat_warnings_as_errors", Variant::BOOL, 0, nullptr, Variant::NIL, PROPERTY_HINT_NONE, nullptr, false, false},                                                                                                                               // 103
};

static_assert(sizeof(rendering_settings) / sizeof(rendering_settings[0]) == 103);

Variant default_of(const RenderingSetting &p_setting) {
	switch (p_setting.type) {
	case Variant::BOOL:
		return p_setting.number != 0.0;
	case Variant::INT:
		return int64_t(p_setting.number);
	case Variant::STRING:
		return String(p_setting.text);
	default:
		return p_setting.number;
	}
}

} // namespace

void RenderingServer::init() {
	ProjectSettings *settings = ProjectSettings::get_singleton();
	// A server made outside start-up (tools, tests) has no settings to define.
	if (settings == nullptr) {
		return;
	}
	for (const RenderingSetting &s : rendering_settings) {
		define_setting(s.key, default_of(s), s.restart, false, s.basic, false);
		if (s.hint_type != Variant::NIL) {
			settings->set_custom_property_info(PropertyInfo(s.hint_type, s.key, s.hint, String::utf8(s.hint_string)));
		}
	}
}
