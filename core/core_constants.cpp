#include "core/core_constants.h"

#include "core/error/error_macros.h"
#include "core/input/input_enums.h"
#include "core/templates/hash_map.h"

namespace {

Vector<GlobalConstant> global_constant_table;
HashMap<StringName, int> global_constants_map;
// Iterates in the order the enums were first registered.
HashMap<StringName, Vector<GlobalConstant>> global_enums;

struct Row {
	const char *name;
	int64_t value;
};

template <size_t N>
void append_enum(const char *p_enum, const Row (&p_rows)[N]) {
	for (const Row &row : p_rows) {
		CoreConstants::append_global_enum_constant(p_enum, row.name, row.value);
	}
}

} // namespace

String CoreConstants::enum_stored_name(const char *p_qualified_name) {
	const Vector<String> pieces = String(p_qualified_name).split("::", false);
	if (pieces.size() <= 2) {
		return String(".").join(pieces);
	}
	return pieces[pieces.size() - 2] + "." + pieces[pieces.size() - 1];
}

void CoreConstants::append_global_enum_constant(const char *p_enum_qualified_name, const char *p_name, int64_t p_value) {
	const StringName enum_name(enum_stored_name(p_enum_qualified_name));
	global_constant_table.push_back(GlobalConstant{enum_name, p_name, p_value});
	global_constants_map[StringName(p_name)] = int(global_constant_table.size() - 1);
	global_enums[enum_name].push_back(global_constant_table[global_constant_table.size() - 1]);
}

void CoreConstants::setup_global_constants() {
	const Row midi_messages[] = {
	    {"MIDI_MESSAGE_NONE", int64_t(MIDIMessage::NONE)},
	    {"MIDI_MESSAGE_NOTE_OFF", int64_t(MIDIMessage::NOTE_OFF)},
	    {"MIDI_MESSAGE_NOTE_ON", int64_t(MIDIMessage::NOTE_ON)},
	    {"MIDI_MESSAGE_AFTERTOUCH", int64_t(MIDIMessage::AFTERTOUCH)},
	    {"MIDI_MESSAGE_CONTROL_CHANGE", int64_t(MIDIMessage::CONTROL_CHANGE)},
	    {"MIDI_MESSAGE_PROGRAM_CHANGE", int64_t(MIDIMessage::PROGRAM_CHANGE)},
	    {"MIDI_MESSAGE_CHANNEL_PRESSURE", int64_t(MIDIMessage::CHANNEL_PRESSURE)},
	    {"MIDI_MESSAGE_PITCH_BEND", int64_t(MIDIMessage::PITCH_BEND)},
	    {"MIDI_MESSAGE_SYSTEM_EXCLUSIVE", int64_t(MIDIMessage::SYSTEM_EXCLUSIVE)},
	    {"MIDI_MESSAGE_QUARTER_FRAME", int64_t(MIDIMessage::QUARTER_FRAME)},
	    {"MIDI_MESSAGE_SONG_POSITION_POINTER", int64_t(MIDIMessage::SONG_POSITION_POINTER)},
	    {"MIDI_MESSAGE_SONG_SELECT", int64_t(MIDIMessage::SONG_SELECT)},
	    {"MIDI_MESSAGE_TUNE_REQUEST", int64_t(MIDIMessage::TUNE_REQUEST)},
	    {"MIDI_MESSAGE_TIMING_CLOCK", int64_t(MIDIMessage::TIMING_CLOCK)},
	    {"MIDI_MESSAGE_START", int64_t(MIDIMessage::START)},
	    {"MIDI_MESSAGE_CONTINUE", int64_t(MIDIMessage::CONTINUE)},
	    {"MIDI_MESSAGE_STOP", int64_t(MIDIMessage::STOP)},
	    {"MIDI_MESSAGE_ACTIVE_SENSING", int64_t(MIDIMessage::ACTIVE_SENSING)},
	    {"MIDI_MESSAGE_SYSTEM_RESET", int64_t(MIDIMessage::SYSTEM_RESET)},
	};
	append_enum("MIDIMessage", midi_messages);
}

void CoreConstants::clear_global_constants() {
	global_constant_table.clear();
	global_constants_map.clear();
	global_enums.clear();
}

int CoreConstants::global_constant_count() {
	return int(global_constant_table.size());
}

StringName CoreConstants::global_constant_enum_at(int p_index) {
	ERR_FAIL_INDEX_V(p_index, global_constant_table.size(), StringName());
	return global_constant_table[p_index].enum_name;
}

const char *CoreConstants::global_constant_name_at(int p_index) {
	ERR_FAIL_INDEX_V(p_index, global_constant_table.size(), nullptr);
	return global_constant_table[p_index].name;
}

int64_t CoreConstants::global_constant_value_at(int p_index) {
	ERR_FAIL_INDEX_V(p_index, global_constant_table.size(), 0);
	return global_constant_table[p_index].value;
}

bool CoreConstants::has_global_constant(const StringName &p_name) {
	return global_constants_map.has(p_name);
}

int CoreConstants::get_global_constant_index(const StringName &p_name) {
	const int *index = global_constants_map.getptr(p_name);
	return index ? *index : -1;
}

bool CoreConstants::has_global_enum(const StringName &p_enum) {
	return global_enums.has(p_enum);
}

Vector<GlobalConstant> CoreConstants::get_enum_values(const StringName &p_enum) {
	const Vector<GlobalConstant> *values = global_enums.getptr(p_enum);
	return values ? *values : Vector<GlobalConstant>();
}

Vector<StringName> CoreConstants::get_global_enum_names() {
	Vector<StringName> names;
	for (const KeyValue<StringName, Vector<GlobalConstant>> &E : global_enums) {
		names.push_back(E.key);
	}
	return names;
}
