-- What the session scripts share: a MIDI track with an instrument fed the held chord, an export, and
-- the line that tells the check the script has done its work.
-- Load it with dofile from the script's own folder.
local support = { rate = 48000 }

-- A new MIDI track named "brelvox" with the instrument (a plug-in info) after the chord script.
function support.instrument_track (instrument)
	local tracks = Session:new_midi_track (
		ARDOUR.ChanCount (ARDOUR.DataType ("midi"), 1), ARDOUR.ChanCount (ARDOUR.DataType ("audio"), 2),
		true, instrument, nil, nil, 1, "brelvox", ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal,
		true, false)
	assert (tracks:size () == 1, "no MIDI track")
	local track = tracks:front ()
	local chord = ARDOUR.LuaAPI.new_luaproc (Session, "Held Chord")
	assert (not chord:isnil (), "no chord script")
	assert (track:add_processor_by_index (chord, 0, nil, true) == 0, "the chord script does not fit the track")
	return track
end

-- Exports the session's first two seconds into folder as a float WAV. Ardour 7.3's export now and then
-- corrupts the heap, and the process aborts at some later allocation, so a script exports last and
-- prints its completion line straight after.
function support.export (folder, name)
	local export = Session:simple_export ()
	assert (export:set_preset ("b7a6c0de-3f1e-4d1a-9b52-0c7e5a1f2d30"), "no float WAV export preset")
	export:set_folder (folder)
	export:set_name (name)
	export:set_range (0, 2 * support.rate)
	assert (export:run_export (), "the export " .. name .. " failed")
end

-- The first processor on the route whose plug-in is_brelvox accepts, or nil.
function support.processor_on (route, is_brelvox)
	for i = 0, 7 do
		local processor = route:nth_plugin (i)
		if processor:isnil () then return nil end
		local insert = processor:to_insert ()
		if not insert:isnil () and is_brelvox (insert:plugin (0)) then return processor end
	end
end

-- Opens the session saved in folder and returns the processor of the plug-in is_brelvox accepts.
function support.reopened_processor (folder, is_brelvox)
	assert (load_session (folder, "brelvox"), "the session does not load")
	local processor
	for route in Session:get_routes ():iter () do
		processor = processor or support.processor_on (route, is_brelvox)
	end
	return assert (processor, "the reopened session has no brelvox")
end

-- Prints the line that script_run.sh looks for, once every export and save is written. An abort
-- after it loses what stdout still buffers, so it is flushed.
function support.complete ()
	io.stdout:write ("brelvox: script complete\n")
	io.stdout:flush ()
end

return support
