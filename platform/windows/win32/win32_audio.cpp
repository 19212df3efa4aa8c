#include "platform/windows/win32/win32_audio.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

const CLSID CLSID_MMDeviceEnumerator = {0xBCDE0395, 0xE52F, 0x467C, {0x8E, 0x3D, 0xC4, 0x57, 0x92, 0x91, 0x69, 0x2E}};
const IID IID_IMMDeviceEnumerator = {0xA95664D2, 0x9614, 0x4F35, {0xA7, 0x46, 0xDE, 0x8D, 0xB6, 0x36, 0x17, 0xE6}};
const IID IID_IMMNotificationClient = {0x7991EEC9, 0x7E89, 0x4D85, {0x83, 0x90, 0x6C, 0x70, 0x3C, 0xEC, 0x60, 0xC0}};
const IID IID_IAudioClient = {0x1CB9AD4C, 0xDBFA, 0x4C32, {0xB1, 0x78, 0xC2, 0xF5, 0x68, 0xA7, 0x03, 0xB2}};
const IID IID_IAudioClient3 = {0x7ED4EE07, 0x8E67, 0x4CD4, {0x8C, 0x1A, 0x2B, 0x7A, 0x59, 0x87, 0xAD, 0x42}};
const IID IID_IAudioRenderClient = {0xF294ACFC, 0x3146, 0x4483, {0xA7, 0xBF, 0xAD, 0xDC, 0xA7, 0xC2, 0x60, 0xE2}};
const IID IID_IAudioCaptureClient = {0xC8ADBD64, 0xE71E, 0x48A0, {0xA4, 0xDE, 0x18, 0x5C, 0x39, 0x5C, 0xD3, 0x17}};
const PROPERTYKEY PKEY_Device_FriendlyName = {{0xA45C254E, 0xDF1C, 0x4EFD, {0x80, 0x20, 0x67, 0xD1, 0x46, 0xA8, 0x50, 0xE0}}, 14};
const GUID KSDATAFORMAT_SUBTYPE_PCM = {0x00000001, 0x0000, 0x0010, {0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71}};
const GUID KSDATAFORMAT_SUBTYPE_IEEE_FLOAT = {0x00000003, 0x0000, 0x0010, {0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71}};

