#include "core/io/resource_saver.h"

#include "tests/test_utils.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

template <typename T>
Ref<ResourceFormatSaver> saver_of(const Ref<T> &p_saver) {
	return Ref<ResourceFormatSaver>(p_saver.ptr());
}

// A saver whose answers the test sets; it logs every question it is asked.
class ScriptedSaver : public ResourceFormatSaver {
	VNCLASS(ScriptedSaver, ResourceFormatSaver);

public:
	std::string name;
	bool accepts = true;
	Vector<String> extensions;
	Error result = OK;
	Error uid_result = ERR_FILE_UNRECOGNIZED;
	std::vector<std::string> *log = nullptr;
	String path_seen_during_save;

	Error save(const Ref<Resource> &p_resource, const String &p_path, uint32_t p_flags) override {
		VN_UNUSED(p_flags);
		path_seen_during_save = p_resource->get_path();
		note("save " + u8(p_path));
		return result;
	}
	Error set_uid(const String &p_path, int64_t p_uid) override {
		VN_UNUSED(p_uid);
		note("set_uid " + u8(p_path));
		return uid_result;
	}
	bool recognize(const Ref<Resource> &p_resource) const override {
		VN_UNUSED(p_resource);
		note("recognize");
		return accepts;
	}
	void get_recognized_extensions(const Ref<Resource> &p_resource, List<String> *p_extensions) const override {
		VN_UNUSED(p_resource);
		for (const String &E : extensions) {
			p_extensions->push_back(E);
		}
	}
	bool recognize_path(const Ref<Resource> &p_resource, const String &p_path) const override {
		note("recognize_path");
		return ResourceFormatSaver::recognize_path(p_resource, p_path);
	}

	void note(const std::string &p_what) const {
		if (log) {
			log->push_back(name + ": " + p_what);
		}
	}

	static Ref<ScriptedSaver> make(const std::string &p_name, std::vector<std::string> *p_log, const char *p_extension = "tres") {
		Ref<ScriptedSaver> s = Ref<ScriptedSaver>::instantiate();
		s->name = p_name;
		s->log = p_log;
		s->extensions.push_back(p_extension);
		return s;
	}
};

} // namespace

class ResourceSaverTest : public testing::Test {
protected:
	std::vector<Ref<ResourceFormatSaver>> added;
	std::vector<std::string> log;

	Ref<ScriptedSaver> add(const std::string &p_name, bool p_at_front = false, const char *p_extension = "tres") {
		Ref<ScriptedSaver> s = ScriptedSaver::make(p_name, &log, p_extension);
		ResourceSaver::add_resource_format_saver(saver_of(s), p_at_front);
		added.push_back(saver_of(s));
		return s;
	}
	void TearDown() override {
		for (const Ref<ResourceFormatSaver> &s : added) {
			while (true) {
				const int before = ResourceSaver::get_saver_count();
				ErrorCapture quiet;
				ResourceSaver::remove_resource_format_saver(saver_of(s));
				if (ResourceSaver::get_saver_count() == before) {
					break;
				}
			}
		}
	}
};


TEST_F(ResourceSaverTest, ListRefusesTheSixtyFifthSaverAtEitherEnd) {
	const int base = ResourceSaver::get_saver_count();
	for (int i = base; i < ResourceSaver::MAX_SAVERS; i++) {
		add("s" + std::to_string(i));
	}
	ASSERT_EQ(ResourceSaver::get_saver_count(), ResourceSaver::MAX_SAVERS);
	for (const bool at_front : { false, true }) {
		ErrorCapture capture;
		Ref<ScriptedSaver> extra = ScriptedSaver::make("extra", &log);
		ResourceSaver::add_resource_format_saver(saver_of(extra), at_front);
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.reports[0].error, "Condition \"saver_count >= MAX_SAVERS\" is true.");
		EXPECT_EQ(ResourceSaver::get_saver_count(), ResourceSaver::MAX_SAVERS);
	}
}

TEST_F(ResourceSaverTest, NullAndUnknownSaversAreReportedAndChangeNothing) {
	const int base = ResourceSaver::get_saver_count();
	ErrorCapture capture;
	ResourceSaver::add_resource_format_saver(Ref<ResourceFormatSaver>());
	ResourceSaver::remove_resource_format_saver(Ref<ResourceFormatSaver>());
	ResourceSaver::remove_resource_format_saver(saver_of(ScriptedSaver::make("stranger", &log)));
	ASSERT_EQ(capture.count(), 3u);
	EXPECT_EQ(capture.reports[0].message, "It's not a reference to a valid ResourceFormatSaver object.");
	EXPECT_EQ(capture.reports[1].message, "It's not a reference to a valid ResourceFormatSaver object.");
	EXPECT_EQ(capture.reports[2].error, "Condition \"i >= saver_count\" is true.");
	EXPECT_EQ(ResourceSaver::get_saver_count(), base);
}

