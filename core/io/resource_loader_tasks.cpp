// Loading through load tasks: on the calling thread or as worker-pool
// tasks, joined by path, collected through tokens.

#include "core/io/resource_loader.h"

#include "core/object/callable_method_pointer.h"
#include "core/object/class_db.h"
#include "core/object/message_queue.h"
#include "core/object/worker_thread_pool.h"
#include "core/os/os.h"
#include "core/os/thread.h"
#include "core/string/print_string.h"
#include "core/string/vformat.h"

#include <mutex>

namespace {

typedef ResourceLoader::LoadTask LoadTask;
typedef ResourceLoader::LoadToken LoadToken;

// Not recursive by itself; each thread counts its own depth so the loader's
// code may take it again. A condition wait gives it up completely.
std::mutex load_tasks_mutex;

struct ThreadLockState {
	uint32_t depth = 0;
	bool owns = false;
	~ThreadLockState() {
		if (owns) {
			load_tasks_mutex.unlock();
		}
	}
};
thread_local ThreadLockState lock_state;

void tasks_lock() {
	if (lock_state.depth++ == 0) {
		load_tasks_mutex.lock();
		lock_state.owns = true;
	}
}

void tasks_unlock() {
	if (--lock_state.depth == 0) {
		lock_state.owns = false;
		load_tasks_mutex.unlock();
	}
}

struct TasksLock {
	TasksLock() { tasks_lock(); }
	~TasksLock() { tasks_unlock(); }
	TasksLock(const TasksLock &) = delete;
	TasksLock &operator=(const TasksLock &) = delete;
};

// Gives the lock up for a scope and takes it back after.
struct TasksUnlock {
	TasksUnlock() { tasks_unlock(); }
	~TasksUnlock() { tasks_lock(); }
	TasksUnlock(const TasksUnlock &) = delete;
	TasksUnlock &operator=(const TasksUnlock &) = delete;
};

// Waits on p_signal with the lock given up entirely, whatever the depth.
template <typename P>
void tasks_wait(std::condition_variable &p_signal, P p_predicate) {
	const uint32_t depth = lock_state.depth;
	std::unique_lock<std::mutex> lock(load_tasks_mutex, std::adopt_lock);
	p_signal.wait(lock, p_predicate);
	lock.release();
	lock_state.depth = depth;
}

HashMap<String, LoadTask> thread_load_tasks;
HashMap<String, LoadToken *> user_tokens;
bool tasks_clearing = false;

thread_local int32_t load_nesting = 0;
thread_local LoadTask *thread_current_task = nullptr;
thread_local Vector<String> loading_paths;
thread_local HashMap<int32_t, HashMap<String, Ref<Resource>>> outer_load_overrides;

bool is_ignore_mode(ResourceFormatLoader::CacheMode p_mode) {
	return p_mode == ResourceFormatLoader::CACHE_MODE_IGNORE || p_mode == ResourceFormatLoader::CACHE_MODE_IGNORE_DEEP;
}

bool is_replace_mode(ResourceFormatLoader::CacheMode p_mode) {
	return p_mode == ResourceFormatLoader::CACHE_MODE_REPLACE || p_mode == ResourceFormatLoader::CACHE_MODE_REPLACE_DEEP;
}

WorkerThreadPool::TaskID caller_pool_task() {
	const WorkerThreadPool *pool = WorkerThreadPool::get_singleton();
	return pool ? pool->get_caller_task_id() : WorkerThreadPool::TaskID(WorkerThreadPool::INVALID_TASK_ID);
}

bool in_pool_task() {
	return caller_pool_task() != WorkerThreadPool::INVALID_TASK_ID;
}

// Waits for a pool task as a thread outside any load: with no nesting and
// no loading paths, which both come back afterwards.
Error wait_for_pool_task(int64_t p_task) {
	const int32_t nesting = load_nesting;
	Vector<String> paths = loading_paths;
	load_nesting = 0;
	loading_paths.clear();
	const Error err = WorkerThreadPool::get_singleton()->wait_for_task_completion(p_task);
	load_nesting = nesting;
	loading_paths = paths;
	return err;
}

// Under the lock: the task of a token, registered or detached.
LoadTask *task_of(const LoadToken &p_token) {
	if (p_token.detached_task) {
		return p_token.detached_task;
	}
	return thread_load_tasks.getptr(p_token.local_path);
}

// Under the lock: a counted reference to a token, or null when it is dying.
Ref<LoadToken> take_token(LoadToken *p_token) {
	return Ref<LoadToken>(p_token);
}

// The last reference of a token may be the pending work's: then the work
// destroys it once it no longer uses it.
void release_pending_work(LoadToken *p_token) {
	if (p_token->unreference()) {
		memdelete(p_token);
	}
}

void wake_waiters(LoadTask &p_task) {
	if (p_task.wait_signal && p_task.must_wait) {
		p_task.wait_signal->notify_all();
	}
	p_task.must_wait = false;
}

// Under the lock: waits until the thread running the task stores its
// result (or shutdown wakes everyone).
void wait_for_runner(LoadTask &p_task) {
	if (!p_task.must_wait) {
		return;
	}
	if (p_task.wait_signal == nullptr) {
		p_task.wait_signal = memnew(std::condition_variable);
	}
	p_task.waiter_count++;
	tasks_wait(*p_task.wait_signal, [&p_task]() { return !p_task.must_wait; });
	if (--p_task.waiter_count == 0) {
		memdelete(p_task.wait_signal);
		p_task.wait_signal = nullptr;
	}
}

void connect_now(const ResourceLoader::ChangedConnection &p_connection) {
	p_connection.source->connect_changed(p_connection.callable, p_connection.flags);
}

// Runs a load task once; false when another thread has already run it.
bool run_load_task(LoadTask *p_task);

// The pool function: the pool's data is the token, kept alive by the
// pending work's reference, so a task run early elsewhere is never read
// after its record went away.
void pool_load_task(void *p_token) {
	LoadToken *token = static_cast<LoadToken *>(p_token);
	LoadTask *task = nullptr;
	{
		TasksLock lock;
		task = task_of(*token);
	}
	if (task == nullptr || !run_load_task(task)) {
		release_pending_work(token);
	}
}

} // namespace

