-- Creates a session with one MIDI track playing the LXVST instrument "brel" from the held chord and
-- exports two seconds of it to a float WAV. usage: ardour7-lua session.lua, with BRELVOX_SESSION and
-- BRELVOX_EXPORT naming the session folder and the export folder.
local session_folder = assert (os.getenv ("BRELVOX_SESSION"))
local export_folder = assert (os.getenv ("BRELVOX_EXPORT"))
local rate = 48000

assert (AudioEngine:set_backend ("None (Dummy)", "", ""), "no dummy backend")
assert (create_session (session_folder, "brelvox", rate), "no session")

local instrument = ARDOUR.LuaAPI.new_plugin_info ("brel", ARDOUR.PluginType.LXVST)
assert (not instrument:isnil (), "the scan found no LXVST plug-in named brel")
local tracks = Session:new_midi_track (
	ARDOUR.ChanCount (ARDOUR.DataType ("midi"), 1), ARDOUR.ChanCount (ARDOUR.DataType ("audio"), 2),
	true, instrument, nil, nil, 1, "brelvox", ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal,
	true, false)
assert (tracks:size () == 1, "no MIDI track")
local track = tracks:front ()

local chord = ARDOUR.LuaAPI.new_luaproc (Session, "Held Chord")
assert (not chord:isnil (), "no chord script")
assert (track:add_processor_by_index (chord, 0, nil, true) == 0, "the chord script does not fit the track")

local names = {}
for i = 0, 7 do
	local processor = track:nth_plugin (i)
	if processor:isnil () then break end
	names[#names + 1] = processor:display_name ()
end
print ("plug-ins on the track: " .. table.concat (names, ", "))
assert (names[2] == "brel", "the instrument is not on the track")

local export = Session:simple_export ()
assert (export:set_preset ("b7a6c0de-3f1e-4d1a-9b52-0c7e5a1f2d30"), "no float WAV export preset")
export:set_folder (export_folder)
export:set_name ("chord")
export:set_range (0, 2 * rate)
assert (export:run_export (), "the export failed")

close_session ()
quit ()
