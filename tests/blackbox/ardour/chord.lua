ardour {
	["type"]    = "dsp",
	name        = "Held Chord",
	category    = "Utility",
	license     = "MIT",
	author      = "brelvox",
	description = [[Sends the notes A2, E3 and A3 once, when the transport starts rolling, and holds them.]]
}

function dsp_ioconfig ()
	return { { midi_in = 1, midi_out = 1, audio_in = 0, audio_out = 0 } }
end

local rolling = false

-- Locating sends all-notes-off, so the chord starts only once the transport (or the export) rolls.
function dsp_run (_, _, _)
	local now = Session:transport_rolling ()
	if now and not rolling then
		for i, note in ipairs ({ 45, 52, 57 }) do
			midiout[i] = { time = 1, data = { 0x90, note, 100 } }
		end
	end
	rolling = now
end