namespace {

constexpr HRESULT E_NOTFOUND = (HRESULT)0x80070490;

// Reference counting shared by every object the layer hands out.
template <typename Interface>
class ComObject : public Interface {
	std::atomic<ULONG> refs{1};

public:
	virtual ~ComObject() = default;
	HRESULT QueryInterface(REFIID p_iid, void **r_object) override {
		if (IsEqualGUID(p_iid, IID_IUnknown)) {
			AddRef();
			*r_object = this;
			return S_OK;
		}
		*r_object = nullptr;
		return E_NOINTERFACE;
	}
	ULONG AddRef() override { return ++refs; }
	ULONG Release() override {
		const ULONG left = --refs;
		if (left == 0) {
			delete this;
		}
		return left;
	}
};

struct Packet {
	std::vector<uint8_t> bytes;
	bool silent = false;
};

struct StreamState {
	win32_test::AudioStreamInfo info;
	bool started = false;
};

struct Endpoint {
	std::u16string id;
	win32_test::AudioEndpointDesc desc;
	bool present = true;
	std::deque<uint8_t> rendered; // queued render bytes
	std::deque<Packet> capture;
	std::shared_ptr<StreamState> newest;
};

std::mutex audio_mutex;
std::vector<std::shared_ptr<Endpoint>> endpoints;
std::u16string default_ids[2];
std::vector<IMMNotificationClient *> notification_clients;
int endpoint_counter = 0;

std::shared_ptr<Endpoint> find_endpoint(const std::u16string &p_id) {
	for (const std::shared_ptr<Endpoint> &endpoint : endpoints) {
		if (endpoint->id == p_id && endpoint->present) {
			return endpoint;
		}
	}
	return nullptr;
}

LPWSTR task_string(const std::u16string &p_text) {
	LPWSTR out = static_cast<LPWSTR>(CoTaskMemAlloc((p_text.size() + 1) * sizeof(WCHAR)));
	memcpy(out, p_text.c_str(), (p_text.size() + 1) * sizeof(WCHAR));
	return out;
}

WAVEFORMATEX *mix_format_of(const win32_test::AudioEndpointDesc &p_desc) {
	const bool extensible = p_desc.format_tag == WAVE_FORMAT_EXTENSIBLE;
	WAVEFORMATEXTENSIBLE *format = static_cast<WAVEFORMATEXTENSIBLE *>(CoTaskMemAlloc(sizeof(WAVEFORMATEXTENSIBLE)));
	memset(format, 0, sizeof(WAVEFORMATEXTENSIBLE));
	format->Format.wFormatTag = p_desc.format_tag;
	format->Format.nChannels = p_desc.channels;
	format->Format.nSamplesPerSec = p_desc.rate;
	format->Format.wBitsPerSample = p_desc.bits;
	format->Format.nBlockAlign = WORD(p_desc.channels * p_desc.bits / 8);
	format->Format.nAvgBytesPerSec = p_desc.rate * format->Format.nBlockAlign;
	format->Format.cbSize = extensible ? 22 : 0;
	if (extensible) {
		format->Samples.wValidBitsPerSample = p_desc.bits;
		format->SubFormat = p_desc.sub_format;
	}
	return &format->Format;
}

class PropertyStore : public ComObject<IPropertyStore> {
	std::u16string name;

public:
	explicit PropertyStore(std::u16string p_name)
	    : name(std::move(p_name)) {}
	HRESULT GetCount(DWORD *r_count) override {
		*r_count = 1;
		return S_OK;
	}
	HRESULT GetAt(DWORD p_index, PROPERTYKEY *r_key) override {
		if (p_index != 0) {
			return E_INVALIDARG;
		}
		*r_key = PKEY_Device_FriendlyName;
		return S_OK;
	}
	HRESULT GetValue(REFPROPERTYKEY p_key, PROPVARIANT *r_value) override {
		PropVariantInit(r_value);
		if (IsEqualGUID(p_key.fmtid, PKEY_Device_FriendlyName.fmtid) && p_key.pid == PKEY_Device_FriendlyName.pid) {
			r_value->vt = VT_LPWSTR;
			r_value->pwszVal = task_string(name);
		}
		return S_OK;
	}
};

class AudioClient;

class RenderClient : public ComObject<IAudioRenderClient> {
	AudioClient *client;
	std::vector<uint8_t> staging;

public:
	explicit RenderClient(AudioClient *p_client);
	~RenderClient() override;
	HRESULT GetBuffer(UINT32 p_frames, BYTE **r_data) override;
	HRESULT ReleaseBuffer(UINT32 p_frames, DWORD p_flags) override;
};

class CaptureClient : public ComObject<IAudioCaptureClient> {
	AudioClient *client;
	Packet held;
	bool holding = false;

public:
	explicit CaptureClient(AudioClient *p_client);
	~CaptureClient() override;
	HRESULT GetBuffer(BYTE **r_data, UINT32 *r_frames, DWORD *r_flags, UINT64 *r_position, UINT64 *r_counter) override;
	HRESULT ReleaseBuffer(UINT32 p_frames) override;
	HRESULT GetNextPacketSize(UINT32 *r_frames) override;
};

class AudioClient : public ComObject<IAudioClient3> {
public:
	std::shared_ptr<Endpoint> endpoint;
	std::shared_ptr<StreamState> state = std::make_shared<StreamState>();
	UINT32 buffer_frames = 0;
	UINT32 frame_bytes = 0;

	explicit AudioClient(std::shared_ptr<Endpoint> p_endpoint)
	    : endpoint(std::move(p_endpoint)) {}

	// Called with audio_mutex held.
	HRESULT usable() const {
		if (!endpoint->present) {
			return AUDCLNT_E_DEVICE_INVALIDATED;
		}
		return state->info.initialized ? S_OK : AUDCLNT_E_NOT_INITIALIZED;
	}
	HRESULT begin(const WAVEFORMATEX *p_format, DWORD p_flags, UINT32 p_frames, bool p_client3) {
		std::lock_guard<std::mutex> lock(audio_mutex);
		if (!endpoint->present) {
			return AUDCLNT_E_DEVICE_INVALIDATED;
		}
		if (state->info.initialized) {
			return AUDCLNT_E_ALREADY_INITIALIZED;
		}
		if (!p_format || p_format->nChannels == 0 || p_format->wBitsPerSample == 0) {
			return E_POINTER;
		}
		state->info.initialized = true;
		state->info.client3 = p_client3;
		state->info.flags = p_flags;
		state->info.period = p_client3 ? p_frames : 0;
		state->info.format = *p_format;
		buffer_frames = p_frames;
		frame_bytes = UINT32(p_format->nChannels) * (p_format->wBitsPerSample / 8);
		endpoint->rendered.clear();
		endpoint->newest = state;
		return S_OK;
	}

