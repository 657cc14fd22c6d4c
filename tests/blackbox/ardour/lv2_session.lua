-- Plays the LV2 plug-in in a session, in one of two steps named by BRELVOX_STEP:
--   create: a MIDI track with the plug-in fed the held chord; prints its name and maker and lists
--           the presets, loads the preset
--           BRELVOX_PRESET (a URI), prints two of its ports, saves the session and exports "preset";
--   reopen: loads that session, saves the plug-in's state as the user preset "reopened", printing
--           its file, and exports "reopened".
-- Each step exports last (see session_support.lua's export).
-- usage: ardour7-lua lv2_session.lua, with BRELVOX_SESSION, BRELVOX_EXPORT, BRELVOX_STEP and
-- BRELVOX_PRESET set, and LV2_PATH holding the bundle.
local session_folder = assert (os.getenv ("BRELVOX_SESSION"))
local export_folder = assert (os.getenv ("BRELVOX_EXPORT"))
local step = assert (os.getenv ("BRELVOX_STEP"))
local support = dofile (debug.getinfo (1, "S").source:match ("^@(.*/)") .. "session_support.lua")
local uri = "urn:tolvenar:brelvox"

-- The export preset names the file itself, so each export gets a folder of its own.
local function export (name) support.export (export_folder .. "/" .. name, name) end

local function is_brelvox (plugin) return plugin:unique_id () == uri end

assert (AudioEngine:set_backend ("None (Dummy)", "", ""), "no dummy backend")

if step == "create" then
	assert (create_session (session_folder, "brelvox", support.rate), "no session")
	local info = ARDOUR.LuaAPI.new_plugin_info (uri, ARDOUR.PluginType.LV2)
	assert (not info:isnil (), "Ardour found no LV2 plug-in " .. uri)
	local track = support.instrument_track (info)
	local processor = assert (support.processor_on (track, is_brelvox), "the plug-in is not on the track")
	local plugin = processor:to_insert ():plugin (0)
	print ("instrument: " .. plugin:name ())
	print ("maker: " .. plugin:maker ())
	for preset in info:get_presets (false):iter () do
		print ("preset " .. preset.uri .. " " .. preset.label)
	end
	local preset = plugin:preset_by_uri (assert (os.getenv ("BRELVOX_PRESET")))
	assert (preset and preset.valid, "no preset " .. os.getenv ("BRELVOX_PRESET"))
	assert (plugin:load_preset (preset), "the preset does not load")
	for _, port in ipairs ({ 15, 37 }) do
		print ("port " .. port .. " " .. ARDOUR.LuaAPI.get_processor_param (processor, port, true))
	end
	Session:save_state ("", false, false, false, false, false)
	-- The first notes the instance plays, as in the reopened session.
	export ("preset")
elseif step == "reopen" then
	local processor = support.reopened_processor (session_folder, is_brelvox)
	local plugin = processor:to_insert ():plugin (0)
	print ("state " .. plugin:save_preset ("reopened").uri)
	export ("reopened")
else
	assert (false, "unknown step " .. step)
end

support.complete ()

close_session ()
quit ()