// --- Tokens ---

void LoadToken::release_task() {
	int64_t pool_task = 0;
	{
		TasksLock lock;
		if (local_path.is_empty()) {
			return;
		}
		if (detached_task) {
			memdelete(detached_task);
			detached_task = nullptr;
		} else if (LoadTask *task = thread_load_tasks.getptr(local_path)) {
			if (task->token == this) {
				if (task->pool_task && !task->awaited) {
					pool_task = task->pool_task;
				}
				thread_load_tasks.erase(local_path);
			}
		}
		local_path = String();
		if (pool_task) {
			for (const KeyValue<String, LoadTask> &E : thread_load_tasks) {
				if (E.value.pool_task == pool_task) {
					pool_task = 0;
					break;
				}
			}
		}
	}
	// No pool task ends unawaited, but none waits for itself.
	if (pool_task && pool_task != caller_pool_task()) {
		wait_for_pool_task(pool_task);
	}
}

LoadToken::~LoadToken() {
	release_task();
}

// --- Starting a load ---

Ref<LoadToken> ResourceLoader::_load_start(const String &p_path, const String &p_type_hint, LoadStartMode p_thread_mode, ResourceFormatLoader::CacheMode p_cache_mode, bool p_for_user) {
	const String local_path = validate_local_path(p_path);
	ERR_FAIL_COND_V(local_path.is_empty(), Ref<ResourceLoader::LoadToken>());

	WorkerThreadPool *pool = WorkerThreadPool::get_singleton();
	if (pool == nullptr) {
		p_thread_mode = START_ON_CURRENT_THREAD;
	}

	Ref<LoadToken> load_token;
	LoadTask *run_here = nullptr;
	{
		TasksLock lock;
		if (p_for_user) {
			LoadToken **existing = user_tokens.getptr(p_path);
			if (existing) {
				print_verbose("load_threaded_request(): Another threaded load for resource path '" + p_path + "' has been initiated. Not an error.");
				(*existing)->user_count++;
				return Ref<LoadToken>(*existing);
			}
		}

		if (!is_ignore_mode(p_cache_mode)) {
			LoadTask *running = thread_load_tasks.getptr(local_path);
			if (running) {
				load_token = take_token(running->token);
				if (load_token.is_null()) {
					// Dying: free the path for this load at once.
					running->token->release_task();
				} else {
					if (p_for_user) {
						load_token->requested_path = p_path;
						load_token->user_count++;
						load_token->reference(); // the registration's
						user_tokens[p_path] = load_token.ptr();
					}
					return load_token;
				}
			}
		}

		load_token = Ref<LoadToken>::instantiate();
		load_token->local_path = local_path;
		if (p_for_user) {
			load_token->requested_path = p_path;
			load_token->reference();
			load_token->user_count = 1;
			user_tokens[p_path] = load_token.ptr();
		}

		LoadTask task;
		task.token = load_token.ptr();
		task.local_path = local_path;
		task.type_hint = p_type_hint;
		task.cache_mode = p_cache_mode;
		task.use_sub_threads = p_thread_mode == START_DISTRIBUTED;

		LoadTask *stored = nullptr;
		if (p_cache_mode == ResourceFormatLoader::CACHE_MODE_REUSE) {
			Ref<Resource> cached = ResourceCache::get_ref(local_path);
			if (cached.is_valid()) {
				task.resource = cached;
				task.status = THREAD_LOAD_LOADED;
				task.progress = 1.0f;
				task.must_wait = false;
				thread_load_tasks[local_path] = task;
				return load_token;
			}
		}
		if (is_ignore_mode(p_cache_mode) && thread_load_tasks.has(local_path)) {
			load_token->detached_task = memnew(LoadTask(task));
			stored = load_token->detached_task;
		} else {
			stored = &thread_load_tasks.insert(local_path, task)->value;
		}

		load_token->reference(); // the pending work's
		if (p_thread_mode == START_ON_CURRENT_THREAD) {
			const WorkerThreadPool::TaskID own_task = caller_pool_task();
			if (own_task != WorkerThreadPool::INVALID_TASK_ID) {
				stored->pool_task = own_task;
			} else {
				stored->runner_thread = Thread::get_caller_id();
			}
			run_here = stored;
		} else {
			stored->pool_task = pool->add_native_task(&pool_load_task, load_token.ptr(), false, String());
		}
	}
	if (run_here) {
		perform_load_task(run_here);
	}
	return load_token;
}

