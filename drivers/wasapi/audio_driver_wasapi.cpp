#include "drivers/wasapi/audio_driver_wasapi.h"

#include "core/config/engine.h"
#include "core/error/error_macros.h"
#include "core/os/os.h"
#include "core/string/print_string.h"
#include "core/string/vformat.h"
#include "platform/windows/win32/win32_audio.h"

struct AudioDriverWASAPI::CriticalSection {
	CRITICAL_SECTION section;
};

namespace {

std::atomic<bool> default_output_device_changed{false};
std::atomic<bool> default_input_device_changed{false};
int output_reopen_countdown = 0;
int input_reopen_countdown = 0;

// Receives the system's default-device notifications for both streams.
class CMMNotificationClient : public IMMNotificationClient {
	std::atomic<LONG> ref_count{1};

public:
	IMMDeviceEnumerator *enumerator = nullptr;

	virtual ~CMMNotificationClient() {
		if (enumerator) {
			enumerator->Release();
		}
	}
	HRESULT QueryInterface(REFIID p_iid, void **r_object) override {
		if (IsEqualGUID(p_iid, IID_IUnknown) || IsEqualGUID(p_iid, IID_IMMNotificationClient)) {
			AddRef();
			*r_object = static_cast<IMMNotificationClient *>(this);
			return S_OK;
		}
		*r_object = nullptr;
		return E_NOINTERFACE;
	}
	ULONG AddRef() override { return ULONG(++ref_count); }
	ULONG Release() override {
		const LONG left = --ref_count;
		if (left == 0) {
			delete this;
		}
		return ULONG(left);
	}
	HRESULT OnDeviceStateChanged(LPCWSTR, DWORD) override { return S_OK; }
	HRESULT OnDeviceAdded(LPCWSTR) override { return S_OK; }
	HRESULT OnDeviceRemoved(LPCWSTR) override { return S_OK; }
	HRESULT OnDefaultDeviceChanged(EDataFlow p_flow, ERole p_role, LPCWSTR p_device_id) override {
		(void)p_device_id;
		AudioDriverWASAPI::notify_default_device_changed(int(p_flow), int(p_role));
		return S_OK;
	}
	HRESULT OnPropertyValueChanged(LPCWSTR, const PROPERTYKEY) override { return S_OK; }
};

// One process-wide object, shared by both streams and re-registered on every
// initialisation; it never reaches a count of 0.
CMMNotificationClient notification_client;

template <typename T>
void release(T *&r_object) {
	if (r_object) {
		r_object->Release();
		r_object = nullptr;
	}
}

String hresult_text(HRESULT p_hr) {
	return String::num_uint64(uint64_t(int64_t(p_hr)), 16);
}

String decode_wide(LPCWSTR p_text) {
	int length = 0;
	while (p_text && p_text[length]) {
		length++;
	}
	return String::utf16(p_text, length);
}

void print_format(const char *p_prefix, const WAVEFORMATEX *p_format) {
	print_verbose(vformat("WASAPI: %swFormatTag = %d", p_prefix, p_format->wFormatTag));
	print_verbose(vformat("WASAPI: %snChannels = %d", p_prefix, p_format->nChannels));
	print_verbose(vformat("WASAPI: %snSamplesPerSec = %d", p_prefix, (int64_t)p_format->nSamplesPerSec));
	print_verbose(vformat("WASAPI: %snAvgBytesPerSec = %d", p_prefix, (int64_t)p_format->nAvgBytesPerSec));
	print_verbose(vformat("WASAPI: %snBlockAlign = %d", p_prefix, p_format->nBlockAlign));
	print_verbose(vformat("WASAPI: %swBitsPerSample = %d", p_prefix, p_format->wBitsPerSample));
	print_verbose(vformat("WASAPI: %scbSize = %d", p_prefix, p_format->cbSize));
}

} // namespace

void AudioDriverWASAPI::notify_default_device_changed(int p_flow, int p_role) {
	if (p_role != eConsole) {
		return;
	}
	if (p_flow == eRender) {
		default_output_device_changed = true;
	} else if (p_flow == eCapture) {
		default_input_device_changed = true;
	}
}

