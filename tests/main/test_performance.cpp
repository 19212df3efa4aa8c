#include "main/performance.h"

#include "core/config/engine.h"
#include "core/object/class_db.h"
#include "core/os/os.h"

#include "tests/core/os/test_os_fixture.h"
#include "tests/test_utils.h"

#include <gtest/gtest.h>

namespace {

class Probe : public Object {
	VNCLASS(Probe, Object);

public:
	int reads = 0;
	int value(int p_scale) { return ++reads * p_scale; }

protected:
	static void _bind_methods() { ClassDB::bind_method(D_METHOD("value", "scale"), &Probe::value); }
};

class PerformanceTest : public ::testing::Test {
protected:
	TestOS os;
	::Engine engine;
	Performance *performance = nullptr;

	void SetUp() override {
		if (!ClassDB::class_exists("Probe")) {
			ClassDB::register_class<Probe>();
		}
		os.take_clock(5000);
		performance = memnew(Performance);
	}
	void TearDown() override { memdelete(performance); }
};

TEST_F(PerformanceTest, BuiltInMonitorsReadTheirSourcesAndUnknownOnesReadZero) {
	EXPECT_EQ(Performance::get_singleton(), performance);
	// Before the first full second.
	EXPECT_EQ(performance->get_monitor(Performance::TIME_FPS), 1.0);
	const Performance::Monitor zero[] = {Performance::TIME_PROCESS, Performance::TIME_PHYSICS_PROCESS, Performance::TIME_NAVIGATION_PROCESS, Performance::MEMORY_STATIC, Performance::MEMORY_STATIC_MAX, Performance::OBJECT_ORPHAN_NODE_COUNT, Performance::OBJECT_NODE_COUNT, Performance::MONITOR_MAX, Performance::Monitor(1000), Performance::Monitor(-1)};
	ErrorCapture errors;
	for (Performance::Monitor monitor : zero) {
		EXPECT_EQ(performance->get_monitor(monitor), 0.0) << int(monitor);
	}
	EXPECT_EQ(errors.count(), 0u);
	EXPECT_GE(performance->get_monitor(Performance::OBJECT_COUNT), 1.0); // the monitors themselves

	performance->set_process_seconds(0.004);
	EXPECT_EQ(performance->get_monitor(Performance::TIME_PROCESS), 0.004);

	// The navigation totals add both servers' figures.
	Performance::set_server_source(Performance::SERVER_NAVIGATION_2D, [](int p_info) { return double(p_info + 1); });
	Performance::set_server_source(Performance::SERVER_NAVIGATION_3D, [](int p_info) { return double(10 * (p_info + 1)); });
	EXPECT_EQ(performance->get_monitor(Performance::NAVIGATION_REGION_COUNT), 22.0);
	EXPECT_EQ(performance->get_monitor(Performance::NAVIGATION_2D_REGION_COUNT), 2.0);
	EXPECT_EQ(performance->get_monitor(Performance::NAVIGATION_3D_OBSTACLE_COUNT), 100.0);
	Performance::set_server_source(Performance::SERVER_RENDERING, [](int p_info) { return double(p_info); });
	// Video memory is the rendering server's info 5, textures 3, buffers 4.
	EXPECT_EQ(performance->get_monitor(Performance::RENDER_VIDEO_MEM_USED), 5.0);
	EXPECT_EQ(performance->get_monitor(Performance::RENDER_TEXTURE_MEM_USED), 3.0);
	EXPECT_EQ(performance->get_monitor(Performance::PIPELINE_COMPILATIONS_SPECIALIZATION), 10.0);
	for (int kind = 0; kind < Performance::SERVER_MAX; kind++) {
		Performance::set_server_source(Performance::ServerKind(kind), nullptr);
	}
}

TEST_F(PerformanceTest, CustomMonitorsKeepTheirOrderAndReportMisuse) {
	Probe *probe = memnew(Probe);
	const Callable value(probe, "value");
	performance->add_custom_monitor("a", value, {1});
	performance->add_custom_monitor("b", value, {2}, Performance::MONITOR_TYPE_TIME);
	performance->add_custom_monitor("c", value, {3}, Performance::MONITOR_TYPE_MEMORY);
	EXPECT_EQ(performance->get_monitor_modification_time(), 5000u);
	EXPECT_EQ(performance->get_custom_monitor("b"), Variant(2));
	EXPECT_EQ(performance->get_custom_monitor("c"), Variant(6));

	os.controlled_ticks_usec = 9000;
	{
		ErrorCapture errors;
		performance->add_custom_monitor("a", Callable(), {});
		ASSERT_EQ(errors.count(), 1u);
		EXPECT_EQ(errors.reports[0].error, "Condition \"has_custom_monitor(p_id)\" is true.");
		EXPECT_EQ(errors.reports[0].message, "Custom monitor with id 'a' already exists.");
	}
	EXPECT_EQ(performance->get_monitor_modification_time(), 5000u);

	performance->remove_custom_monitor("b");
	EXPECT_EQ(performance->get_monitor_modification_time(), 9000u);
	performance->add_custom_monitor("b", value, {});
	const TypedArray<StringName> names = performance->get_custom_monitor_names();
	std::vector<std::string> name_texts;
	for (int i = 0; i < names.size(); i++) {
		name_texts.push_back(u8(String(names[i])));
	}
	EXPECT_EQ(name_texts, (std::vector<std::string>{"a", "c", "b"}));
	EXPECT_EQ(to_std(performance->get_custom_monitor_types()), (std::vector<int32_t>{0, 1, 0}));

	{
		ErrorCapture errors;
		performance->remove_custom_monitor("zz");
		EXPECT_EQ(performance->get_custom_monitor("zz"), Variant());
		ASSERT_EQ(errors.count(), 2u);
		EXPECT_EQ(errors.reports[0].error, "Condition \"!has_custom_monitor(p_id)\" is true.");
		EXPECT_EQ(errors.reports[0].message, "Custom monitor with id 'zz' doesn't exist.");
		EXPECT_EQ(errors.reports[1].error, "Condition \"!has_custom_monitor(p_id)\" is true. Returning: Variant()");
	}
	// A monitor whose object is gone reports the failed call and reads Nil.
	memdelete(probe);
	{
		ErrorCapture errors;
		EXPECT_EQ(performance->get_custom_monitor("a"), Variant());
		ASSERT_EQ(errors.count(), 1u);
		EXPECT_EQ(errors.reports[0].error, "Condition \"error\" is true. Returning: return_value");
		EXPECT_EQ(errors.reports[0].message.rfind("Error calling from custom monitor 'a' to callable: ", 0), 0u);
		EXPECT_EQ(errors.reports[0].function, "get_custom_monitor");
	}
	EXPECT_TRUE(performance->has_custom_monitor("a"));
}

TEST_F(PerformanceTest, ScriptsReachTheMonitorsThroughTheClassDatabase) {
	if (!ClassDB::class_exists("Performance")) {
		ClassDB::register_class<Performance>();
	}
	Callable::CallError ce;
	const Variant monitor = int(Performance::TIME_FPS);
	const Variant *args[] = {&monitor};
	EXPECT_EQ(ClassDB::get_method("Performance", "get_monitor")->call(performance, args, 1, ce), Variant(1.0));
	// The three-argument form registers a quantity.
	const Variant id = StringName("q");
	const Variant callable = Callable();
	const Variant *add_args[] = {&id, &callable};
	ClassDB::get_method("Performance", "add_custom_monitor")->call(performance, add_args, 2, ce);
	EXPECT_EQ(to_std(performance->get_custom_monitor_types()), (std::vector<int32_t>{0}));
	EXPECT_TRUE(ClassDB::has_integer_constant("Performance", "NAVIGATION_3D_OBSTACLE_COUNT"));
	EXPECT_EQ(ClassDB::get_integer_constant("Performance", "MONITOR_MAX"), 59);
	EXPECT_EQ(ClassDB::get_integer_constant("Performance", "MONITOR_TYPE_PERCENTAGE"), 3);
}

} // namespace
