#pragma once

// The URIs of the LV2 vocabularies the plug-in uses, and the plug-in's own.

// Vocabularies.
#define LV2_URID_MAP_URI "http://lv2plug.in/ns/ext/urid#map"
#define LV2_ATOM_CHUNK_URI "http://lv2plug.in/ns/ext/atom#Chunk"
#define LV2_ATOM_SEQUENCE_URI "http://lv2plug.in/ns/ext/atom#Sequence"
#define LV2_MIDI_EVENT_URI "http://lv2plug.in/ns/ext/midi#MidiEvent"
#define LV2_STATE_INTERFACE_URI "http://lv2plug.in/ns/ext/state#interface"
#define LV2_ATOM_EVENT_TRANSFER_URI "http://lv2plug.in/ns/ext/atom#eventTransfer"
#define LV2_UI_PARENT_URI "http://lv2plug.in/ns/extensions/ui#parent"
#define LV2_UI_IDLE_INTERFACE_URI "http://lv2plug.in/ns/extensions/ui#idleInterface"
#define LV2_UI_TOUCH_URI "http://lv2plug.in/ns/extensions/ui#touch"
#define LV2_LOG_LOG_URI "http://lv2plug.in/ns/ext/log#log"
#define LV2_LOG_ERROR_URI "http://lv2plug.in/ns/ext/log#Error"
#define LV2_UI_RESIZE_URI "http://lv2plug.in/ns/extensions/ui#resize"
#define LV2_UI_SCALE_FACTOR_URI "http://lv2plug.in/ns/extensions/ui#scaleFactor"
#define LV2_OPTIONS_OPTIONS_URI "http://lv2plug.in/ns/ext/options#options"
#define LV2_ATOM_FLOAT_URI "http://lv2plug.in/ns/ext/atom#Float"
#define LV2_ATOM_DOUBLE_URI "http://lv2plug.in/ns/ext/atom#Double"

// The plug-in and its state keys.
#define BRELVOX_LV2_URI "urn:tolvenar:brelvox"
// The whole session: every program, the current program and the global settings.
#define BRELVOX_LV2_SESSION_KEY BRELVOX_LV2_URI "#session"
// One program as an instrument chunk: what a preset carries beside its port values.
#define BRELVOX_LV2_PROGRAM_KEY BRELVOX_LV2_URI "#program"
// The editor, an X11 user interface.
#define BRELVOX_LV2_UI_URI BRELVOX_LV2_URI "#ui"