void AudioDriverWASAPI::close_device(AudioDeviceWASAPI &p_device) {
	if (p_device.active) {
		p_device.audio_client->Stop();
		p_device.active = false;
	}
	release(p_device.audio_client);
	release(p_device.render_client);
	release(p_device.capture_client);
}

uint32_t AudioDriverWASAPI::select_period(int p_target_latency_ms, int p_mix_rate, uint32_t p_fundamental, uint32_t p_min, uint32_t p_max) {
	const int32_t target = int32_t(int64_t(p_target_latency_ms) * p_mix_rate / 1000);
	const uint32_t lower = p_fundamental ? (uint32_t(target) / p_fundamental) * p_fundamental : 0;
	const uint32_t upper = lower + p_fundamental;
	uint32_t period = (uint32_t(target) - lower > upper - uint32_t(target)) ? upper : lower;
	if (period < p_min) {
		period = p_min;
	} else if (period > p_max) {
		period = p_max;
	}
	return period;
}

Error AudioDriverWASAPI::audio_device_init(AudioDeviceWASAPI &p_device, bool p_input, bool p_reinit, bool p_no_audio_client_3) {
	close_device(p_device);

	IMMDeviceEnumerator *enumerator = nullptr;
	HRESULT hr = CoCreateInstance(CLSID_MMDeviceEnumerator, nullptr, CLSCTX_ALL, IID_IMMDeviceEnumerator, (void **)&enumerator);
	ERR_FAIL_COND_V(hr != S_OK, ERR_CANT_OPEN);

	const EDataFlow flow = p_input ? eCapture : eRender;
	IMMDevice *endpoint = nullptr;
	if (p_device.device_name == "Default") {
		hr = enumerator->GetDefaultAudioEndpoint(flow, eConsole, &endpoint);
	} else {
		IMMDeviceCollection *devices = nullptr;
		hr = enumerator->EnumAudioEndpoints(flow, DEVICE_STATE_ACTIVE, &devices);
		UINT count = 0;
		if (hr == S_OK) {
			hr = devices->GetCount(&count);
		}
		if (hr != S_OK) {
			release(devices);
			enumerator->Release();
			ERR_FAIL_V(ERR_CANT_OPEN);
		}
		LPWSTR found_id = nullptr;
		for (UINT i = 0; i < count && !found_id; i++) {
			IMMDevice *item = nullptr;
			hr = devices->Item(i, &item);
			ERR_BREAK_MSG(hr != S_OK, "Cannot get devices item.");
			IPropertyStore *store = nullptr;
			hr = item->OpenPropertyStore(STGM_READ, &store);
			if (hr != S_OK) {
				item->Release();
				ERR_BREAK_MSG(true, "Cannot open property store.");
			}
			PROPVARIANT value;
			PropVariantInit(&value);
			hr = store->GetValue(PKEY_Device_FriendlyName, &value);
			if (hr != S_OK) {
				store->Release();
				item->Release();
				ERR_BREAK_MSG(true, "Cannot get value.");
			}
			bool stop = false;
			if (decode_wide(value.pwszVal) == p_device.device_name) {
				hr = item->GetId(&found_id);
				if (hr != S_OK) {
					found_id = nullptr;
					ERR_PRINT("Cannot get device ID string.");
					stop = true;
				}
			}
			PropVariantClear(&value);
			store->Release();
			item->Release();
			if (stop) {
				break;
			}
		}
		release(devices);
		if (found_id) {
			hr = enumerator->GetDevice(found_id, &endpoint);
			CoTaskMemFree(found_id);
		}
		if (endpoint == nullptr) {
			hr = enumerator->GetDefaultAudioEndpoint(flow, eConsole, &endpoint);
		}
	}
	if (hr != S_OK || endpoint == nullptr) {
		release(endpoint);
		enumerator->Release();
		if (p_reinit) {
			return ERR_CANT_OPEN;
		}
		ERR_FAIL_V(ERR_CANT_OPEN);
	}

	if (notification_client.enumerator) {
		notification_client.enumerator->UnregisterEndpointNotificationCallback(&notification_client);
		release(notification_client.enumerator);
	}
	hr = enumerator->RegisterEndpointNotificationCallback(&notification_client);
	if (hr != S_OK) {
		ERR_PRINT("WASAPI: RegisterEndpointNotificationCallback error");
	} else {
		enumerator->AddRef();
		notification_client.enumerator = enumerator;
	}

	using_audio_client_3 = !p_input && !p_no_audio_client_3;
	if (using_audio_client_3) {
		hr = endpoint->Activate(IID_IAudioClient3, CLSCTX_ALL, nullptr, (void **)&p_device.audio_client);
		if (hr != S_OK) {
			using_audio_client_3 = false;
			print_verbose("WASAPI: Couldn't activate output_device with IAudioClient3 interface, falling back to IAudioClient interface");
		} else {
			print_verbose("WASAPI: Activated output_device using IAudioClient3 interface");
		}
	}
	if (!using_audio_client_3) {
		hr = endpoint->Activate(IID_IAudioClient, CLSCTX_ALL, nullptr, (void **)&p_device.audio_client);
	}
	endpoint->Release();
	enumerator->Release();
	if (hr != S_OK) {
		if (p_reinit) {
			return ERR_CANT_OPEN;
		}
		ERR_FAIL_V(ERR_CANT_OPEN);
	}

	if (using_audio_client_3) {
		AudioClientProperties properties = {};
		properties.cbSize = sizeof(AudioClientProperties);
		properties.bIsOffload = FALSE;
		properties.eCategory = AudioCategory_GameMedia;
		properties.Options = 0;
		hr = static_cast<IAudioClient3 *>(p_device.audio_client)->SetClientProperties(&properties);
		ERR_FAIL_COND_V_MSG(hr != S_OK, ERR_CANT_OPEN, "WASAPI: SetClientProperties failed with error 0x" + hresult_text(hr) + ".");
	}

	WAVEFORMATEX *format = nullptr;
	hr = p_device.audio_client->GetMixFormat(&format);
	ERR_FAIL_COND_V(hr != S_OK, ERR_CANT_OPEN);
	print_format("", format);

	WAVEFORMATEX *closest = nullptr;
	hr = p_device.audio_client->IsFormatSupported(AUDCLNT_SHAREMODE_SHARED, format, &closest);
	if (hr == S_FALSE) {
		WARN_PRINT("WASAPI: Mix format is not supported by the output_device");
		if (closest) {
			print_format("closest->", closest);
			WARN_PRINT("WASAPI: Using closest match instead");
			CoTaskMemFree(format);
			format = closest;
		}
	} else if (closest) {
		CoTaskMemFree(closest);
	}

	p_device.channels = format->nChannels;
	p_device.format_tag = format->wFormatTag;
	p_device.bits_per_sample = format->wBitsPerSample;
	p_device.frame_size = (p_device.bits_per_sample / 8) * p_device.channels;
	bool supported = p_device.format_tag == WAVE_FORMAT_PCM || p_device.format_tag == WAVE_FORMAT_IEEE_FLOAT;
	if (p_device.format_tag == WAVE_FORMAT_EXTENSIBLE && format->cbSize >= 22) {
		const WAVEFORMATEXTENSIBLE *extensible = reinterpret_cast<const WAVEFORMATEXTENSIBLE *>(format);
		if (IsEqualGUID(extensible->SubFormat, KSDATAFORMAT_SUBTYPE_PCM)) {
			p_device.format_tag = WAVE_FORMAT_PCM;
			supported = true;
		} else if (IsEqualGUID(extensible->SubFormat, KSDATAFORMAT_SUBTYPE_IEEE_FLOAT)) {
			p_device.format_tag = WAVE_FORMAT_IEEE_FLOAT;
			supported = true;
		}
	}
	if (!supported) {
		ERR_PRINT("WASAPI: Format not supported");
		CoTaskMemFree(format);
		ERR_FAIL_V(ERR_CANT_OPEN);
	}

	bool initialised_by_client_3 = false;
	if (using_audio_client_3) {
		IAudioClient3 *client3 = static_cast<IAudioClient3 *>(p_device.audio_client);
		mix_rate = format->nSamplesPerSec;
		print_verbose("WASAPI: mix_rate = " + String::itos(mix_rate));
		UINT32 default_period = 0, fundamental = 0, min_period = 0, max_period = 0;
		hr = client3->GetSharedModeEnginePeriod(format, &default_period, &fundamental, &min_period, &max_period);
		if (hr != S_OK) {
			print_verbose("WASAPI: GetSharedModeEnginePeriod failed with error 0x" + hresult_text(hr) + ", falling back to IAudioClient.");
		} else {
			const uint32_t period = select_period(target_latency_ms, mix_rate, fundamental, min_period, max_period);
			buffer_frames = int(period);
			print_verbose("WASAPI: fundamental_period_frames = " + String::itos(fundamental));
			print_verbose("WASAPI: min_period_frames = " + String::itos(min_period));
			print_verbose("WASAPI: max_period_frames = " + String::itos(max_period));
			print_verbose("WASAPI: selected a period frame size of " + String::itos(period));
			hr = client3->InitializeSharedAudioStream(0, period, format, nullptr);
			if (hr != S_OK) {
				print_verbose("WASAPI: InitializeSharedAudioStream failed with error 0x" + hresult_text(hr) + ", falling back to IAudioClient.");
			} else {
				WAVEFORMATEX *current_format = nullptr;
				UINT32 current_period = 0;
				hr = client3->GetCurrentSharedModeEnginePeriod(&current_format, &current_period);
				if (hr != S_OK) {
					print_verbose("WASAPI: GetCurrentSharedModeEnginePeriod failed with error 0x" + hresult_text(hr) + ", falling back to IAudioClient.");
				} else {
					real_latency = float(current_period) / float(current_format->nSamplesPerSec);
					CoTaskMemFree(current_format);
					initialised_by_client_3 = true;
				}
			}
		}
		if (!initialised_by_client_3) {
			CoTaskMemFree(format);
			return audio_device_init(p_device, p_input, p_reinit, true);
		}
	} else {
		DWORD flags = 0;
		if (mix_rate != int(format->nSamplesPerSec)) {
			format->nSamplesPerSec = mix_rate;
			format->nAvgBytesPerSec = p_device.frame_size * mix_rate;
			flags = AUDCLNT_STREAMFLAGS_RATEADJUST;
		}
		hr = p_device.audio_client->Initialize(AUDCLNT_SHAREMODE_SHARED, flags, p_input ? 10000000 : 0, 0, format, nullptr);
		if (hr != S_OK) {
			const String message = "WASAPI: Initialize failed with error 0x" + hresult_text(hr) + ".";
			CoTaskMemFree(format);
			if (p_reinit) {
				print_verbose(message);
				return ERR_CANT_OPEN;
			}
			ERR_FAIL_V_MSG(ERR_CANT_OPEN, message);
		}
		UINT32 max_frames = 0;
		hr = p_device.audio_client->GetBufferSize(&max_frames);
		if (hr != S_OK) {
			CoTaskMemFree(format);
			ERR_FAIL_V(ERR_CANT_OPEN);
		}
		if (!p_input) {
			buffer_frames = int(max_frames);
			REFERENCE_TIME latency = 0;
			if (p_device.audio_client->GetStreamLatency(&latency) == S_OK) {
				real_latency = float(latency) / 10000000.0f;
			} else {
				real_latency = 0.0f;
			}
		}
	}

	if (p_input) {
		hr = p_device.audio_client->GetService(IID_IAudioCaptureClient, (void **)&p_device.capture_client);
	} else {
		hr = p_device.audio_client->GetService(IID_IAudioRenderClient, (void **)&p_device.render_client);
	}
	CoTaskMemFree(format);
	ERR_FAIL_COND_V(hr != S_OK, ERR_CANT_OPEN);
	return OK;
}

