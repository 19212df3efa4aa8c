#include "core/os/main_loop.h"

#include "core/object/script_instance.h"
#include "core/object/script_language.h"
#include "core/os/memory.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct HookCall {
	std::string hook;
	std::vector<Variant> args;
};

// Stands in for a script attached to the main loop: it answers the hooks
// listed in `answers` and records every call in a log the test keeps (the
// object owns and deletes the instance).
class FakeScript : public ScriptInstance {
public:
	std::vector<HookCall> *calls;
	std::vector<std::pair<std::string, Variant>> answers;

	explicit FakeScript(std::vector<HookCall> *p_calls)
	    : calls(p_calls) {}

	bool set(const StringName &, const Variant &) override { return false; }
	bool get(const StringName &, Variant &) const override { return false; }
	void get_property_list(List<PropertyInfo> *) const override {}
	bool has_method(const StringName &p_method) const override {
		for (const auto &answer : answers) {
			if (answer.first == String(p_method).utf8().get_data()) {
				return true;
			}
		}
		return false;
	}
	Variant callp(const StringName &p_method, const Variant **p_args, int p_argcount, Callable::CallError &r_error) override {
		HookCall call{String(p_method).utf8().get_data(), {}};
		for (int i = 0; i < p_argcount; i++) {
			call.args.push_back(*p_args[i]);
		}
		calls->push_back(call);
		for (const auto &answer : answers) {
			if (answer.first == call.hook) {
				r_error.error = Callable::CallError::CALL_OK;
				return answer.second;
			}
		}
		r_error.error = Callable::CallError::CALL_ERROR_METHOD_NOT_FOUND;
		return Variant();
	}
	void notification(int, bool) override {}
	Ref<Script> get_script() const override { return Ref<Script>(); }
};

// A main loop with a fake script attached.
struct ScriptedLoop {
	std::vector<HookCall> calls;
	MainLoop *loop = memnew(MainLoop);
	FakeScript *script = memnew(FakeScript(&calls));

	ScriptedLoop() { loop->set_script_instance(script); }
	~ScriptedLoop() { memdelete(loop); }
	void answer(const char *p_hook, const Variant &p_result) { script->answers.push_back({p_hook, p_result}); }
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
		ScriptedLoop scripted;
		scripted.answer("_process", c.result);
		scripted.answer("_physics_process", c.result);
		EXPECT_EQ(scripted.loop->process(0.25), c.quits) << c.result.stringify().utf8().get_data();
		EXPECT_EQ(scripted.loop->physics_process(0.25), c.quits) << c.result.stringify().utf8().get_data();
	}
}

TEST(MainLoopTest, HooksReceiveTheFrameTimeAsAFloat) {
	ScriptedLoop scripted;
	scripted.loop->initialize();
	scripted.loop->physics_process(0.5);
	scripted.loop->process(0.125);
	const std::vector<HookCall> &calls = scripted.calls;
	ASSERT_EQ(calls.size(), 3u);
	EXPECT_EQ(calls[0].hook, "_initialize");
	EXPECT_TRUE(calls[0].args.empty());
	EXPECT_EQ(calls[1].hook, "_physics_process");
	ASSERT_EQ(calls[1].args.size(), 1u);
	EXPECT_EQ(calls[1].args[0].get_type(), Variant::FLOAT);
	EXPECT_EQ(double(calls[1].args[0]), 0.5);
	EXPECT_EQ(calls[2].hook, "_process");
	EXPECT_EQ(double(calls[2].args[0]), 0.125);
}

TEST(MainLoopTest, OnlyTheDefinedHookAnswers) {
	ScriptedLoop scripted;
	scripted.answer("_process", Variant(1));
	EXPECT_FALSE(scripted.loop->physics_process(0.1)); // not defined by the script
	EXPECT_TRUE(scripted.loop->process(0.1));
}

TEST(MainLoopTest, FinalizeRunsTheHookThenDropsTheScript) {
	ScriptedLoop scripted;
	scripted.answer("_finalize", Variant());
	scripted.loop->finalize();
	ASSERT_EQ(scripted.calls.size(), 1u);
	EXPECT_EQ(scripted.calls[0].hook, "_finalize");
	EXPECT_EQ(scripted.loop->get_script_instance(), nullptr);
	EXPECT_EQ(scripted.loop->get_script().get_type(), Variant::NIL);
}

TEST(MainLoopTest, IsAnObjectOfClassMainLoop) {
	MainLoop *loop = memnew(MainLoop);
	EXPECT_EQ(loop->get_class(), "MainLoop");
	EXPECT_TRUE(loop->is_class("Object"));
	Object *as_object = loop;
	EXPECT_EQ(Object::cast_to<MainLoop>(as_object), loop);
	memdelete(loop);
}

namespace {

// An extension class that implements _physics_process only, quitting when
// the step is longer than a second; it counts its calls.
struct PhysicsExtension {
	int calls = 0;
	double last_delta = 0.0;

	static void physics(void *p_instance, const void **p_args, void *r_ret) {
		PhysicsExtension *self = static_cast<PhysicsExtension *>(p_instance);
		self->calls++;
		self->last_delta = *static_cast<const double *>(p_args[0]);
		*static_cast<uint8_t *>(r_ret) = self->last_delta > 1.0 ? 1 : 0;
	}
	static void *lookup(void *, const StringName *p_name) {
		return *p_name == StringName("_physics_process") ? reinterpret_cast<void *>(&physics) : nullptr;
	}
};

} // namespace

TEST(MainLoopTest, AnExtensionAnswersTheHooksTheScriptLacks) {
	PhysicsExtension instance;
	ObjectExtension extension;
	extension.get_virtual_by_name = &PhysicsExtension::lookup;

	ScriptedLoop scripted;
	scripted.answer("_process", Variant(true));
	scripted.loop->_set_extension(&extension, &instance);

	EXPECT_FALSE(scripted.loop->physics_process(0.5));
	EXPECT_TRUE(scripted.loop->physics_process(2.0));
	EXPECT_EQ(instance.calls, 2);
	EXPECT_EQ(instance.last_delta, 2.0);
	// The script answers _process, so the extension is not asked for it.
	EXPECT_TRUE(scripted.loop->process(0.5));
	EXPECT_EQ(instance.calls, 2);
	// Neither provides _initialize: nothing runs.
	scripted.loop->initialize();
	EXPECT_EQ(instance.calls, 2);
	scripted.loop->_set_extension(nullptr, nullptr);
}