	HRESULT Initialize(AUDCLNT_SHAREMODE p_mode, DWORD p_flags, REFERENCE_TIME p_buffer_duration, REFERENCE_TIME p_periodicity, const WAVEFORMATEX *p_format, const GUID *p_session) override {
		(void)p_periodicity;
		(void)p_session;
		if (p_mode != AUDCLNT_SHAREMODE_SHARED) {
			return AUDCLNT_E_UNSUPPORTED_FORMAT;
		}
		// A requested duration sizes the buffer; 0 takes the endpoint's own.
		UINT32 frames = endpoint->desc.buffer_frames;
		if (p_format && p_buffer_duration > 0) {
			frames = UINT32(p_buffer_duration * p_format->nSamplesPerSec / 10000000);
		}
		return begin(p_format, p_flags, frames, false);
	}
	HRESULT GetBufferSize(UINT32 *r_frames) override {
		// The size is the stream's own: it stays readable after the device goes.
		std::lock_guard<std::mutex> lock(audio_mutex);
		*r_frames = state->info.initialized ? buffer_frames : 0;
		return state->info.initialized ? S_OK : AUDCLNT_E_NOT_INITIALIZED;
	}
	HRESULT GetStreamLatency(REFERENCE_TIME *r_latency) override {
		std::lock_guard<std::mutex> lock(audio_mutex);
		const HRESULT hr = usable();
		*r_latency = hr == S_OK ? REFERENCE_TIME(buffer_frames) * 10000000 / state->info.format.nSamplesPerSec : 0;
		return hr;
	}
	HRESULT GetCurrentPadding(UINT32 *r_frames) override {
		std::lock_guard<std::mutex> lock(audio_mutex);
		const HRESULT hr = usable();
		*r_frames = hr == S_OK && frame_bytes ? UINT32(endpoint->rendered.size() / frame_bytes) : 0;
		return hr;
	}
	HRESULT IsFormatSupported(AUDCLNT_SHAREMODE p_mode, const WAVEFORMATEX *p_format, WAVEFORMATEX **r_closest) override {
		(void)p_mode;
		(void)p_format;
		std::lock_guard<std::mutex> lock(audio_mutex);
		if (r_closest) {
			*r_closest = nullptr;
		}
		if (!endpoint->present) {
			return AUDCLNT_E_DEVICE_INVALIDATED;
		}
		if (endpoint->desc.format_closest && r_closest) {
			win32_test::AudioEndpointDesc closest = endpoint->desc;
			closest.format_tag = WAVE_FORMAT_PCM;
			closest.bits = 16;
			*r_closest = mix_format_of(closest);
			return S_FALSE;
		}
		return S_OK;
	}
	HRESULT GetMixFormat(WAVEFORMATEX **r_format) override {
		std::lock_guard<std::mutex> lock(audio_mutex);
		if (!endpoint->present) {
			*r_format = nullptr;
			return AUDCLNT_E_DEVICE_INVALIDATED;
		}
		*r_format = mix_format_of(endpoint->desc);
		return S_OK;
	}
	HRESULT GetDevicePeriod(REFERENCE_TIME *r_default, REFERENCE_TIME *r_minimum) override {
		*r_default = 100000;
		*r_minimum = 30000;
		return S_OK;
	}
	HRESULT Start() override {
		std::lock_guard<std::mutex> lock(audio_mutex);
		const HRESULT hr = usable();
		if (hr != S_OK) {
			return hr;
		}
		if (state->started) {
			return AUDCLNT_E_NOT_STOPPED;
		}
		state->started = true;
		return S_OK;
	}
	HRESULT Stop() override {
		std::lock_guard<std::mutex> lock(audio_mutex);
		const HRESULT hr = usable();
		if (hr != S_OK) {
			return hr;
		}
		const bool was = state->started;
		state->started = false;
		return was ? S_OK : S_FALSE;
	}
	HRESULT Reset() override { return S_OK; }
	HRESULT SetEventHandle(HANDLE p_event) override {
		(void)p_event;
		return E_NOTIMPL;
	}
	HRESULT GetService(REFIID p_iid, void **r_service) override {
		{
			std::lock_guard<std::mutex> lock(audio_mutex);
			const HRESULT hr = usable();
			if (hr != S_OK) {
				*r_service = nullptr;
				return hr;
			}
		}
		if (IsEqualGUID(p_iid, IID_IAudioRenderClient) && endpoint->desc.flow == eRender) {
			*r_service = static_cast<IAudioRenderClient *>(new RenderClient(this));
			return S_OK;
		}
		if (IsEqualGUID(p_iid, IID_IAudioCaptureClient) && endpoint->desc.flow == eCapture) {
			*r_service = static_cast<IAudioCaptureClient *>(new CaptureClient(this));
			return S_OK;
		}
		*r_service = nullptr;
		return E_NOINTERFACE;
	}
	HRESULT IsOffloadCapable(AUDIO_STREAM_CATEGORY p_category, BOOL *r_capable) override {
		(void)p_category;
		*r_capable = FALSE;
		return S_OK;
	}
	HRESULT SetClientProperties(const AudioClientProperties *p_properties) override {
		return p_properties && p_properties->cbSize == sizeof(AudioClientProperties) ? S_OK : E_INVALIDARG;
	}
	HRESULT GetBufferSizeLimits(const WAVEFORMATEX *, BOOL, REFERENCE_TIME *, REFERENCE_TIME *) override { return E_NOTIMPL; }
	HRESULT GetSharedModeEnginePeriod(const WAVEFORMATEX *p_format, UINT32 *r_default, UINT32 *r_fundamental, UINT32 *r_min, UINT32 *r_max) override {
		(void)p_format;
		*r_default = endpoint->desc.periods[0];
		*r_fundamental = endpoint->desc.periods[1];
		*r_min = endpoint->desc.periods[2];
		*r_max = endpoint->desc.periods[3];
		return endpoint->present ? S_OK : AUDCLNT_E_DEVICE_INVALIDATED;
	}
	HRESULT GetCurrentSharedModeEnginePeriod(WAVEFORMATEX **r_format, UINT32 *r_period) override {
		std::lock_guard<std::mutex> lock(audio_mutex);
		const HRESULT hr = usable();
		if (hr != S_OK) {
			*r_format = nullptr;
			return hr;
		}
		*r_format = mix_format_of(endpoint->desc);
		*r_period = buffer_frames;
		return S_OK;
	}
	HRESULT InitializeSharedAudioStream(DWORD p_flags, UINT32 p_period, const WAVEFORMATEX *p_format, const GUID *p_session) override {
		(void)p_session;
		const UINT32 *periods = endpoint->desc.periods;
		if (p_period < periods[2] || p_period > periods[3] || (periods[1] && p_period % periods[1] != 0 && p_period != periods[2] && p_period != periods[3])) {
			return E_INVALIDARG;
		}
		return begin(p_format, p_flags, p_period, true);
	}
};

RenderClient::RenderClient(AudioClient *p_client)
    : client(p_client) {
	client->AddRef();
}

RenderClient::~RenderClient() {
	client->Release();
}

HRESULT RenderClient::GetBuffer(UINT32 p_frames, BYTE **r_data) {
	std::lock_guard<std::mutex> lock(audio_mutex);
	const HRESULT hr = client->usable();
	if (hr != S_OK) {
		*r_data = nullptr;
		return hr;
	}
	const UINT32 queued = UINT32(client->endpoint->rendered.size() / client->frame_bytes);
	if (p_frames > client->buffer_frames - queued) {
		*r_data = nullptr;
		return AUDCLNT_E_BUFFER_TOO_LARGE;
	}
	staging.assign(size_t(p_frames) * client->frame_bytes, 0xCD);
	*r_data = staging.data();
	return S_OK;
}

HRESULT RenderClient::ReleaseBuffer(UINT32 p_frames, DWORD p_flags) {
	std::lock_guard<std::mutex> lock(audio_mutex);
	const HRESULT hr = client->usable();
	if (hr != S_OK) {
		return hr;
	}
	const size_t bytes = size_t(p_frames) * client->frame_bytes;
	if (bytes > staging.size()) {
		return AUDCLNT_E_OUT_OF_ORDER;
	}
	if (p_flags & AUDCLNT_BUFFERFLAGS_SILENT) {
		memset(staging.data(), 0, bytes);
	}
	client->endpoint->rendered.insert(client->endpoint->rendered.end(), staging.begin(), staging.begin() + bytes);
	staging.clear();
	return S_OK;
}

CaptureClient::CaptureClient(AudioClient *p_client)
    : client(p_client) {
	client->AddRef();
}

CaptureClient::~CaptureClient() {
	client->Release();
}

HRESULT CaptureClient::GetNextPacketSize(UINT32 *r_frames) {
	std::lock_guard<std::mutex> lock(audio_mutex);
	const HRESULT hr = client->usable();
	*r_frames = 0;
	if (hr != S_OK) {
		return hr;
	}
	if (!client->endpoint->capture.empty() && client->state->started) {
		*r_frames = UINT32(client->endpoint->capture.front().bytes.size() / client->frame_bytes);
	}
	return S_OK;
}

HRESULT CaptureClient::GetBuffer(BYTE **r_data, UINT32 *r_frames, DWORD *r_flags, UINT64 *r_position, UINT64 *r_counter) {
	(void)r_position;
	(void)r_counter;
	std::lock_guard<std::mutex> lock(audio_mutex);
	const HRESULT hr = client->usable();
	*r_data = nullptr;
	*r_frames = 0;
	*r_flags = 0;
	if (hr != S_OK) {
		return hr;
	}
	if (holding) {
		return AUDCLNT_E_OUT_OF_ORDER;
	}
	if (client->endpoint->capture.empty()) {
		return AUDCLNT_S_BUFFER_EMPTY;
	}
	held = client->endpoint->capture.front();
	client->endpoint->capture.pop_front();
	holding = true;
	*r_data = held.bytes.data();
	*r_frames = UINT32(held.bytes.size() / client->frame_bytes);
	*r_flags = held.silent ? AUDCLNT_BUFFERFLAGS_SILENT : 0;
	return S_OK;
}

HRESULT CaptureClient::ReleaseBuffer(UINT32 p_frames) {
	(void)p_frames;
	if (!holding) {
		return AUDCLNT_E_OUT_OF_ORDER;
	}
	holding = false;
	return S_OK;
}

class Device : public ComObject<IMMDevice> {
	std::shared_ptr<Endpoint> endpoint;

public:
	explicit Device(std::shared_ptr<Endpoint> p_endpoint)
	    : endpoint(std::move(p_endpoint)) {}
	HRESULT Activate(REFIID p_iid, DWORD p_context, PROPVARIANT *p_params, void **r_interface) override {
		(void)p_context;
		(void)p_params;
		*r_interface = nullptr;
		std::lock_guard<std::mutex> lock(audio_mutex);
		if (!endpoint->present) {
			return AUDCLNT_E_DEVICE_INVALIDATED;
		}
		if (IsEqualGUID(p_iid, IID_IAudioClient) || (IsEqualGUID(p_iid, IID_IAudioClient3) && endpoint->desc.client3)) {
			*r_interface = static_cast<IAudioClient3 *>(new AudioClient(endpoint));
			return S_OK;
		}
		return E_NOINTERFACE;
	}
	HRESULT OpenPropertyStore(DWORD p_access, IPropertyStore **r_store) override {
		(void)p_access;
		std::u16string name(endpoint->desc.name.begin(), endpoint->desc.name.end());
		*r_store = new PropertyStore(name);
		return S_OK;
	}
	HRESULT GetId(LPWSTR *r_id) override {
		*r_id = task_string(endpoint->id);
		return S_OK;
	}
	HRESULT GetState(DWORD *r_state) override {
		*r_state = endpoint->present ? DEVICE_STATE_ACTIVE : 0;
		return S_OK;
	}
};

class DeviceCollection : public ComObject<IMMDeviceCollection> {
	std::vector<std::shared_ptr<Endpoint>> items;

public:
	explicit DeviceCollection(std::vector<std::shared_ptr<Endpoint>> p_items)
	    : items(std::move(p_items)) {}
	HRESULT GetCount(UINT *r_count) override {
		*r_count = UINT(items.size());
		return S_OK;
	}
	HRESULT Item(UINT p_index, IMMDevice **r_device) override {
		if (p_index >= items.size()) {
			*r_device = nullptr;
			return E_INVALIDARG;
		}
		*r_device = new Device(items[p_index]);
		return S_OK;
	}
};

class DeviceEnumerator : public ComObject<IMMDeviceEnumerator> {
public:
	HRESULT QueryInterface(REFIID p_iid, void **r_object) override {
		if (IsEqualGUID(p_iid, IID_IMMDeviceEnumerator)) {
			AddRef();
			*r_object = static_cast<IMMDeviceEnumerator *>(this);
			return S_OK;
		}
		return ComObject<IMMDeviceEnumerator>::QueryInterface(p_iid, r_object);
	}
	HRESULT EnumAudioEndpoints(EDataFlow p_flow, DWORD p_state_mask, IMMDeviceCollection **r_devices) override {
		std::vector<std::shared_ptr<Endpoint>> items;
		std::lock_guard<std::mutex> lock(audio_mutex);
		for (const std::shared_ptr<Endpoint> &endpoint : endpoints) {
			if (endpoint->present && (p_state_mask & DEVICE_STATE_ACTIVE) && (p_flow == eAll || endpoint->desc.flow == p_flow)) {
				items.push_back(endpoint);
			}
		}
		*r_devices = new DeviceCollection(items);
		return S_OK;
	}
	HRESULT GetDefaultAudioEndpoint(EDataFlow p_flow, ERole p_role, IMMDevice **r_endpoint) override {
		(void)p_role;
		*r_endpoint = nullptr;
		if (p_flow != eRender && p_flow != eCapture) {
			return E_INVALIDARG;
		}
		std::lock_guard<std::mutex> lock(audio_mutex);
		std::shared_ptr<Endpoint> endpoint = find_endpoint(default_ids[p_flow]);
		if (!endpoint) {
			return E_NOTFOUND;
		}
		*r_endpoint = new Device(endpoint);
		return S_OK;
	}
	HRESULT GetDevice(LPCWSTR p_id, IMMDevice **r_device) override {
		std::lock_guard<std::mutex> lock(audio_mutex);
		std::shared_ptr<Endpoint> endpoint = p_id ? find_endpoint(p_id) : nullptr;
		*r_device = endpoint ? new Device(endpoint) : nullptr;
		return endpoint ? S_OK : E_NOTFOUND;
	}
	HRESULT RegisterEndpointNotificationCallback(IMMNotificationClient *p_client) override {
		if (!p_client) {
			return E_POINTER;
		}
		std::lock_guard<std::mutex> lock(audio_mutex);
		p_client->AddRef();
		notification_clients.push_back(p_client);
		return S_OK;
	}
	HRESULT UnregisterEndpointNotificationCallback(IMMNotificationClient *p_client) override {
		std::lock_guard<std::mutex> lock(audio_mutex);
		for (size_t i = 0; i < notification_clients.size(); i++) {
			if (notification_clients[i] == p_client) {
				notification_clients.erase(notification_clients.begin() + i);
				p_client->Release();
				return S_OK;
			}
		}
		return E_NOTFOUND;
	}
};

} // namespace