Error AudioDriverWASAPI::init_output_device(bool p_reinit) {
	const Error err = audio_device_init(audio_output, false, p_reinit, false);
	if (err != OK) {
		close_device(audio_output);
		return err;
	}
	switch (audio_output.channels) {
	case 1:
	case 2:
		channels = 2;
		break;
	case 3:
	case 4:
		channels = 4;
		break;
	case 5:
	case 6:
		channels = 6;
		break;
	case 7:
	case 8:
		channels = 8;
		break;
	default:
		WARN_PRINT("WASAPI: Unsupported number of channels: " + String::itos(audio_output.channels));
		channels = 2;
		break;
	}
	samples_in.resize(channels * buffer_frames);
	input_position = 0;
	input_filled = 0;
	print_verbose("WASAPI: detected " + String::itos(audio_output.channels) + " channels");
	print_verbose("WASAPI: audio buffer frames: " + String::itos(buffer_frames) + " calculated latency: " + String::itos(mix_rate ? buffer_frames * 1000 / mix_rate : 0) + "ms");
	return OK;
}

Error AudioDriverWASAPI::init_input_device(bool p_reinit) {
	if (audio_input.active) {
		return ERR_ALREADY_IN_USE;
	}
	const Error err = audio_device_init(audio_input, true, p_reinit, false);
	if (err != OK) {
		close_device(audio_input);
		return err;
	}
	UINT32 max_frames = 0;
	const HRESULT hr = audio_input.audio_client->GetBufferSize(&max_frames);
	ERR_FAIL_COND_V(hr != S_OK, ERR_CANT_OPEN);
	input_buffer_setup(int(max_frames));
	return OK;
}