TEST_F(ResourceSaverTest, SaversAreAskedInListOrderAndAtFrontComesFirst) {
	Ref<ScriptedSaver> back = add("back");
	back->result = ERR_FILE_CANT_WRITE;
	Ref<ScriptedSaver> front = add("front", true);
	front->result = ERR_FILE_CANT_WRITE;
	// The same saver twice is asked twice; one removal drops the first.
	ResourceSaver::add_resource_format_saver(saver_of(back));
	Ref<Resource> res = Ref<Resource>::instantiate();
	EXPECT_EQ(ResourceSaver::save(res, "/nowhere/a.tres"), ERR_FILE_CANT_WRITE);
	std::vector<std::string> saves;
	for (const std::string &line : log) {
		if (line.find(": save") != std::string::npos) {
			saves.push_back(line);
		}
	}
	EXPECT_EQ(saves, (std::vector<std::string>{ "front: save /nowhere/a.tres", "back: save /nowhere/a.tres", "back: save /nowhere/a.tres" }));

	const int count = ResourceSaver::get_saver_count();
	ResourceSaver::remove_resource_format_saver(saver_of(back));
	EXPECT_EQ(ResourceSaver::get_saver_count(), count - 1);
	log.clear();
	EXPECT_EQ(ResourceSaver::save(res, "/nowhere/a.tres"), ERR_FILE_CANT_WRITE);
	int back_saves = 0;
	for (const std::string &line : log) {
		back_saves += line == "back: save /nowhere/a.tres";
	}
	EXPECT_EQ(back_saves, 1);
}

TEST_F(ResourceSaverTest, SaveFallsThroughToTheNextSaverAndReportsItsResult) {
	struct Case {
		const char *what;
		bool first_accepts;
		Error first, second;
		Error expected;
		std::vector<std::string> log;
	};
	const Case cases[] = {
		{ "first fails, second saves", true, ERR_FILE_CANT_WRITE, OK, OK, { "a: recognize", "a: recognize_path", "a: save /x/r.tres", "b: recognize", "b: recognize_path", "b: save /x/r.tres" } },
		{ "both fail: the last code", true, ERR_FILE_CANT_WRITE, ERR_FILE_CORRUPT, ERR_FILE_CORRUPT, { "a: recognize", "a: recognize_path", "a: save /x/r.tres", "b: recognize", "b: recognize_path", "b: save /x/r.tres" } },
		// recognize false: recognize_path is never asked.
		{ "first declines", false, OK, OK, OK, { "a: recognize", "b: recognize", "b: recognize_path", "b: save /x/r.tres" } },
	};
	for (const Case &c : cases) {
		log.clear();
		Ref<ScriptedSaver> a = add("a");
		Ref<ScriptedSaver> b = add("b");
		a->accepts = c.first_accepts;
		a->result = c.first;
		b->result = c.second;
		EXPECT_EQ(ResourceSaver::save(Ref<Resource>::instantiate(), "/x/r.tres"), c.expected) << c.what;
		EXPECT_EQ(log, c.log) << c.what;
		ResourceSaver::remove_resource_format_saver(saver_of(a));
		ResourceSaver::remove_resource_format_saver(saver_of(b));
	}
}

TEST_F(ResourceSaverTest, SaveWithoutAnyPathOrResourceIsRefused) {
	add("only");
	Ref<Resource> res = Ref<Resource>::instantiate();
	{
		ErrorCapture capture;
		EXPECT_EQ(ResourceSaver::save(Ref<Resource>(), "/x/a.tres"), ERR_INVALID_PARAMETER);
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.reports[0].message, "Can't save empty resource to path '/x/a.tres'.");
	}
	{
		ErrorCapture capture;
		EXPECT_EQ(ResourceSaver::save(res, ""), ERR_INVALID_PARAMETER);
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.reports[0].message, "Can't save resource to empty path. Provide non-empty path or a Resource with non-empty resource_path.");
	}
	EXPECT_TRUE(log.empty());
	// An empty path means the resource's own.
	res->set_path_cache("/x/own.tres");
	EXPECT_EQ(ResourceSaver::save(res), OK);
	EXPECT_EQ(log.back(), "only: save /x/own.tres");
}

TEST_F(ResourceSaverTest, ChangePathShowsTheNewPathOnlyDuringTheSave) {
	for (const Error result : { OK, ERR_FILE_CANT_WRITE }) {
		Ref<ScriptedSaver> s = add("s");
		s->result = result;
		Ref<Resource> res = Ref<Resource>::instantiate();
		res->set_path("/old/place.tres");
		EXPECT_EQ(ResourceSaver::save(res, "/new/place.tres", ResourceSaver::FLAG_CHANGE_PATH), result);
		EXPECT_EQ(s->path_seen_during_save, "/new/place.tres");
		// Also after a failure: nothing was written at the new path, so the
		// cache must not hand the resource out under it.
		EXPECT_EQ(res->get_path(), "/old/place.tres") << "result " << int(result);
		EXPECT_FALSE(ResourceCache::has("/new/place.tres")) << "result " << int(result);
		EXPECT_EQ(ResourceCache::get_ref("/old/place.tres"), res) << "result " << int(result);
		ResourceSaver::remove_resource_format_saver(saver_of(s));
	}
}