// --- Running a load ---

void ResourceLoader::perform_load_task(void *p_task) {
	if (!run_load_task(static_cast<LoadTask *>(p_task))) {
		// Already run elsewhere: the caller's pending work is done.
		TasksLock lock;
		LoadToken *token = static_cast<LoadTask *>(p_task)->token;
		release_pending_work(token);
	}
}

namespace {

bool run_load_task(LoadTask *p_task) {
	LoadTask &task = *p_task;
	LoadToken *token = task.token;
	{
		TasksLock lock;
		if (tasks_clearing) {
			task.status = ResourceLoader::THREAD_LOAD_FAILED;
			return true;
		}
		// A thread that found the pool unwilling to wait may run a task
		// itself; the other run of it then finds it taken.
		if (task.started) {
			return false;
		}
		task.started = true;
	}

	LoadTask *outer_task = thread_current_task;
	thread_current_task = p_task;

	CallQueue *own_queue = nullptr;
	if (load_nesting == 0 && !Thread::is_main_thread() && MessageQueue::get_main_queue() && MessageQueue::get_current_queue() == MessageQueue::get_main_queue()) {
		own_queue = memnew(CallQueue(nullptr, 8192, String()));
		MessageQueue::set_thread_override(own_queue);
	}

	bool translation_remapped = false;
	const String remapped = ResourceLoader::_path_remap(task.local_path, &translation_remapped);
	Error err = OK;
	Ref<Resource> res = ResourceLoader::_load(remapped, remapped != task.local_path ? task.local_path : String(), task.type_hint, task.cache_mode, &err, task.use_sub_threads, &task.progress);

	if (MessageQueue::get_current_queue() != MessageQueue::get_main_queue() && MessageQueue::get_current_queue()) {
		MessageQueue::get_current_queue()->flush();
	}

	tasks_lock();
	task.resource = res;
	task.progress = 1.0f;
	task.error = err;
	task.status = err == OK ? ResourceLoader::THREAD_LOAD_LOADED : ResourceLoader::THREAD_LOAD_FAILED;
	wake_waiters(task);

	const bool ignore = is_ignore_mode(task.cache_mode);
	if (res.is_valid()) {
		// Nobody else writes the task once its result is in.
		tasks_unlock();
		if (!ignore) {
			Ref<Resource> cached = ResourceCache::_register_or_get(res.ptr(), task.local_path);
			if (cached.is_valid() && cached != res) {
				if (is_replace_mode(task.cache_mode)) {
					cached->copy_from(res);
				}
				task.resource = cached;
			}
		} else {
			res->set_path_cache(task.local_path);
		}
		if (translation_remapped && !task.resource->is_translation_remapped()) {
			task.resource->set_translation_remapped(true);
		}
		release_pending_work(token);
	} else {
		if (!ignore) {
			Ref<Resource> cached = ResourceCache::get_ref(task.local_path);
			if (cached.is_valid()) {
				task.resource = cached;
				task.status = ResourceLoader::THREAD_LOAD_LOADED;
				task.progress = 1.0f;
			}
		}
		tasks_unlock();
		release_pending_work(token);
	}

	if (own_queue && load_nesting == 0) {
		MessageQueue::set_thread_override(nullptr);
		memdelete(own_queue);
	}
	thread_current_task = outer_task;
	return true;
}

} // namespace

