#pragma once

// The multimedia device API (audio endpoints) and WASAPI streams, served by
// virtual endpoints that tests plug in through win32_test. Render endpoints
// keep what they are given until a test consumes it; capture endpoints hand
// out the packets a test queued.

#include "platform/windows/win32/win32_ole.h"

#include <string>
#include <vector>

typedef LONGLONG REFERENCE_TIME; // 100-nanosecond units

enum EDataFlow {
	eRender = 0,
	eCapture = 1,
	eAll = 2,
};
enum ERole {
	eConsole = 0,
	eMultimedia = 1,
	eCommunications = 2,
};
#define DEVICE_STATE_ACTIVE 0x1u

extern const CLSID CLSID_MMDeviceEnumerator;
extern const IID IID_IMMDeviceEnumerator;
extern const IID IID_IMMNotificationClient;
extern const IID IID_IAudioClient;
extern const IID IID_IAudioClient3;
extern const IID IID_IAudioRenderClient;
extern const IID IID_IAudioCaptureClient;
extern const PROPERTYKEY PKEY_Device_FriendlyName;
extern const GUID KSDATAFORMAT_SUBTYPE_PCM;
extern const GUID KSDATAFORMAT_SUBTYPE_IEEE_FLOAT;

#pragma pack(push, 1)
struct WAVEFORMATEX {
	WORD wFormatTag;
	WORD nChannels;
	DWORD nSamplesPerSec;
	DWORD nAvgBytesPerSec;
	WORD nBlockAlign;
	WORD wBitsPerSample;
	WORD cbSize;
};
#pragma pack(pop)
static_assert(sizeof(WAVEFORMATEX) == 18);
struct WAVEFORMATEXTENSIBLE {
	WAVEFORMATEX Format;
	union {
		WORD wValidBitsPerSample;
		WORD wSamplesPerBlock;
	} Samples;
	DWORD dwChannelMask;
	GUID SubFormat;
};
static_assert(sizeof(WAVEFORMATEXTENSIBLE) == 40);
#define WAVE_FORMAT_PCM 1u
#define WAVE_FORMAT_IEEE_FLOAT 3u
#define WAVE_FORMAT_EXTENSIBLE 0xFFFEu

enum AUDCLNT_SHAREMODE {
	AUDCLNT_SHAREMODE_SHARED = 0,
	AUDCLNT_SHAREMODE_EXCLUSIVE = 1,
};
enum AUDIO_STREAM_CATEGORY {
	AudioCategory_Other = 0,
	AudioCategory_GameMedia = 6,
};
struct AudioClientProperties {
	UINT32 cbSize;
	BOOL bIsOffload;
	AUDIO_STREAM_CATEGORY eCategory;
	DWORD Options;
};
static_assert(sizeof(AudioClientProperties) == 16);

#define AUDCLNT_STREAMFLAGS_RATEADJUST 0x00100000u
#define AUDCLNT_BUFFERFLAGS_SILENT 0x2u
#define AUDCLNT_E_NOT_INITIALIZED ((HRESULT)0x88890001)
#define AUDCLNT_E_ALREADY_INITIALIZED ((HRESULT)0x88890002)
#define AUDCLNT_E_DEVICE_INVALIDATED ((HRESULT)0x88890004)
#define AUDCLNT_E_NOT_STOPPED ((HRESULT)0x88890005)
#define AUDCLNT_E_BUFFER_TOO_LARGE ((HRESULT)0x88890006)
#define AUDCLNT_E_UNSUPPORTED_FORMAT ((HRESULT)0x88890008)
#define AUDCLNT_E_BUFFER_ERROR ((HRESULT)0x88890018)
#define AUDCLNT_E_OUT_OF_ORDER ((HRESULT)0x88890007)
#define AUDCLNT_S_BUFFER_EMPTY ((HRESULT)0x08890001)
#define E_POINTER ((HRESULT)0x80004003)
#define E_INVALIDARG ((HRESULT)0x80070057)

struct IMMNotificationClient : public IUnknown {
	virtual HRESULT OnDeviceStateChanged(LPCWSTR p_device_id, DWORD p_new_state) = 0;
	virtual HRESULT OnDeviceAdded(LPCWSTR p_device_id) = 0;
	virtual HRESULT OnDeviceRemoved(LPCWSTR p_device_id) = 0;
	virtual HRESULT OnDefaultDeviceChanged(EDataFlow p_flow, ERole p_role, LPCWSTR p_device_id) = 0;
	virtual HRESULT OnPropertyValueChanged(LPCWSTR p_device_id, const PROPERTYKEY p_key) = 0;
};

struct IMMDevice : public IUnknown {
	virtual HRESULT Activate(REFIID p_iid, DWORD p_context, PROPVARIANT *p_params, void **r_interface) = 0;
	virtual HRESULT OpenPropertyStore(DWORD p_access, IPropertyStore **r_store) = 0;
	virtual HRESULT GetId(LPWSTR *r_id) = 0;
	virtual HRESULT GetState(DWORD *r_state) = 0;
};

struct IMMDeviceCollection : public IUnknown {
	virtual HRESULT GetCount(UINT *r_count) = 0;
	virtual HRESULT Item(UINT p_index, IMMDevice **r_device) = 0;
};

struct IMMDeviceEnumerator : public IUnknown {
	virtual HRESULT EnumAudioEndpoints(EDataFlow p_flow, DWORD p_state_mask, IMMDeviceCollection **r_devices) = 0;
	virtual HRESULT GetDefaultAudioEndpoint(EDataFlow p_flow, ERole p_role, IMMDevice **r_endpoint) = 0;
	virtual HRESULT GetDevice(LPCWSTR p_id, IMMDevice **r_device) = 0;
	virtual HRESULT RegisterEndpointNotificationCallback(IMMNotificationClient *p_client) = 0;
	virtual HRESULT UnregisterEndpointNotificationCallback(IMMNotificationClient *p_client) = 0;
};