TEST_F(ResourceSaverTest, DefaultRecognizePathComparesTheFileExtensionIgnoringCase) {
	Ref<ScriptedSaver> s = ScriptedSaver::make("s", nullptr);
	Ref<Resource> res = Ref<Resource>::instantiate();
	const struct {
		const char *path;
		bool recognized;
	} cases[] = {
		{ "res://a/B.TRES", true },
		{ "res://a/b.tres", true },
		{ "res://a.tres/file", false },
		{ "C:\\dir.tres\\file", false },
		{ "res://a/b.res", false },
		{ "res://noext", false },
	};
	for (const auto &c : cases) {
		EXPECT_EQ(s->recognize_path(res, c.path), c.recognized) << c.path;
	}
}

TEST_F(ResourceSaverTest, BaseSaverWithoutOverridesAnswersItsDefaults) {
	Ref<ResourceFormatSaver> plain = Ref<ResourceFormatSaver>::instantiate();
	Ref<Resource> res = Ref<Resource>::instantiate();
	EXPECT_EQ(plain->save(res, "/x/a.res"), ERR_METHOD_NOT_FOUND);
	EXPECT_EQ(plain->set_uid("/x/a.res", 5), ERR_FILE_UNRECOGNIZED);
	EXPECT_FALSE(plain->recognize(res));
	List<String> extensions;
	plain->get_recognized_extensions(res, &extensions);
	EXPECT_EQ(extensions.size(), 0);
}

TEST_F(ResourceSaverTest, SetUidStopsAtTheFirstSaverThatTakesIt) {
	Ref<ScriptedSaver> a = add("a");
	Ref<ScriptedSaver> b = add("b");
	Ref<ScriptedSaver> c = add("c");
	b->uid_result = OK;
	EXPECT_EQ(ResourceSaver::set_uid("res://x.res", 7), OK);
	EXPECT_EQ(log, (std::vector<std::string>{ "a: set_uid res://x.res", "b: set_uid res://x.res" }));

	b->uid_result = ERR_FILE_UNRECOGNIZED;
	c->uid_result = ERR_FILE_CORRUPT;
	log.clear();
	EXPECT_EQ(ResourceSaver::set_uid("res://x.res", 7), ERR_FILE_CORRUPT);
	EXPECT_EQ(log.size(), 3u);

	ErrorCapture capture;
	EXPECT_EQ(ResourceSaver::set_uid("", 7), ERR_INVALID_PARAMETER);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].message, "Can't update UID to empty path. Provide non-empty path.");
}

TEST_F(ResourceSaverTest, RecognizedExtensionsGatherEverySaverInOrder) {
	add("a", false, "tres");
	add("b", false, "res");
	add("c", false, "tres");
	List<String> extensions;
	ResourceSaver::get_recognized_extensions(Ref<Resource>::instantiate(), &extensions);
	std::vector<std::string> tail;
	for (const String &E : extensions) {
		tail.push_back(u8(E));
	}
	ASSERT_GE(tail.size(), 3u);
	tail.erase(tail.begin(), tail.end() - 3);
	EXPECT_EQ(tail, (std::vector<std::string>{ "tres", "res", "tres" }));

	ErrorCapture capture;
	List<String> none;
	ResourceSaver::get_recognized_extensions(Ref<Resource>(), &none);
	EXPECT_EQ(none.size(), 0);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].message, "It's not a reference to a valid Resource object.");
}

TEST_F(ResourceSaverTest, ListChangesWhileSavesRunKeepEverySaveWhole) {
	// One saver stays at the front and takes every save; another thread
	// keeps adding and removing savers behind it.
	Ref<ScriptedSaver> keeper = add("keeper", true);
	keeper->log = nullptr;
	std::atomic<bool> stop{ false };
	std::thread churn([&]() {
		for (int i = 0; i < 2000; i++) {
			Ref<ScriptedSaver> s = ScriptedSaver::make("churn", nullptr);
			ResourceSaver::add_resource_format_saver(saver_of(s));
			ResourceSaver::remove_resource_format_saver(saver_of(s));
		}
		stop = true;
	});
	Ref<Resource> res = Ref<Resource>::instantiate();
	int failures = 0;
	int saves = 0;
	while (!stop || saves < 100) {
		failures += ResourceSaver::save(res, "/x/a.tres") != OK;
		saves++;
	}
	churn.join();
	EXPECT_EQ(failures, 0);
}