Ref<Resource> ResourceLoader::_load(const String &p_path, const String &p_source_path, const String &p_type_hint, ResourceFormatLoader::CacheMode p_cache_mode, Error *r_error, bool p_use_sub_threads, float *r_progress) {
	const String source = p_source_path.is_empty() ? p_path : p_source_path;
	load_nesting++;
	if (!loading_paths.is_empty()) {
		TasksLock lock;
		const String &parent = loading_paths[loading_paths.size() - 1];
		LoadTask *parent_task = thread_load_tasks.getptr(parent);
		if (parent_task && source != parent) {
			parent_task->sub_paths.insert(source, true);
		}
	}
	loading_paths.push_back(source);
	print_verbose(vformat("Loading resource: %s", p_path));

	Ref<ResourceFormatLoader> loaders[MAX_LOADERS];
	const int count = _snapshot_loaders(loaders);
	bool found = false;
	Ref<Resource> res;
	for (int i = 0; i < count && res.is_null(); i++) {
		if (!loaders[i]->recognize_path(p_path, p_type_hint)) {
			continue;
		}
		found = true;
		Error err = OK;
		res = loaders[i]->load(p_path, source, &err, p_use_sub_threads, r_progress, p_cache_mode);
		if (r_error) {
			*r_error = err;
		}
		// A loader that gives nothing has failed, whatever it said.
		if (res.is_null() && r_error && *r_error == OK) {
			*r_error = FAILED;
		}
	}
	loading_paths.remove_at(loading_paths.size() - 1);
	outer_load_overrides.erase(load_nesting);
	load_nesting--;
	if (res.is_valid()) {
		return res;
	}

	print_verbose(vformat("Failed loading resource: %s", p_path));
	ERR_FAIL_COND_V_MSG(found, Ref<Resource>(), vformat("Failed loading resource: %s.", p_path));
	if (r_error) {
		*r_error = ERR_FILE_UNRECOGNIZED;
	}
	_report_msg(FUNCTION_STR, __FILE__, __LINE__, "Method/function failed. Returning: Ref<Resource>()", vformat("No loader found for resource: %s (expected type: %s)", p_path, p_type_hint.is_empty() ? String("unknown") : p_type_hint));
	return Ref<Resource>();
}

// --- Collecting a load ---

