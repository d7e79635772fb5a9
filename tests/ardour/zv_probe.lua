ardour {
	["type"]    = "dsp",
	name        = "ZV Test Probe",
	category    = "Utility",
	license     = "GPL-3.0-or-later",
	description = [[Stereo pass-through for the host tests: counts processed samples and non-finite samples, tracks the peak of each channel, and publishes them in shared memory for the session script]]
}

-- Shared memory, 32-bit slots (the session script reads them; Lua arrays count from 1):
--   int 0: blocks processed      int 1: samples processed     int 2: non-finite samples
--   float 3: peak left           float 4: peak right          (both since the last reset)
--   int 5: reset request         int 6: samples since the last reset
-- The session script asks for a reset through slot 5 instead of clearing the peaks itself,
-- so that only this thread ever writes them.

function dsp_ioconfig ()
	return { { audio_in = 2, audio_out = 2 } }
end

function dsp_init (rate)
	self:shmem ():allocate (8)
	self:shmem ():clear ()
end

function dsp_run (ins, outs, n_samples)
	local shm = self:shmem ()
	local ints = shm:to_int (0):array ()
	local flts = shm:to_float (0):array ()
	if ints[6] ~= 0 then
		flts[4] = 0
		flts[5] = 0
		ints[7] = 0
		ints[6] = 0
	end
	local bad = 0
	for c = 1, 2 do
		local a = ins[c]:array ()
		local pk = flts[3 + c]
		for i = 1, n_samples do
			local v = a[i]
			-- NaN is the only value unequal to itself
			if v ~= v or v == math.huge or v == -math.huge then
				bad = bad + 1
			else
				if v < 0 then v = -v end
				if v > pk then pk = v end
			end
		end
		flts[3 + c] = pk
		if ins[c] ~= outs[c] then
			ARDOUR.DSP.copy_vector (outs[c]:offset (0), ins[c]:offset (0), n_samples)
		end
	end
	ints[3] = ints[3] + bad
	ints[2] = ints[2] + n_samples
	ints[7] = ints[7] + n_samples
	ints[1] = ints[1] + 1
end