HRESULT CoCreateInstance(REFCLSID p_clsid, IUnknown *p_outer, DWORD p_context, REFIID p_riid, void **r_object) {
	(void)p_context;
	*r_object = nullptr;
	if (p_outer) {
		return E_NOINTERFACE; // no aggregation
	}
	if (!IsEqualGUID(p_clsid, CLSID_MMDeviceEnumerator)) {
		return REGDB_E_CLASSNOTREG;
	}
	DeviceEnumerator *enumerator = new DeviceEnumerator;
	const HRESULT hr = enumerator->QueryInterface(p_riid, r_object);
	enumerator->Release();
	return hr;
}

namespace win32_test {

std::u16string audio_add_endpoint(const AudioEndpointDesc &p_desc) {
	std::lock_guard<std::mutex> lock(audio_mutex);
	std::shared_ptr<Endpoint> endpoint = std::make_shared<Endpoint>();
	const std::string id = "{0.0." + std::to_string(int(p_desc.flow)) + ".00000000}.{endpoint-" + std::to_string(++endpoint_counter) + "}";
	endpoint->id.assign(id.begin(), id.end());
	endpoint->desc = p_desc;
	endpoints.push_back(endpoint);
	if (p_desc.flow <= eCapture && !find_endpoint(default_ids[p_desc.flow])) {
		default_ids[p_desc.flow] = endpoint->id;
	}
	return endpoint->id;
}

void audio_set_default(EDataFlow p_flow, const std::u16string &p_id, ERole p_role) {
	std::vector<IMMNotificationClient *> clients;
	{
		std::lock_guard<std::mutex> lock(audio_mutex);
		if (p_role == eConsole && p_flow <= eCapture) {
			default_ids[p_flow] = p_id;
		}
		clients = notification_clients;
		for (IMMNotificationClient *client : clients) {
			client->AddRef();
		}
	}
	// Told on a thread of the system's own, as Windows does.
	for (IMMNotificationClient *client : clients) {
		std::thread([&] { client->OnDefaultDeviceChanged(p_flow, p_role, p_id.c_str()); }).join();
		client->Release();
	}
}

void audio_remove_endpoint(const std::u16string &p_id) {
	std::lock_guard<std::mutex> lock(audio_mutex);
	for (const std::shared_ptr<Endpoint> &endpoint : endpoints) {
		if (endpoint->id == p_id) {
			endpoint->present = false;
		}
	}
	for (std::u16string &id : default_ids) {
		if (id == p_id) {
			id.clear();
			for (const std::shared_ptr<Endpoint> &endpoint : endpoints) {
				if (endpoint->present && endpoint->id.compare(0, 6, p_id.substr(0, 6)) == 0) {
					id = endpoint->id; // the next endpoint of that flow
					break;
				}
			}
		}
	}
}

void audio_remove_endpoints() {
	std::lock_guard<std::mutex> lock(audio_mutex);
	for (const std::shared_ptr<Endpoint> &endpoint : endpoints) {
		endpoint->present = false;
	}
	endpoints.clear();
	default_ids[0].clear();
	default_ids[1].clear();
}

std::vector<uint8_t> audio_consume(const std::u16string &p_id, UINT32 p_frames) {
	std::lock_guard<std::mutex> lock(audio_mutex);
	std::shared_ptr<Endpoint> endpoint = find_endpoint(p_id);
	if (!endpoint || !endpoint->newest) {
		return {};
	}
	const WAVEFORMATEX &format = endpoint->newest->info.format;
	const size_t bytes = std::min(endpoint->rendered.size(), size_t(p_frames) * format.nChannels * (format.wBitsPerSample / 8));
	std::vector<uint8_t> out(endpoint->rendered.begin(), endpoint->rendered.begin() + bytes);
	endpoint->rendered.erase(endpoint->rendered.begin(), endpoint->rendered.begin() + bytes);
	return out;
}

UINT32 audio_queued_frames(const std::u16string &p_id) {
	std::lock_guard<std::mutex> lock(audio_mutex);
	std::shared_ptr<Endpoint> endpoint = find_endpoint(p_id);
	if (!endpoint || !endpoint->newest) {
		return 0;
	}
	const WAVEFORMATEX &format = endpoint->newest->info.format;
	return UINT32(endpoint->rendered.size() / (format.nChannels * (format.wBitsPerSample / 8)));
}

void audio_push_capture(const std::u16string &p_id, const std::vector<uint8_t> &p_bytes, bool p_silent) {
	std::lock_guard<std::mutex> lock(audio_mutex);
	if (std::shared_ptr<Endpoint> endpoint = find_endpoint(p_id)) {
		endpoint->capture.push_back({p_bytes, p_silent});
	}
}

bool audio_stream_started(const std::u16string &p_id) {
	std::lock_guard<std::mutex> lock(audio_mutex);
	std::shared_ptr<Endpoint> endpoint = find_endpoint(p_id);
	return endpoint && endpoint->newest && endpoint->newest->started;
}

int audio_notification_clients() {
	std::lock_guard<std::mutex> lock(audio_mutex);
	return int(notification_clients.size());
}

AudioStreamInfo audio_stream_info(const std::u16string &p_id) {
	std::lock_guard<std::mutex> lock(audio_mutex);
	std::shared_ptr<Endpoint> endpoint = find_endpoint(p_id);
	return endpoint && endpoint->newest ? endpoint->newest->info : AudioStreamInfo();
}

} // namespace win32_test