Ref<Resource> ResourceLoader::_load_complete(LoadToken &p_token, Error *r_error) {
	Error err = OK;
	if (r_error) {
		*r_error = OK;
	}
	LoadTask *task = task_of(p_token);
	if (task == nullptr) {
		if (r_error) {
			*r_error = ERR_BUG;
		}
		ERR_FAIL_V_MSG(Ref<Resource>(), "Bug in ResourceLoader logic, please report.");
	}
	const bool detached = p_token.detached_task != nullptr;
	if (task->status == THREAD_LOAD_IN_PROGRESS) {
		const WorkerThreadPool::TaskID own_task = caller_pool_task();
		const bool own_pool_task = task->pool_task != 0 && task->pool_task == own_task;
		const bool own_thread = task->runner_thread != 0 && task->runner_thread == Thread::get_caller_id();
		if (own_pool_task || own_thread) {
			// The load is in this thread's hands: a resource that needs itself.
			if (r_error) {
				*r_error = ERR_BUSY;
			}
			return Ref<Resource>();
		}
		if (task->pool_task != 0) {
			const int64_t pool_task = task->pool_task;
			Error wait_err = OK;
			{
				TasksUnlock unlock;
				wait_err = wait_for_pool_task(pool_task);
			}
			if (wait_err == ERR_BUSY) {
				// The pool will not let this task wait for an older one: run it
				// here unless a worker has it already, then wait for its end.
				p_token.reference();
				{
					TasksUnlock unlock;
					perform_load_task(task);
				}
				wait_for_runner(*task);
			} else {
				task->awaited = true;
				for (KeyValue<String, LoadTask> &E : thread_load_tasks) {
					if (E.value.pool_task == pool_task) {
						E.value.awaited = true;
					}
				}
			}
		} else {
			wait_for_runner(*task);
		}
	}
	Ref<Resource> resource;
	if (!detached && tasks_clearing) {
		task->resource = Ref<Resource>();
		task->error = FAILED;
	}
	resource = task->resource;
	err = task->error;
	Vector<ChangedConnection> connections;
	if (resource.is_valid()) {
		connections = task->changed_connections;
	}
	if (r_error) {
		*r_error = err;
	}
	// A finished load with nothing to show has failed.
	if (resource.is_null() && r_error && *r_error == OK && task->status != THREAD_LOAD_IN_PROGRESS) {
		*r_error = FAILED;
	}
	if (connections.is_empty()) {
		return resource;
	}

	TasksUnlock unlock;
	if (thread_current_task) {
		// This thread runs a load that waited for another: its connections
		// travel on with it.
		TasksLock lock;
		thread_current_task->changed_connections.append_array(connections);
	} else if (Thread::is_main_thread() || MessageQueue::get_main_queue() == nullptr) {
		for (const ChangedConnection &E : connections) {
			if (E.callable.is_valid()) {
				connect_now(E);
			}
		}
	} else {
		// Queued for the main thread without waiting for it: the main thread
		// may itself be waiting for this thread, and a wait here would never
		// end.
		for (const ChangedConnection &E : connections) {
			if (E.callable.is_valid()) {
				MessageQueue::get_main_queue()->push_callable(callable_mp(E.source, &Resource::connect_changed), E.callable, E.flags);
			}
		}
	}
	return resource;
}

Ref<Resource> ResourceLoader::complete_load(const Ref<LoadToken> &p_token, Error *r_error) {
	ERR_FAIL_COND_V(p_token.is_null(), Ref<Resource>());
	TasksLock lock;
	return _load_complete(*p_token.ptr(), r_error);
}

Ref<Resource> ResourceLoader::load(const String &p_path, const String &p_type_hint, ResourceFormatLoader::CacheMode p_cache_mode, Error *r_error) {
	if (r_error) {
		*r_error = OK;
	}
	if (p_cache_mode == ResourceFormatLoader::CACHE_MODE_REUSE) {
		// A cached path with no load of it in progress needs no task: the
		// task would hold the cached resource and end with its token.
		const String local_path = validate_local_path(p_path);
		TasksLock lock;
		if (!local_path.is_empty() && !thread_load_tasks.has(local_path)) {
			Ref<Resource> cached = ResourceCache::get_ref(local_path);
			if (cached.is_valid()) {
				return cached;
			}
		}
	}
	const LoadStartMode mode = in_pool_task() ? START_SINGLE_TASK : START_ON_CURRENT_THREAD;
	Ref<LoadToken> load_token = _load_start(p_path, p_type_hint, mode, p_cache_mode);
	if (load_token.is_null()) {
		if (r_error) {
			*r_error = FAILED;
		}
		return Ref<Resource>();
	}
	return complete_load(load_token, r_error);
}

