#include "core/os/main_loop.h"

#include "core/object/class_db.h"
#include "core/os/memory.h"
#include "tests/core/object/test_class_db_classes.h"

#include <gtest/gtest.h>

namespace {

// A main loop with a stand-in script attached (the loop owns and deletes
// the script instance).
struct ScriptedLoop {
	MainLoop *loop = memnew(MainLoop);
	StubScriptInstance *script = memnew(StubScriptInstance);

	ScriptedLoop() { loop->set_script_instance(script); }
	~ScriptedLoop() { memdelete(loop); }
	void answer(const char *p_hook, const Variant &p_result) { script->answers.push_back({StringName(p_hook), p_result}); }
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
	const Vector<StringName> &calls = scripted.script->calls;
	const Vector<Vector<Variant>> &args = scripted.script->call_args;
	ASSERT_EQ(calls.size(), 3);
	EXPECT_EQ(calls[0], StringName("_initialize"));
	EXPECT_TRUE(args[0].is_empty());
	EXPECT_EQ(calls[1], StringName("_physics_process"));
	ASSERT_EQ(args[1].size(), 1);
	EXPECT_EQ(args[1][0].get_type(), Variant::FLOAT);
	EXPECT_EQ(double(args[1][0]), 0.5);
	EXPECT_EQ(calls[2], StringName("_process"));
	EXPECT_EQ(double(args[2][0]), 0.125);
}

TEST(MainLoopTest, OnlyTheDefinedHookAnswers) {
	ScriptedLoop scripted;
	scripted.answer("_process", Variant(1));
	EXPECT_FALSE(scripted.loop->physics_process(0.1)); // not defined by the script
	EXPECT_TRUE(scripted.loop->process(0.1));
}

namespace {

// Keeps the calls it saw where the test can read them after the object has
// deleted the instance.
class RememberingScript : public StubScriptInstance {
public:
	Vector<StringName> *seen;
	explicit RememberingScript(Vector<StringName> *p_seen)
	    : seen(p_seen) {}
	~RememberingScript() override { *seen = calls; }
};

} // namespace

TEST(MainLoopTest, FinalizeRunsTheHookThenDropsTheScript) {
	Vector<StringName> seen;
	MainLoop *loop = memnew(MainLoop);
	RememberingScript *script = memnew(RememberingScript(&seen));
	script->answers.push_back({StringName("_finalize"), Variant()});
	loop->set_script_instance(script);
	const int alive = StubScriptInstance::alive;

	loop->finalize();
	EXPECT_EQ(StubScriptInstance::alive, alive - 1);
	EXPECT_EQ(seen, (Vector<StringName>{StringName("_finalize")}));
	EXPECT_EQ(loop->get_script_instance(), nullptr);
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

namespace {

class CountingLoop : public MainLoop {
	VNCLASS(CountingLoop, MainLoop);

public:
	static inline int initialized = 0;
	void initialize() override { initialized++; }
};

} // namespace

// Object's own set-up and the main loop's start share a name: creating a loop
// by class name must run the first and leave the second to the engine.
TEST(MainLoopTest, MadeByNameTheLoopIsNotStartedYet) {
	Object::initialize_class();
	if (!ClassDB::class_exists("CountingLoop")) {
		ClassDB::register_class<MainLoop>();
		ClassDB::register_class<CountingLoop>();
	}
	CountingLoop::initialized = 0;
	Object *made = ClassDB::instantiate("CountingLoop");
	ASSERT_NE(made, nullptr);
	EXPECT_EQ(CountingLoop::initialized, 0);
	EXPECT_EQ(made->get_class(), "CountingLoop");
	EXPECT_TRUE(made->is_class("MainLoop"));
	memdelete(made);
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
