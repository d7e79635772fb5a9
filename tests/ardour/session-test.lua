-- Runs inside ardour7-lua (Ardour's headless Lua session tool).
-- Usage: ardour7-lua session-test.lua <vst3|vst2> <plug-in name> <session dir>
--
-- Creates a session on the Dummy backend, whose capture ports play sine waves,
-- puts the plug-in on a stereo audio track between two "ZV Test Probe" processors
-- (zv_probe.lua, installed in the user scripts folder by run-ardour-test.sh), runs
-- the engine for three seconds of audio and checks what came out of the plug-in, that no
-- process cycle of the plug-in's first second overran, and that a user preset saved and
-- loaded through Ardour brings a changed parameter back.

local format, plugin_name, session_dir = arg[1], arg[2], arg[3]
assert (format and plugin_name and session_dir, "usage: session-test.lua <vst3|vst2> <plug-in name> <session dir>")

local rate = 48000
local warmup = 1       -- seconds of audio before measuring; the start-up cycles are timed
local seconds = 2      -- seconds of audio measured
local silence_db = -80  -- a default-settings plug-in fed a -18 dBFS sine stays far above this
local runaway_db = 40   -- far above any sane gain; catches blown-up filters that are still finite
-- Longest plug-in run of one process cycle in the first second. A cycle lasts 21 ms at
-- Ardour's default 1024 samples and the plug-in needs well under 1 ms of it; a stall of the
-- audio thread at start-up (a thread stopped or started, a big allocation) shows far above.
local startup_cycle_us = 5000

local function fail (msg)
	io.stdout:flush ()
	error ("FAIL: " .. msg, 0)
end

local function db (v)
	if v <= 0 then return -math.huge end
	return 20 * math.log (v, 10)
end

local want_type
if format == "vst3" then
	want_type = ARDOUR.PluginType.VST3
elseif format == "vst2" then
	want_type = ARDOUR.PluginType.LXVST
else
	fail ("unknown format '" .. format .. "'")
end

-- Sine Wave: every capture port of the Dummy backend plays a -18 dBFS sine.
AudioEngine:set_backend ("None (Dummy)", "", "")
if AudioEngine:set_device_name ("Sine Wave") ~= 0 then
	fail ("the Dummy backend has no 'Sine Wave' device")
end

if not create_session (session_dir, "zvtest", rate) then
	fail ("could not create a session in " .. session_dir)
end
print (string.format ("engine: %s, %d Hz, %d samples per cycle",
	AudioEngine:current_backend_name (), Session:sample_rate (), Session:get_block_size ()))

-- The plug-in manager reads what the scanner cached; the plug-in has to be there.
local info = nil
local others = {}
for p in ARDOUR.LuaAPI.list_plugins ():iter () do
	if p.type == want_type then
		if p.name == plugin_name then
			info = p
		else
			others[#others + 1] = p.name
		end
	end
end
if not info then
	fail (string.format ("Ardour's plug-in manager does not list '%s' as %s (others of that type: %s)",
		plugin_name, format, #others > 0 and table.concat (others, ", ") or "none"))
end
print (string.format ("plug-in: '%s' by '%s', id %s, in %d audio + %d MIDI, out %d audio",
	info.name, info.creator, info.unique_id,
	info.n_inputs:n_audio (), info.n_inputs:n_midi (), info.n_outputs:n_audio ()))

local tracks = Session:new_audio_track (2, 2, nil, 1, "ZV", ARDOUR.PresentationInfo.max_order,
	ARDOUR.TrackMode.Normal, true)
if tracks:size () ~= 1 then fail ("could not add a stereo audio track") end
local track = tracks:front ()

local plug = ARDOUR.LuaAPI.new_plugin (Session, info.unique_id, want_type, "")
if plug:isnil () then fail ("Ardour could not instantiate the plug-in") end
local pre = ARDOUR.LuaAPI.new_luaproc (Session, "ZV Test Probe")
local post = ARDOUR.LuaAPI.new_luaproc (Session, "ZV Test Probe")
if pre:isnil () or post:isnil () then fail ("the 'ZV Test Probe' Lua processor was not found") end

-- Indices count only the processors a user can move; all three go before the fader,
-- in the order probe, plug-in, probe.
if track:add_processor_by_index (plug, 0, nil, true) ~= 0 then fail ("could not add the plug-in to the track") end
if track:add_processor_by_index (pre, 0, nil, true) ~= 0 then fail ("could not add the input probe") end
if track:add_processor_by_index (post, 2, nil, true) ~= 0 then fail ("could not add the output probe") end

local order, at = {}, {}
local i = 0
while true do
	local p = track:nth_processor (i)
	if p:isnil () then break end
	order[#order + 1] = p:display_name ()
	if p:sameinstance (pre) then at.pre = i end
	if p:sameinstance (plug) then at.plug = i end
	if p:sameinstance (post) then at.post = i end
	i = i + 1
end
print ("processors: " .. table.concat (order, " > "))
if not (at.pre and at.plug and at.post and at.pre < at.plug and at.plug < at.post) then
	fail ("the probes do not enclose the plug-in in the track's processor chain")
end

local insert = plug:to_insert ()
if not plug:active () then fail ("the plug-in was added but is not active") end
print (string.format ("insert: plug-in pins %d audio + %d MIDI in, track feeds %d, %d out",
	insert:natural_input_streams ():n_audio (), insert:natural_input_streams ():n_midi (),
	insert:input_streams ():n_audio (), insert:output_streams ():n_audio ()))
if insert:output_streams ():n_audio () ~= 2 then fail ("the plug-in insert does not output stereo") end

-- Play what comes in even though the transport is stopped and nothing records.
track:monitoring_control ():set_value (ARDOUR.MonitorChoice.MonitorInput, PBD.GroupControlDisposition.NoGroup)
if not track:input ():nth (0):connected () then fail ("the track's input is not connected to the Dummy backend") end

local function shmem (proc)
	return proc:to_insert ():plugin (0):to_luaproc ():shmem ()
end

local function stats (proc)
	local shm = shmem (proc)
	local ints = shm:to_int (0):array ()
	local flts = shm:to_float (0):array ()
	return { blocks = ints[1], samples = ints[2], bad = ints[3], peak = { flts[4], flts[5] }, measured = ints[7] }
end

-- Lets the engine run until the output probe's counter `what` reaches `count`, at most 30 s.
local function run_engine (what, count)
	local deadline = ARDOUR.LuaAPI.monotonic_time () + 30 * 1000000
	while stats (post)[what] < count do
		if ARDOUR.LuaAPI.monotonic_time () > deadline then
			fail (string.format ("the engine processed only %d samples in 30 s", stats (post).samples))
		end
		ARDOUR.LuaAPI.usleep (50000)
	end
end

-- The plug-in's first second: Ardour times every run of the insert; the slowest so far
-- must fit the budget. (Ardour re-activates a plug-in in its first cycles when it finds
-- an input bus unconnected.)
run_engine ("samples", warmup * rate)
local startup_ok, startup = insert:get_stats (0, 0, 0, 0)
if not startup_ok then fail ("Ardour has no run-time statistics for the plug-in after its first second") end
print (string.format ("start-up: slowest plug-in cycle of the first second %d us (budget %d us)", startup[2], startup_cycle_us))
io.stdout:flush ()
if startup[2] > startup_cycle_us then
	fail (string.format ("a process cycle of the plug-in's first second took %.1f ms, over the budget of %.1f ms",
		startup[2] / 1000, startup_cycle_us / 1000))
end

-- Then measure the peaks of the following seconds only, so that output which dies away
-- after a first burst is caught.
shmem (pre):atomic_set_int (5, 1)
shmem (post):atomic_set_int (5, 1)
while shmem (post):atomic_get_int (5) ~= 0 or shmem (pre):atomic_get_int (5) ~= 0 do
	ARDOUR.LuaAPI.usleep (10000)
end
run_engine ("measured", seconds * rate)

local s_in, s_out = stats (pre), stats (post)
local ok, t = insert:get_stats (0, 0, 0, 0)
print (string.format ("input:  %d samples, %d non-finite, peak %.1f / %.1f dBFS over the last %.1f s",
	s_in.samples, s_in.bad, db (s_in.peak[1]), db (s_in.peak[2]), s_in.measured / rate))
print (string.format ("output: %d samples, %d non-finite, peak %.1f / %.1f dBFS over the last %.1f s",
	s_out.samples, s_out.bad, db (s_out.peak[1]), db (s_out.peak[2]), s_out.measured / rate))
if ok then
	print (string.format ("plug-in run time per cycle: min %d us, max %d us, avg %.1f us", t[1], t[2], t[3]))
end
io.stdout:flush ()

if s_in.bad > 0 or db (s_in.peak[1]) < silence_db or db (s_in.peak[2]) < silence_db then
	fail ("the track input (Dummy backend sine) is silent or broken, so the plug-in could not be tested")
end
if not ok then fail ("Ardour has no run-time statistics for the plug-in: it was never run") end
if s_out.bad > 0 then
	fail (string.format ("the plug-in output %d NaN/Inf samples", s_out.bad))
end
for c = 1, 2 do
	local level = db (s_out.peak[c])
	if level < silence_db then
		fail (string.format ("the plug-in's output channel %d is silent (peak %.1f dBFS)", c, level))
	end
	if level > runaway_db then
		fail (string.format ("the plug-in's output channel %d runs away (peak %.1f dBFS)", c, level))
	end
end

-- A user preset through Ardour's own preset store: saved with a macro at one value, the
-- macro moved, the preset loaded; Ardour must read the saved value as soon as load_preset
-- returns (it re-reads every value when the plug-in reports the state as synced; a later
-- notice leaves a window in which Ardour writes its old values back) and keep it while the
-- engine runs on.
local function preset_round_trip ()
	local p = insert:plugin (0)
	local which = nil
	for j = 0, p:parameter_count () - 1 do
		if p:parameter_is_input (j) and p:parameter_label (j) == "Macro3" then which = j end
	end
	if not which then fail ("the plug-in has no input parameter labelled 'Macro3'") end
	local function value () return ARDOUR.LuaAPI.get_processor_param (plug, which, true) end
	local function set (v)
		if not ARDOUR.LuaAPI.set_processor_param (plug, which, v) then fail ("could not set Macro3") end
	end
	local function wait_for (want, seconds)
		local deadline = ARDOUR.LuaAPI.monotonic_time () + seconds * 1000000
		while math.abs (value () - want) > 0.001 and ARDOUR.LuaAPI.monotonic_time () < deadline do
			ARDOUR.LuaAPI.usleep (10000)
		end
		return math.abs (value () - want) <= 0.001
	end

	-- Ardour hands a value set from this thread to the plug-in in its next process cycle; one
	-- still queued when the preset loads would land on top of it. Two whole cycles deliver it.
	local function settle ()
		run_engine ("blocks", stats (post).blocks + 3)
	end

	local saved, moved = 0.75, 0.25
	set (saved)
	if not wait_for (saved, 5) then fail (string.format ("Macro3 reads %.3f after being set to %.2f", value (), saved)) end
	settle ()
	local preset = p:save_preset ("zv host test")
	if not preset.valid then fail ("Ardour could not save a user preset of the plug-in") end
	set (moved)
	if not wait_for (moved, 5) then fail (string.format ("Macro3 reads %.3f after being set to %.2f", value (), moved)) end
	settle ()

	-- A hang here (the process lock Ardour holds while it loads) ends in the run's time-out.
	print (string.format ("preset: loading '%s' (Macro3 saved at %.2f, now %.2f)", preset.label, saved, value ()))
	io.stdout:flush ()
	local t0 = ARDOUR.LuaAPI.monotonic_time ()
	if not p:load_preset (preset) then fail ("Ardour could not load the user preset it saved") end
	local load_ms = (ARDOUR.LuaAPI.monotonic_time () - t0) / 1000
	local at_once = value ()
	settle ()
	local later = value ()
	print (string.format ("preset: load_preset returned after %.1f ms; Macro3 reads %.3f at once, %.3f two cycles later",
		load_ms, at_once, later))
	io.stdout:flush ()
	if math.abs (at_once - saved) > 0.001 then
		fail (string.format ("right after loading the preset Macro3 reads %.3f, not the saved %.2f", at_once, saved))
	end
	if math.abs (later - saved) > 0.001 then
		fail (string.format ("two process cycles after loading the preset Macro3 reads %.3f, not the saved %.2f", later, saved))
	end
end
preset_round_trip ()

print ("PASS: audio went through the plug-in in Ardour; start-up cycles and a preset round trip are fine")
io.stdout:flush ()
close_session ()