// --- Threaded requests ---

Error ResourceLoader::load_threaded_request(const String &p_path, const String &p_type_hint, bool p_use_sub_threads, ResourceFormatLoader::CacheMode p_cache_mode) {
	const Ref<LoadToken> load_token = _load_start(p_path, p_type_hint, p_use_sub_threads ? START_DISTRIBUTED : START_SINGLE_TASK, p_cache_mode, true);
	return load_token.is_valid() ? OK : FAILED;
}

float ResourceLoader::_task_progress(const String &p_local_path) {
	LoadTask *task = thread_load_tasks.getptr(p_local_path);
	if (task == nullptr) {
		return 1.0f; // finished, its task gone
	}
	if (task->progress_visiting) {
		return task->reported_progress;
	}
	task->progress_visiting = true;
	float p = task->progress;
	const int n = int(task->sub_paths.size());
	if (n >= 1) {
		float sum = 0.0f;
		for (const KeyValue<String, bool> &E : task->sub_paths) {
			sum += _task_progress(E.key);
		}
		p = float(double(task->progress * 0.5f) + double(sum / float(n) * 0.5f));
	}
	task->progress_visiting = false;
	task->reported_progress = MAX(task->reported_progress, p);
	return task->reported_progress;
}

bool ResourceLoader::_nudge_load_progress() {
	const OS *os = OS::get_singleton();
	return os && os->is_separate_thread_rendering_enabled();
}

ResourceLoader::ThreadLoadStatus ResourceLoader::load_threaded_get_status(const String &p_path, float *r_progress) {
	TasksLock lock;
	LoadToken **found = user_tokens.getptr(p_path);
	if (found == nullptr) {
		print_verbose("load_threaded_get_status(): No threaded load for resource path '" + p_path + "' has been initiated or its result has already been collected.");
		return THREAD_LOAD_INVALID_RESOURCE;
	}
	const String local_path = validate_local_path(p_path);
	LoadTask *task = (*found)->detached_task ? (*found)->detached_task : thread_load_tasks.getptr(local_path);
	ERR_FAIL_COND_V_MSG(task == nullptr, THREAD_LOAD_INVALID_RESOURCE, "Bug in ResourceLoader logic, please report.");
	const ThreadLoadStatus status = task->status;
	if (r_progress) {
		*r_progress = (*found)->detached_task ? task->progress : _task_progress(local_path);
	}
	return status;
}

Ref<Resource> ResourceLoader::load_threaded_get(const String &p_path, Error *r_error) {
	if (r_error) {
		*r_error = OK;
	}
	TasksLock lock;
	LoadToken **found = user_tokens.getptr(p_path);
	if (found == nullptr) {
		print_verbose("load_threaded_get(): No threaded load for resource path '" + p_path + "' has been initiated or its result has already been collected.");
		if (r_error) {
			*r_error = ERR_INVALID_PARAMETER;
		}
		return Ref<Resource>();
	}
	LoadToken *load_token = *found;
	if (Thread::is_main_thread() && !load_token->local_path.is_empty()) {
		// The main thread polls rather than blocks, so the frame goes on.
		while (true) {
			LoadTask *task = task_of(*load_token);
			if (task == nullptr) {
				print_error("Bug in ResourceLoader logic, please report.");
				if (r_error) {
					*r_error = ERR_BUG;
				}
				return Ref<Resource>();
			}
			if (task->status != THREAD_LOAD_IN_PROGRESS) {
				break;
			}
			bool separate_rendering = false;
			{
				TasksUnlock unlock;
				separate_rendering = _nudge_load_progress();
				if (OS::get_singleton()) {
					OS::get_singleton()->delay_usec(1000);
				}
			}
			if (separate_rendering) {
				break;
			}
		}
	}
	Ref<Resource> res = _load_complete(*load_token, r_error);
	load_token->user_count--;
	if (load_token->user_count == 0) {
		// Every path registered for the token goes with the last user.
		load_token->requested_path = String();
		Vector<String> registered;
		for (const KeyValue<String, LoadToken *> &E : user_tokens) {
			if (E.value == load_token) {
				registered.push_back(E.key);
			}
		}
		for (const String &E : registered) {
			user_tokens.erase(E);
			release_pending_work(load_token);
		}
	}
	return res;
}