struct IAudioClient : public IUnknown {
	virtual HRESULT Initialize(AUDCLNT_SHAREMODE p_mode, DWORD p_flags, REFERENCE_TIME p_buffer_duration, REFERENCE_TIME p_periodicity, const WAVEFORMATEX *p_format, const GUID *p_session) = 0;
	virtual HRESULT GetBufferSize(UINT32 *r_frames) = 0;
	virtual HRESULT GetStreamLatency(REFERENCE_TIME *r_latency) = 0;
	virtual HRESULT GetCurrentPadding(UINT32 *r_frames) = 0;
	virtual HRESULT IsFormatSupported(AUDCLNT_SHAREMODE p_mode, const WAVEFORMATEX *p_format, WAVEFORMATEX **r_closest) = 0;
	virtual HRESULT GetMixFormat(WAVEFORMATEX **r_format) = 0;
	virtual HRESULT GetDevicePeriod(REFERENCE_TIME *r_default, REFERENCE_TIME *r_minimum) = 0;
	virtual HRESULT Start() = 0;
	virtual HRESULT Stop() = 0;
	virtual HRESULT Reset() = 0;
	virtual HRESULT SetEventHandle(HANDLE p_event) = 0;
	virtual HRESULT GetService(REFIID p_iid, void **r_service) = 0;
};

struct IAudioClient2 : public IAudioClient {
	virtual HRESULT IsOffloadCapable(AUDIO_STREAM_CATEGORY p_category, BOOL *r_capable) = 0;
	virtual HRESULT SetClientProperties(const AudioClientProperties *p_properties) = 0;
	virtual HRESULT GetBufferSizeLimits(const WAVEFORMATEX *p_format, BOOL p_event_driven, REFERENCE_TIME *r_min, REFERENCE_TIME *r_max) = 0;
};

struct IAudioClient3 : public IAudioClient2 {
	virtual HRESULT GetSharedModeEnginePeriod(const WAVEFORMATEX *p_format, UINT32 *r_default, UINT32 *r_fundamental, UINT32 *r_min, UINT32 *r_max) = 0;
	virtual HRESULT GetCurrentSharedModeEnginePeriod(WAVEFORMATEX **r_format, UINT32 *r_period) = 0;
	virtual HRESULT InitializeSharedAudioStream(DWORD p_flags, UINT32 p_period, const WAVEFORMATEX *p_format, const GUID *p_session) = 0;
};

struct IAudioRenderClient : public IUnknown {
	virtual HRESULT GetBuffer(UINT32 p_frames, BYTE **r_data) = 0;
	virtual HRESULT ReleaseBuffer(UINT32 p_frames, DWORD p_flags) = 0;
};

struct IAudioCaptureClient : public IUnknown {
	virtual HRESULT GetBuffer(BYTE **r_data, UINT32 *r_frames, DWORD *r_flags, UINT64 *r_position, UINT64 *r_counter) = 0;
	virtual HRESULT ReleaseBuffer(UINT32 p_frames) = 0;
	virtual HRESULT GetNextPacketSize(UINT32 *r_frames) = 0;
};

namespace win32_test {

struct AudioEndpointDesc {
	EDataFlow flow = eRender;
	std::string name;
	WORD format_tag = WAVE_FORMAT_IEEE_FLOAT; // WAVE_FORMAT_EXTENSIBLE gives an extensible mix format
	GUID sub_format = {};                     // for the extensible form
	WORD channels = 2;
	DWORD rate = 48000;
	WORD bits = 32;
	UINT32 buffer_frames = 480;               // shared-mode buffer on the plain path
	bool client3 = true;                      // IAudioClient3 can be activated
	UINT32 periods[4] = {480, 480, 128, 960}; // default, fundamental, minimum, maximum
	bool format_closest = false;              // IsFormatSupported answers S_FALSE with a closest format
};

// Plugs in an endpoint and returns its id; the first of a flow becomes the default.
std::u16string audio_add_endpoint(const AudioEndpointDesc &p_desc);
// Makes an endpoint the flow's default and tells the registered
// notification clients, for p_role.
void audio_set_default(EDataFlow p_flow, const std::u16string &p_id, ERole p_role = eConsole);
// Unplugs an endpoint: its open streams answer AUDCLNT_E_DEVICE_INVALIDATED.
void audio_remove_endpoint(const std::u16string &p_id);
void audio_remove_endpoints();
// Takes up to p_frames queued frames from a render endpoint's buffer and
// returns their bytes, oldest first.
std::vector<uint8_t> audio_consume(const std::u16string &p_id, UINT32 p_frames);
// Frames queued in a render endpoint's buffer right now.
UINT32 audio_queued_frames(const std::u16string &p_id);
// Queues one capture packet (bytes of whole frames) on a capture endpoint.
void audio_push_capture(const std::u16string &p_id, const std::vector<uint8_t> &p_bytes, bool p_silent = false);
// Whether the endpoint's newest stream was started (and not stopped).
bool audio_stream_started(const std::u16string &p_id);
// The number of notification clients registered now.
int audio_notification_clients();
// The format the newest stream of the endpoint was initialised with, and how.
struct AudioStreamInfo {
	bool initialized = false;
	bool client3 = false;
	DWORD flags = 0;
	UINT32 period = 0;
	WAVEFORMATEX format = {};
};
AudioStreamInfo audio_stream_info(const std::u16string &p_id);

} // namespace win32_test
