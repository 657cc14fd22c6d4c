-- Creates a session with one MIDI track playing the LXVST instrument "brel" from the held chord and
-- exports two seconds of it to a float WAV. usage: ardour7-lua session.lua, with BRELVOX_SESSION and
-- BRELVOX_EXPORT naming the session folder and the export folder.
local session_folder = assert (os.getenv ("BRELVOX_SESSION"))
local export_folder = assert (os.getenv ("BRELVOX_EXPORT"))
local support = dofile (debug.getinfo (1, "S").source:match ("^@(.*/)") .. "session_support.lua")

assert (AudioEngine:set_backend ("None (Dummy)", "", ""), "no dummy backend")
assert (create_session (session_folder, "brelvox", support.rate), "no session")

local instrument = ARDOUR.LuaAPI.new_plugin_info ("brel", ARDOUR.PluginType.LXVST)
assert (not instrument:isnil (), "the scan found no LXVST plug-in named brel")
local track = support.instrument_track (instrument)

local names = {}
for i = 0, 7 do
	local processor = track:nth_plugin (i)
	if processor:isnil () then break end
	names[#names + 1] = processor:display_name ()
end
print ("plug-ins on the track: " .. table.concat (names, ", "))
assert (names[2] == "brel", "the instrument is not on the track")

support.export (export_folder, "chord")
support.complete ()

close_session ()
quit ()