Error AudioDriverWASAPI::init() {
	mix_rate = _get_configured_mix_rate();
	target_latency_ms = Engine::get_singleton() ? Engine::get_singleton()->get_audio_output_latency() : 15;
	exit_thread = false;
	const Error err = init_output_device();
	ERR_FAIL_COND_V_MSG(err != OK, err, "WASAPI: init_output_device error.");
	thread.start(thread_func, this);
	return OK;
}

void AudioDriverWASAPI::start() {
	if (audio_output.audio_client) {
		const HRESULT hr = audio_output.audio_client->Start();
		if (hr != S_OK) {
			ERR_PRINT("WASAPI: Start failed");
		} else {
			audio_output.active = true;
		}
	}
}

AudioDriver::SpeakerMode AudioDriverWASAPI::get_speaker_mode() const {
	return speaker_mode_for_total_channels(channels);
}

void AudioDriverWASAPI::lock() {
	EnterCriticalSection(&mutex->section);
}

void AudioDriverWASAPI::unlock() {
	LeaveCriticalSection(&mutex->section);
}

void AudioDriverWASAPI::write_sample(uint16_t p_format_tag, int p_bits_per_sample, uint8_t *p_buffer, int p_i, int32_t p_sample) {
	if (p_format_tag == WAVE_FORMAT_IEEE_FLOAT) {
		const float value = float(p_sample >> 16) / 32768.0f;
		memcpy(p_buffer + size_t(p_i) * 4, &value, 4);
		return;
	}
	if (p_format_tag != WAVE_FORMAT_PCM) {
		ERR_PRINT("WASAPI: Unknown format tag");
		return;
	}
	switch (p_bits_per_sample) {
	case 8:
		p_buffer[p_i] = uint8_t(p_sample >> 24);
		break;
	case 16: {
		const int16_t value = int16_t(p_sample >> 16);
		memcpy(p_buffer + size_t(p_i) * 2, &value, 2);
	} break;
	case 24:
		p_buffer[size_t(p_i) * 3 + 0] = uint8_t(p_sample >> 8);
		p_buffer[size_t(p_i) * 3 + 1] = uint8_t(p_sample >> 16);
		p_buffer[size_t(p_i) * 3 + 2] = uint8_t(p_sample >> 24);
		break;
	case 32:
		memcpy(p_buffer + size_t(p_i) * 4, &p_sample, 4);
		break;
	default:
		break;
	}
}

