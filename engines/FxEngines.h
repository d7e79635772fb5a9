// The engine classes of the effect types. Until a type's DSP exists its class is a
// pass-through over its parameter record; a type with real DSP drops its line here
// and the factory includes its own header instead.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/fx/FxParams.h"
#include "engines/PassThroughEngine.h"
#include "engines/ScopeEngine.h"
#include "engines/delays/DelayEngines.h"
#include "engines/distortion/DistortionEngines.h"
#include "engines/dynamics/DynamicsEngines.h"
#include "engines/filters/BassMonoEngine.h"
#include "engines/filters/BiquadEngine.h"
#include "engines/filters/DualCombEngine.h"
#include "engines/filters/FormantEngine.h"
#include "engines/filters/LadderEngine.h"
#include "engines/filters/ThrBndEQEngine.h"
#include "engines/filters/TiltEqEngine.h"
#include "engines/modfx/BbpFlangerEngine.h"
#include "engines/modfx/ChorusEngine.h"
#include "engines/modfx/FlangerEngine.h"
#include "engines/modfx/PhaserEngine.h"
#include "engines/modfx/RingEngine.h"
#include "engines/modfx/TrePanEngine.h"
#include "engines/modfx/TriChorusEngine.h"
#include "engines/modfx/VibratoEngine.h"
#include "engines/modfx/WowFlutterEngine.h"
#include "engines/pitch/GrnShftrEngine.h"
#include "engines/utility/HaasEngine.h"
#include "engines/utility/UtilEngine.h"

// Ties parameter records to their setters for effect types that leave the audio unchanged. Each
// class inherits its behaviour from PassThroughEngine, including the constructor the factory
// calls, so stored settings still reach the record and the knob sums are still published every
// block.
class FrqShftrEngine final : public PassThroughEngine<FrqShftrParams, &setFrqShftrParam>
{
public:
    using PassThroughEngine::PassThroughEngine;
};

class ReverbEngine final : public PassThroughEngine<ReverbParams, &setReverbParam>
{
public:
    using PassThroughEngine::PassThroughEngine;
};

class ModverbEngine final : public PassThroughEngine<ModverbParams, &setModverbParam>
{
public:
    using PassThroughEngine::PassThroughEngine;
};

class TremverbEngine final : public PassThroughEngine<TremverbParams, &setTremverbParam>
{
public:
    using PassThroughEngine::PassThroughEngine;
};

// This record's display order puts the trigger first: knob 1 is published at key offset 0 and knob
// 0 at offset 1.
class TapeStpEngine final : public PassThroughEngine<TapeStpParams, &setTapeStpParam>
{
public:
    using PassThroughEngine::PassThroughEngine;
};

// Uses the same record type as RepeatEngine but its own setter, so a property name is interpreted
// by setReverseParam here. A change to RepeatParams affects both engines.
class ReverseEngine final : public PassThroughEngine<RepeatParams, &setReverseParam>
{
public:
    using PassThroughEngine::PassThroughEngine;
};

// The trigger, knob 5, is published at offset 0, and knobs 0 to 4 move up to offsets 1 to 5.
class RepeatEngine final : public PassThroughEngine<RepeatParams, &setRepeatParam>
{
public:
    using PassThroughEngine::PassThroughEngine;
};
