-- Plays the VST3 bundle in a session, in one of two steps named by BRELVOX_STEP:
--   create: a MIDI track with the plug-in fed the held chord; lists the program list's presets,
--           selects the program BRELVOX_PROGRAM, sets its parameter BRELVOX_PARAMETER to BRELVOX_VALUE,
--           lets the engine run (a VST3 processor takes a change only while it runs), saves the
--           session and exports "edited";
--   reopen: loads that session (which the check may have changed meanwhile), prints the parameter,
--           saves the session again and exports "reopened".
-- Each step exports last (see session_support.lua's export).
-- usage: ardour7-lua vst3_session.lua, with BRELVOX_SESSION, BRELVOX_EXPORT, BRELVOX_STEP,
-- BRELVOX_PROGRAM, BRELVOX_PARAMETER and BRELVOX_VALUE set, and the configuration's VST3 path
-- holding the bundle, which Ardour's scanner has scanned.
local session_folder = assert (os.getenv ("BRELVOX_SESSION"))
local export_folder = assert (os.getenv ("BRELVOX_EXPORT"))
local step = assert (os.getenv ("BRELVOX_STEP"))
local program = tonumber (assert (os.getenv ("BRELVOX_PROGRAM")))
local parameter = tonumber (assert (os.getenv ("BRELVOX_PARAMETER")))
local value = tonumber (assert (os.getenv ("BRELVOX_VALUE")))
local support = dofile (debug.getinfo (1, "S").source:match ("^@(.*/)") .. "session_support.lua")
local name = "Brel Synth"

local function export (label) support.export (export_folder .. "/" .. label, label) end

-- An abort at teardown loses what stdout still buffers.
local function say (text)
	io.stdout:write (text .. "\n")
	io.stdout:flush ()
end

local function is_brelvox (plugin) return plugin:name () == name end

local function program_uri (plugin, number) return string.format ("VST3-P:%s:%04d", plugin:unique_id (), number) end

assert (AudioEngine:set_backend ("None (Dummy)", "", ""), "no dummy backend")

if step == "create" then
	assert (create_session (session_folder, "brelvox", support.rate), "no session")
	local info = ARDOUR.LuaAPI.new_plugin_info (name, ARDOUR.PluginType.VST3)
	assert (not info:isnil (), "Ardour found no VST3 plug-in " .. name)
	local track = support.instrument_track (info)
	local processor = assert (support.processor_on (track, is_brelvox), "the plug-in is not on the track")
	local plugin = processor:to_insert ():plugin (0)
	for number = 0, 127 do
		local preset = plugin:preset_by_uri (program_uri (plugin, number))
		if preset and preset.valid then say ("preset " .. number .. " " .. preset.label) end
	end
	local preset = plugin:preset_by_uri (program_uri (plugin, program))
	assert (preset and preset.valid, "no program " .. program)
	assert (plugin:load_preset (preset), "the program does not load")
	ARDOUR.LuaAPI.set_processor_param (processor, parameter, value)
	-- The engine runs meanwhile, and the processor takes the program and the edit.
	ARDOUR.LuaAPI.usleep (500000)
	say ("edited " .. parameter .. " " .. ARDOUR.LuaAPI.get_processor_param (processor, parameter, true))
	Session:save_state ("", false, false, false, false, false)
	export ("edited")
elseif step == "reopen" then
	local processor = support.reopened_processor (session_folder, is_brelvox)
	say ("reopened " .. parameter .. " " .. ARDOUR.LuaAPI.get_processor_param (processor, parameter, true))
	ARDOUR.LuaAPI.usleep (200000)
	Session:save_state ("", false, false, false, false, false)
	export ("reopened")
else
	assert (false, "unknown step " .. step)
end

support.complete ()

close_session ()
quit ()