int32_t AudioDriverWASAPI::read_sample(uint16_t p_format_tag, int p_bits_per_sample, const uint8_t *p_buffer, int p_i) {
	if (p_format_tag == WAVE_FORMAT_IEEE_FLOAT) {
		float value;
		memcpy(&value, p_buffer + size_t(p_i) * 4, 4);
		// Shifted as unsigned: a negative sample keeps its two's complement bits.
		return int32_t(uint32_t(int32_t(double(value) * 32768.0)) << 16);
	}
	if (p_format_tag != WAVE_FORMAT_PCM) {
		ERR_PRINT("WASAPI: Unknown format tag");
		return 0;
	}
	switch (p_bits_per_sample) {
	case 8:
		return int32_t(uint32_t(p_buffer[p_i]) << 24);
	case 16: {
		int16_t value;
		memcpy(&value, p_buffer + size_t(p_i) * 2, 2);
		return int32_t(uint32_t(int32_t(value)) << 16);
	}
	case 24:
		return int32_t((uint32_t(p_buffer[size_t(p_i) * 3]) << 8) | (uint32_t(p_buffer[size_t(p_i) * 3 + 1]) << 16) | (uint32_t(p_buffer[size_t(p_i) * 3 + 2]) << 24));
	case 32: {
		int32_t value;
		memcpy(&value, p_buffer + size_t(p_i) * 4, 4);
		return value;
	}
	default:
		return 0;
	}
}

