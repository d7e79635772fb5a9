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
#include "engines/modfx/BbpFlangerEngine.h"
#include "engines/modfx/ChorusEngine.h"
#include "engines/modfx/FlangerEngine.h"
#include "engines/modfx/PhaserEngine.h"
#include "engines/modfx/TriChorusEngine.h"
#include "engines/pitch/GrnShftrEngine.h"

class VibratoEngine final : public PassThroughEngine<VibratoParams, &setVibratoParam>
{
public:
    using PassThroughEngine::PassThroughEngine;
};

class DualCombEngine final : public PassThroughEngine<DualCombParams, &setDualCombParam>
{
public:
    using PassThroughEngine::PassThroughEngine;
};

class TrePanEngine final : public PassThroughEngine<TrePanParams, &setTrePanParam>
{
public:
    using PassThroughEngine::PassThroughEngine;
};

class WowFlutterEngine final : public PassThroughEngine<WowFlutterParams, &setWowFlutterParam>
{
public:
    using PassThroughEngine::PassThroughEngine;
};

class BiquadEngine final : public PassThroughEngine<BiquadParams, &setBiquadParam>
{
public:
    using PassThroughEngine::PassThroughEngine;
};

class LadderEngine final : public PassThroughEngine<LadderParams, &setLadderParam>
{
public:
    using PassThroughEngine::PassThroughEngine;
};

class ThrBndEQEngine final : public PassThroughEngine<ThrBndEQParams, &setThrBndEQParam>
{
public:
    using PassThroughEngine::PassThroughEngine;
};

class FormantEngine final : public PassThroughEngine<FormantParams, &setFormantParam>
{
public:
    using PassThroughEngine::PassThroughEngine;
};

class TiltEqEngine final : public PassThroughEngine<TiltEqParams, &setTiltEqParam>
{
public:
    using PassThroughEngine::PassThroughEngine;
};

class RingEngine final : public PassThroughEngine<RingParams, &setRingParam>
{
public:
    using PassThroughEngine::PassThroughEngine;
};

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

class TapeStpEngine final : public PassThroughEngine<TapeStpParams, &setTapeStpParam>
{
public:
    using PassThroughEngine::PassThroughEngine;
};

class ReverseEngine final : public PassThroughEngine<RepeatParams, &setReverseParam>
{
public:
    using PassThroughEngine::PassThroughEngine;
};

class RepeatEngine final : public PassThroughEngine<RepeatParams, &setRepeatParam>
{
public:
    using PassThroughEngine::PassThroughEngine;
};

class UtilEngine final : public PassThroughEngine<UtilParams, &setUtilParam>
{
public:
    using PassThroughEngine::PassThroughEngine;
};

class HaasEngine final : public PassThroughEngine<HaasParams, &setHaasParam>
{
public:
    using PassThroughEngine::PassThroughEngine;
};

class BassMonoEngine final : public PassThroughEngine<BassMonoParams, &setBassMonoParam>
{
public:
    using PassThroughEngine::PassThroughEngine;
};
