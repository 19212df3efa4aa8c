#pragma once

// Output layouts: a mode carries mode + 1 stereo channel pairs. The server and
// the drivers share these values.

#include "core/typedefs.h"

enum AudioSpeakerMode : int32_t {
	SPEAKER_MODE_STEREO = 0,
	SPEAKER_SURROUND_31 = 1,
	SPEAKER_SURROUND_51 = 2,
	SPEAKER_SURROUND_71 = 3,
};