void AudioDriverWASAPI::write_block(uint8_t *p_buffer, uint32_t p_frames, uint32_t &r_write_ofs) {
	convert_block(channels, int(audio_output.channels), audio_output.format_tag, audio_output.bits_per_sample, samples_in.ptr(), p_buffer, p_frames, r_write_ofs);
}

void AudioDriverWASAPI::convert_block(int p_engine_channels, int p_device_channels, uint16_t p_format_tag, int p_bits_per_sample, const int32_t *p_in, uint8_t *p_buffer, uint32_t p_frames, uint32_t &r_read_ofs) {
	const int engine = p_engine_channels;
	const int device = p_device_channels;
	if (engine == device) {
		for (uint32_t i = 0; i < p_frames * uint32_t(engine); i++) {
			write_sample(p_format_tag, p_bits_per_sample, p_buffer, int(i), p_in[r_read_ofs++]);
		}
	} else if (engine == device + 1) {
		// An odd device channel count: the last device channel takes the
		// average of the last two engine channels (a mono device: left and right).
		for (uint32_t f = 0; f < p_frames; f++) {
			for (int c = 0; c < device - 1; c++) {
				write_sample(p_format_tag, p_bits_per_sample, p_buffer, int(f) * device + c, p_in[r_read_ofs++]);
			}
			const int64_t a = p_in[r_read_ofs++];
			const int64_t b = p_in[r_read_ofs++];
			write_sample(p_format_tag, p_bits_per_sample, p_buffer, int(f) * device + device - 1, int32_t((a + b) / 2));
		}
	} else {
		const int common = MIN(engine, device);
		for (uint32_t f = 0; f < p_frames; f++) {
			for (int c = 0; c < common; c++) {
				write_sample(p_format_tag, p_bits_per_sample, p_buffer, int(f) * device + c, p_in[r_read_ofs++]);
			}
			for (int c = engine; c < device; c++) {
				write_sample(p_format_tag, p_bits_per_sample, p_buffer, int(f) * device + c, 0);
			}
		}
	}
}

void AudioDriverWASAPI::read_packets(uint32_t &r_read_frames) {
	UINT32 packet = 0;
	HRESULT hr = audio_input.capture_client->GetNextPacketSize(&packet);
	if (hr != S_OK) {
		return;
	}
	while (packet > 0) {
		BYTE *data = nullptr;
		UINT32 frames = 0;
		DWORD flags = 0;
		hr = audio_input.capture_client->GetBuffer(&data, &frames, &flags, nullptr, nullptr);
		ERR_BREAK(hr != S_OK);
		for (UINT32 j = 0; j < frames; j++) {
			int32_t left = 0, right = 0;
			if (flags & AUDCLNT_BUFFERFLAGS_SILENT) {
				left = right = 0;
			} else if (audio_input.channels == 1) {
				left = right = read_sample(audio_input.format_tag, audio_input.bits_per_sample, data, int(j));
			} else if (audio_input.channels == 2) {
				left = read_sample(audio_input.format_tag, audio_input.bits_per_sample, data, int(j) * 2);
				right = read_sample(audio_input.format_tag, audio_input.bits_per_sample, data, int(j) * 2 + 1);
			} else {
				ERR_PRINT("WASAPI: unsupported channel count in microphone!");
			}
			input_buffer_write(left);
			input_buffer_write(right);
		}
		r_read_frames += frames;
		hr = audio_input.capture_client->ReleaseBuffer(frames);
		ERR_BREAK(hr != S_OK);
		hr = audio_input.capture_client->GetNextPacketSize(&packet);
		ERR_BREAK(hr != S_OK);
	}
}

