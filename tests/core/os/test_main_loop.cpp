#include "core/os/main_loop.h"

#include "core/os/memory.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Stands in for a script attached to the main loop: it answers the hooks
// listed in `answers` and records every call.
class ScriptedLoop : public MainLoop {
	VNCLASS(ScriptedLoop, MainLoop);

public:
	struct Call {
		std::string hook;
		std::vector<Variant> args;
		bool had_script = false;
	};
	std::vector<Call> calls;
	std::vector<std::pair<std::string, Variant>> answers;

	Variant callp(const StringName &p_method, const Variant **p_args, int p_argcount, Callable::CallError &r_error) override {
		Call call{String(p_method).utf8().get_data(), {}, get_script().get_type() != Variant::NIL};
		for (int i = 0; i < p_argcount; i++) {
			call.args.push_back(*p_args[i]);
		}
		calls.push_back(call);
		for (const auto &answer : answers) {
			if (answer.first == call.hook) {
				r_error.error = Callable::CallError::CALL_OK;
				return answer.second;
			}
		}
		r_error.error = Callable::CallError::CALL_ERROR_METHOD_NOT_FOUND;
		return Variant();
	}
};

} // namespace

TEST(MainLoopTest, WithoutHooksTheLoopNeverAsksToQuit) {
	MainLoop *loop = memnew(MainLoop);
	loop->initialize();
	for (int i = 0; i < 3; i++) {
		loop->iteration_prepare();
		EXPECT_FALSE(loop->physics_process(1.0 / 60.0));
		loop->iteration_end();
		EXPECT_FALSE(loop->process(1.0 / 60.0));
	}
	loop->finalize();
	memdelete(loop);
}

TEST(MainLoopTest, FrameHooksAnswerWithTheTruthOfTheirResult) {
	const struct {
		Variant result;
		bool quits;
	} cases[] = {
	    {Variant(1), true},
	    {Variant(0), false},
	    {Variant(true), true},
	    {Variant(false), false},
	    {Variant(0.5), true},
	    {Variant("stop"), true},
	    {Variant(""), false},
	    {Variant(), false},
	};
	for (const auto &c : cases) {
		ScriptedLoop *loop = memnew(ScriptedLoop);
		loop->answers.push_back({"_process", c.result});
		loop->answers.push_back({"_physics_process", c.result});
		EXPECT_EQ(loop->process(0.25), c.quits) << c.result.stringify().utf8().get_data();
		EXPECT_EQ(loop->physics_process(0.25), c.quits) << c.result.stringify().utf8().get_data();
		memdelete(loop);
	}
}

TEST(MainLoopTest, HooksReceiveTheFrameTimeAsAFloat) {
	ScriptedLoop *loop = memnew(ScriptedLoop);
	loop->initialize();
	loop->physics_process(0.5);
	loop->process(0.125);
	ASSERT_EQ(loop->calls.size(), 3u);
	EXPECT_EQ(loop->calls[0].hook, "_initialize");
	EXPECT_TRUE(loop->calls[0].args.empty());
	EXPECT_EQ(loop->calls[1].hook, "_physics_process");
	ASSERT_EQ(loop->calls[1].args.size(), 1u);
	EXPECT_EQ(loop->calls[1].args[0].get_type(), Variant::FLOAT);
	EXPECT_EQ(double(loop->calls[1].args[0]), 0.5);
	EXPECT_EQ(loop->calls[2].hook, "_process");
	EXPECT_EQ(double(loop->calls[2].args[0]), 0.125);
	memdelete(loop);
}

TEST(MainLoopTest, OnlyTheDefinedHookAnswers) {
	ScriptedLoop *loop = memnew(ScriptedLoop);
	loop->answers.push_back({"_process", Variant(1)});
	EXPECT_FALSE(loop->physics_process(0.1)); // not defined by the script
	EXPECT_TRUE(loop->process(0.1));
	memdelete(loop);
}

TEST(MainLoopTest, FinalizeRunsTheHookThenDropsTheScript) {
	ScriptedLoop *loop = memnew(ScriptedLoop);
	loop->set_script(Variant(7));
	loop->finalize();
	ASSERT_EQ(loop->calls.size(), 1u);
	EXPECT_EQ(loop->calls[0].hook, "_finalize");
	EXPECT_TRUE(loop->calls[0].had_script);
	EXPECT_EQ(loop->get_script().get_type(), Variant::NIL);
	memdelete(loop);
}

TEST(MainLoopTest, IsAnObjectOfClassMainLoop) {
	MainLoop *loop = memnew(MainLoop);
	EXPECT_EQ(loop->get_class(), "MainLoop");
	EXPECT_TRUE(loop->is_class("Object"));
	Object *as_object = loop;
	EXPECT_EQ(Object::cast_to<MainLoop>(as_object), loop);
	memdelete(loop);
}
