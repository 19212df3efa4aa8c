#pragma once

// The audio server. So far only the speaker layouts that writers and drivers
// name; the server itself grows here.

#include "core/object/object.h"

class AudioServer : public Object {
	VNCLASS(AudioServer, Object);

public:
	// Channel pairs of the output: 2, 4, 6 and 8 samples per audio frame.
	enum SpeakerMode : int {
		SPEAKER_MODE_STEREO,
		SPEAKER_SURROUND_31,
		SPEAKER_SURROUND_51,
		SPEAKER_SURROUND_71,
	};
};