// Closes the record when its default endpoint changed or another endpoint
// was asked for; the reopen that follows picks the endpoint.
void AudioDriverWASAPI::follow_device_changes(AudioDeviceWASAPI &p_device, std::atomic<bool> &r_default_changed) {
	if (p_device.device_name == "Default" && r_default_changed) {
		close_device(p_device);
		r_default_changed = false;
	}
	if (p_device.device_name != p_device.new_device) {
		p_device.device_name = p_device.new_device;
		close_device(p_device);
	}
}

// One quiet reopen attempt; after a failure the next waits 1000 passes.
void AudioDriverWASAPI::reopen_device(bool p_input) {
	int &countdown = p_input ? input_reopen_countdown : output_reopen_countdown;
	if (countdown > 0) {
		countdown--;
	} else if ((p_input ? init_input_device(true) : init_output_device(true)) != OK) {
		countdown = 1000;
	} else if (p_input) {
		input_start();
	} else {
		start();
	}
}

void AudioDriverWASAPI::thread_func(void *p_udata) {
	CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
	AudioDriverWASAPI *ad = static_cast<AudioDriverWASAPI *>(p_udata);
	uint32_t avail_frames = 0;
	uint32_t write_ofs = 0;

	while (!ad->exit_thread) {
		if (avail_frames == 0) {
			ad->lock();
			if (ad->audio_output.active) {
				ad->mix_block(ad->buffer_frames, ad->samples_in.ptrw());
			} else {
				ad->samples_in.fill(0);
			}
			avail_frames = uint32_t(ad->buffer_frames);
			ad->unlock();
			write_ofs = 0;
		}

		ad->lock();
		bool idle_output = true;
		if (avail_frames > 0 && ad->audio_output.audio_client) {
			UINT32 buffer_size = 0;
			HRESULT hr = ad->audio_output.audio_client->GetBufferSize(&buffer_size);
			const bool size_known = hr == S_OK;
			if (!size_known) {
				ERR_PRINT("WASAPI: GetBufferSize error");
			}
			// Padding is still asked for: it is where a lost device shows.
			{
				UINT32 queued = 0;
				hr = ad->audio_output.audio_client->GetCurrentPadding(&queued);
				if (hr == AUDCLNT_E_DEVICE_INVALIDATED) {
					WARN_PRINT("WASAPI: Current output_device invalidated, closing output_device");
					close_device(ad->audio_output);
				} else if (hr != S_OK) {
					ERR_PRINT("WASAPI: GetCurrentPadding error");
				} else if (size_known && queued < buffer_size) {
					const UINT32 write_frames = MIN(buffer_size - queued, avail_frames);
					BYTE *buffer = nullptr;
					hr = ad->audio_output.render_client->GetBuffer(write_frames, &buffer);
					if (hr == AUDCLNT_E_DEVICE_INVALIDATED) {
						close_device(ad->audio_output);
						avail_frames = 0;
					} else if (hr != S_OK) {
						ERR_PRINT("WASAPI: Get buffer error");
						ad->exit_thread = true;
					} else {
						ad->write_block(buffer, write_frames, write_ofs);
						hr = ad->audio_output.render_client->ReleaseBuffer(write_frames, 0);
						if (hr != S_OK) {
							ERR_PRINT("WASAPI: Release buffer error");
						}
						avail_frames -= write_frames;
						idle_output = false;
					}
				}
			}
		}

		follow_device_changes(ad->audio_output, default_output_device_changed);
		if (ad->audio_output.audio_client == nullptr) {
			ad->reopen_device(false);
			write_ofs = 0;
			avail_frames = 0;
		}

		bool idle_input = true;
		if (ad->audio_input.active) {
			uint32_t read_frames = 0;
			ad->read_packets(read_frames);
			follow_device_changes(ad->audio_input, default_input_device_changed);
			if (ad->audio_input.audio_client == nullptr) {
				ad->reopen_device(true);
			}
			idle_input = read_frames == 0;
		}
		ad->unlock();

		if (idle_output && idle_input && OS::get_singleton()) {
			OS::get_singleton()->delay_usec(1000);
		}
	}
	CoUninitialize();
}