// --- "changed" during loads off the main thread ---

bool ResourceLoader::is_within_load() {
	return load_nesting > 0 && thread_current_task != nullptr && !Thread::is_main_thread();
}

void ResourceLoader::resource_changed_connect(Resource *p_source, const Callable &p_callable, uint32_t p_flags) {
	TasksLock lock;
	Vector<ChangedConnection> &connections = thread_current_task->changed_connections;
	for (const ChangedConnection &E : connections) {
		if (E.source == p_source && E.callable == p_callable) {
			return;
		}
	}
	connections.push_back(ChangedConnection{ p_source, p_callable, p_flags });
}

void ResourceLoader::resource_changed_disconnect(Resource *p_source, const Callable &p_callable) {
	TasksLock lock;
	Vector<ChangedConnection> &connections = thread_current_task->changed_connections;
	for (int i = 0; i < connections.size(); i++) {
		if (connections[i].source == p_source && connections[i].callable == p_callable) {
			connections.write[i] = connections[connections.size() - 1];
			connections.remove_at(connections.size() - 1);
			return;
		}
	}
}

void ResourceLoader::resource_changed_emit(Resource *p_source) {
	TasksLock lock;
	for (const ChangedConnection &E : thread_current_task->changed_connections) {
		if (E.source == p_source) {
			E.callable.call();
		}
	}
}

// --- Overrides for an enclosing load ---

Ref<Resource> ResourceLoader::ensure_resource_ref_override_for_outer_load(const String &p_path, const String &p_res_type) {
	ERR_FAIL_COND_V(load_nesting == 0, Ref<Resource>());
	const String local_path = validate_local_path(p_path);
	HashMap<String, Ref<Resource>> &overrides = outer_load_overrides[load_nesting - 1];
	const Ref<Resource> *existing = overrides.getptr(local_path);
	if (existing) {
		return *existing;
	}
	Object *obj = ClassDB::instantiate(p_res_type);
	ERR_FAIL_NULL_V(obj, Ref<Resource>());
	Resource *res = Object::cast_to<Resource>(obj);
	if (res == nullptr) {
		memdelete(obj);
		ERR_FAIL_V(Ref<Resource>());
	}
	const Ref<Resource> resource(res);
	overrides[local_path] = resource;
	return resource;
}

Ref<Resource> ResourceLoader::find_resource_ref_override(const String &p_path) {
	const HashMap<String, Ref<Resource>> *overrides = outer_load_overrides.getptr(load_nesting);
	if (overrides == nullptr) {
		return Ref<Resource>();
	}
	const Ref<Resource> *found = overrides->getptr(p_path);
	return found ? *found : Ref<Resource>();
}

// --- Shutdown ---

void ResourceLoader::clear_load_tasks() {
	Vector<LoadToken *> released;
	tasks_lock();
	tasks_clearing = true;
	while (true) {
		bool in_progress = false;
		for (KeyValue<String, LoadTask> &E : thread_load_tasks) {
			if (E.value.status == THREAD_LOAD_IN_PROGRESS) {
				wake_waiters(E.value);
				in_progress = true;
			}
		}
		if (!in_progress) {
			break;
		}
		TasksUnlock unlock;
		if (OS::get_singleton()) {
			OS::get_singleton()->delay_usec(1000);
		}
	}
	while (!user_tokens.is_empty()) {
		LoadToken *load_token = user_tokens.begin()->value;
		const String key = user_tokens.begin()->key;
		user_tokens.erase(key);
		load_token->requested_path = String();
		load_token->user_count = 0;
		if (load_token->unreference()) {
			released.push_back(load_token); // destroyed once the lock is free
		}
	}
	thread_load_tasks.clear();
	tasks_clearing = false;
	tasks_unlock();
	for (LoadToken *E : released) {
		memdelete(E);
	}
}

bool ResourceLoader::is_clearing_load_tasks() {
	TasksLock lock;
	return tasks_clearing;
}
