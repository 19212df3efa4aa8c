#include "scene/main/timer.h"

#include "tests/scene/scene_test_utils.h"

namespace {

// Counts timeouts and can restart its timer from the handler.
class TimeoutSink : public Object {
	VNCLASS(TimeoutSink, Object);

public:
	int count = 0;
	Timer *restart = nullptr;
	void on_timeout() {
		count++;
		if (restart) {
			restart->start();
			restart = nullptr;
		}
	}

protected:
	static void _bind_methods() {}
};

class TimerTest : public SceneTreeFixture {
protected:
	TimeoutSink sink;

	Timer *add_timer(double p_wait, bool p_one_shot = false) {
		Timer *timer = memnew(Timer);
		timer->set_wait_time(p_wait);
		timer->set_one_shot(p_one_shot);
		timer->connect("timeout", callable_mp(&sink, &TimeoutSink::on_timeout));
		root()->add_child(timer);
		return timer;
	}
};

TEST_F(TimerTest, PeriodsCarryTheirOvershoot) {
	const struct {
		const char *what;
		double wait;
		bool one_shot;
		std::vector<double> steps;
		int timeouts;
		double time_left; // after the steps, the raw remaining time via get_time_left
		bool stopped;
	} cases[] = {
	    {"three steps of 0.4", 1.0, false, {0.4, 0.4, 0.4}, 1, 0.8, false},
	    {"exactly zero waits a step", 1.0, false, {0.5, 0.5}, 0, 0.0, true},
	    {"zero then one more step", 1.0, false, {0.5, 0.5, 0.1}, 1, 0.9, false},
	    {"a long step emits once", 0.1, false, {0.35}, 1, 0.0, true},
	    {"a long step keeps emitting", 0.1, false, {0.35, 0.01}, 2, 0.0, true},
	    {"one shot stops", 0.5, true, {0.3, 0.3, 0.3}, 1, 0.0, true},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.what);
		sink.count = 0;
		Timer *timer = add_timer(c.wait, c.one_shot);
		timer->start();
		for (double step : c.steps) {
			tree->process(step);
		}
		EXPECT_EQ(sink.count, c.timeouts);
		EXPECT_NEAR(timer->get_time_left(), c.time_left, 1e-9);
		EXPECT_EQ(timer->is_stopped(), c.stopped);
		memdelete(timer);
	}
}

TEST_F(TimerTest, StartingNeedsTheTreeAndAPositiveTimeReplacesTheWaitTime) {
	Timer *outside = memnew(Timer);
	ErrorCapture capture;
	outside->start(0.5);
	outside->set_wait_time(0);
	outside->set_wait_time(-1);
	ASSERT_EQ(capture.count(), 3u);
	EXPECT_EQ(capture.reports[0].error, "Condition \"!is_inside_tree()\" is true.");
	EXPECT_EQ(capture.reports[0].message, "Unable to start the timer because it's not inside the scene tree. Either add it or set autostart to true.");
	EXPECT_EQ(capture.reports[1].error, "Condition \"p_time <= 0\" is true.");
	EXPECT_EQ(capture.reports[1].message, "Time should be greater than zero.");
	EXPECT_EQ(outside->get_wait_time(), 1.0);
	EXPECT_TRUE(outside->is_stopped());
	outside->set_wait_time(0.0005);
	EXPECT_EQ(outside->get_wait_time(), 0.0005);
	memdelete(outside);

	Timer *timer = add_timer(1.0);
	const struct {
		double arg;
		double wait;
	} starts[] = {{0.5, 0.5}, {0, 0.5}, {-3, 0.5}, {2, 2}};
	for (const auto &s : starts) {
		SCOPED_TRACE(s.arg);
		timer->start(s.arg);
		EXPECT_EQ(timer->get_wait_time(), s.wait);
		EXPECT_EQ(timer->get_time_left(), s.wait);
	}
}

TEST_F(TimerTest, AOneShotHandlerMayStartANewPeriod) {
	Timer *timer = add_timer(0.5, true);
	sink.restart = timer;
	timer->start();
	tree->process(0.6);
	EXPECT_EQ(sink.count, 1);
	EXPECT_FALSE(timer->is_stopped());
	EXPECT_EQ(timer->get_time_left(), 0.5);
}

TEST_F(TimerTest, PausingKeepsTheRemainingTime) {
	Timer *timer = add_timer(1.0);
	timer->start();
	tree->process(0.25);
	timer->set_paused(true);
	tree->process(0.25);
	EXPECT_EQ(timer->get_time_left(), 0.75);
	timer->set_paused(false);
	tree->process(0.25);
	EXPECT_EQ(timer->get_time_left(), 0.5);
	// Started while paused: the period is set, nothing counts.
	timer->set_paused(true);
	timer->start();
	tree->process(0.25);
	EXPECT_EQ(timer->get_time_left(), 1.0);
}

TEST_F(TimerTest, SwitchingToPhysicsMovesTheCountdown) {
	Timer *timer = add_timer(1.0);
	timer->start();
	tree->process(0.25);
	timer->set_timer_process_callback(Timer::TIMER_PROCESS_PHYSICS);
	tree->process(0.25);
	EXPECT_EQ(timer->get_time_left(), 0.75);
	tree->physics_process(0.5);
	EXPECT_EQ(timer->get_time_left(), 0.25);
	EXPECT_TRUE(timer->is_physics_processing_internal());
	EXPECT_FALSE(timer->is_processing_internal());
}

TEST_F(TimerTest, AutostartRunsOnceWhenReady) {
	Timer *timer = memnew(Timer);
	timer->set_autostart(true);
	EXPECT_TRUE(timer->has_autostart());
	root()->add_child(timer);
	EXPECT_FALSE(timer->has_autostart());
	EXPECT_FALSE(timer->is_stopped());
	timer->stop();
	root()->remove_child(timer);
	root()->add_child(timer);
	EXPECT_TRUE(timer->is_stopped());
}

TEST_F(TimerTest, VeryShortWaitTimesWarn) {
	const struct {
		double wait;
		int warnings;
	} cases[] = {{0.04, 1}, {0.05, 0}};
	for (const auto &c : cases) {
		Timer *timer = memnew(Timer);
		timer->set_wait_time(c.wait);
		const PackedStringArray warnings = timer->get_configuration_warnings();
		EXPECT_EQ(warnings.size(), c.warnings);
		if (c.warnings) {
			EXPECT_TRUE(warnings[0].begins_with("Very low timer wait times (< 0.05 seconds)"));
		}
		memdelete(timer);
	}
}

} // namespace