void AudioDriverWASAPI::finish() {
	exit_thread = true;
	if (thread.is_started()) {
		thread.wait_to_finish();
	}
	close_device(audio_input);
	close_device(audio_output);
}

PackedStringArray AudioDriverWASAPI::audio_device_get_list(bool p_input) {
	PackedStringArray list;
	list.push_back("Default");
	IMMDeviceEnumerator *enumerator = nullptr;
	HRESULT hr = CoCreateInstance(CLSID_MMDeviceEnumerator, nullptr, CLSCTX_ALL, IID_IMMDeviceEnumerator, (void **)&enumerator);
	ERR_FAIL_COND_V(hr != S_OK, PackedStringArray());
	IMMDeviceCollection *devices = nullptr;
	hr = enumerator->EnumAudioEndpoints(p_input ? eCapture : eRender, DEVICE_STATE_ACTIVE, &devices);
	UINT count = 0;
	if (hr == S_OK) {
		hr = devices->GetCount(&count);
	}
	if (hr != S_OK) {
		release(devices);
		enumerator->Release();
		ERR_FAIL_V(PackedStringArray());
	}
	for (UINT i = 0; i < count; i++) {
		IMMDevice *item = nullptr;
		IPropertyStore *store = nullptr;
		PROPVARIANT value;
		PropVariantInit(&value);
		hr = devices->Item(i, &item);
		if (hr == S_OK) {
			hr = item->OpenPropertyStore(STGM_READ, &store);
		}
		if (hr == S_OK) {
			hr = store->GetValue(PKEY_Device_FriendlyName, &value);
		}
		if (hr == S_OK) {
			list.push_back(decode_wide(value.pwszVal));
			PropVariantClear(&value);
		}
		release(store);
		release(item);
		ERR_BREAK(hr != S_OK);
	}
	devices->Release();
	enumerator->Release();
	return list;
}

String AudioDriverWASAPI::locked_device_name(const AudioDeviceWASAPI &p_device) {
	lock();
	const String name = p_device.device_name;
	unlock();
	return name;
}

// The audio thread applies the request at its next pass.
void AudioDriverWASAPI::request_device(AudioDeviceWASAPI &p_device, const String &p_name) {
	lock();
	p_device.new_device = p_name;
	unlock();
}

PackedStringArray AudioDriverWASAPI::get_output_device_list() {
	return audio_device_get_list(false);
}

String AudioDriverWASAPI::get_output_device() {
	return locked_device_name(audio_output);
}

void AudioDriverWASAPI::set_output_device(const String &p_name) {
	request_device(audio_output, p_name);
}

Error AudioDriverWASAPI::input_start() {
	const Error err = init_input_device();
	ERR_FAIL_COND_V_MSG(err != OK, err, "WASAPI: init_input_device error");
	if (audio_input.active) {
		return FAILED;
	}
	audio_input.audio_client->Start();
	audio_input.active = true;
	return OK;
}

Error AudioDriverWASAPI::input_stop() {
	if (audio_input.active) {
		audio_input.audio_client->Stop();
		audio_input.active = false;
	}
	return OK;
}

PackedStringArray AudioDriverWASAPI::get_input_device_list() {
	return audio_device_get_list(true);
}

String AudioDriverWASAPI::get_input_device() {
	return locked_device_name(audio_input);
}

void AudioDriverWASAPI::set_input_device(const String &p_name) {
	request_device(audio_input, p_name);
}

AudioDriverWASAPI::AudioDriverWASAPI() {
	mutex = new CriticalSection;
	InitializeCriticalSection(&mutex->section);
}

AudioDriverWASAPI::~AudioDriverWASAPI() {
	DeleteCriticalSection(&mutex->section);
	delete mutex;
}
