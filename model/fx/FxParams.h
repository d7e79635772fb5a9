// Parameter records of the effect types and their setters. A record is written by its
// engine's setter on the thread that changes the unit's tree and read by the audio
// thread once per block, so every field is a single relaxed atomic word.
// The initial values are the engine's own defaults; they hold for every property the
// unit's tree lacks.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/fx/FieldTable.h"

//==============================================================================
// Delays (types 10..14): every delay record starts with these letters "a" to "o".
struct DlParams
{
    Relaxed<bool> on { true };            // a
    Relaxed<float> duckAmount { 0.0f };   // m
    Relaxed<float> duckRelease { 0.5f };  // n
    Relaxed<bool> sync { true };          // b
    Relaxed<int> syncMode { 0 };          // o: 0 straight, 1 triplet, 2 dotted; others act as straight
    Relaxed<bool> pingPong { false };     // c
    Relaxed<bool> reverse { false };      // d
    ModParam time { 0.3f };               // e
    ModParam timeFactor { 0.5f };         // f
    ModParam stereoRatio { 0.5f };        // g
    ModParam feedback { 0.3f };           // h
    ModParam highPass { 0.0f };           // i
    ModParam lowPass { 0.8f };            // j
    ModParam gain { 0.5f };               // k
    ModParam mix { 0.3f };                // l
};
using SmpDlParams = DlParams;

struct GrnDlParams : DlParams
{
    ModParam tune { 0.0f };               // p
    ModParam fine { 0.0f };               // q
    ModParam grain { 0.0f };              // r
    Relaxed<bool> pitchInLoop { true };   // s
};

struct FltDlParams : DlParams
{
    ModParam frequency { 0.0f };          // p
    ModParam width { 0.0f };              // q
};

struct ModDlParams : DlParams
{
    Relaxed<int> lfoShape { 0 };          // u: 0 sine, 1 rounded triangle
    Relaxed<bool> lfoSync { false };      // t
    Relaxed<int> modTarget { 0 };         // s: 0 time, 1 amplitude; others leave the echoes alone
    ModParam rate { 0.0f };               // p
    ModParam depth { 0.0f };              // q
    ModParam stereo { 0.0f };             // r
};

struct TapeDlParams : DlParams
{
    ModParam wowSpeed { 0.3f };           // p
    ModParam wowDepth { 0.5f };           // q
    ModParam flutterSpeed { 0.5f };       // r
    ModParam flutterDepth { 0.1f };       // s
};

//==============================================================================
// Modulation effects, filters, dynamics, distortion and utility (types 15..40, 47..50).
struct ChorusParams
{
    Relaxed<bool> on { true };            // a
    Relaxed<int> wave { 0 };              // b: 0 sine, 1 triangle
    ModParam rate { 0.7f };               // c
    ModParam delay { 0.2f };              // d
    ModParam depth { 0.4f };              // e
    ModParam feedback { 0.0f };           // f
    ModParam width { 1.0f };              // g
    ModParam mix { 1.0f };                // h
    Relaxed<float> highPass { 0.0f };     // i
    Relaxed<float> lowPass { 0.8f };      // j
};

struct TriChorusParams
{
    Relaxed<bool> on { true };            // a
    Relaxed<int> wave { 0 };              // b
    ModParam leftDepth { 0.5f };          // c
    ModParam centreDepth { 0.5f };        // d
    ModParam rightDepth { 0.5f };         // e
    ModParam rate { 0.7f };               // f
    ModParam width { 1.0f };              // g
    ModParam mix { 1.0f };                // h
    Relaxed<float> highPass { 0.0f };     // i
    Relaxed<float> lowPass { 0.8f };      // j
};

struct VibratoParams
{
    Relaxed<bool> on { true };            // a
    Relaxed<int> wave { 0 };              // b
    ModParam rate { 0.5f };               // c
    ModParam depth { 0.35f };             // d
    ModParam width { 0.0f };              // e
    ModParam outputGain { 0.5f };         // f
    Relaxed<float> highPass { 0.0f };     // g
    Relaxed<float> lowPass { 0.8f };      // h (the panel creates it at 1.0)
    Relaxed<bool> engineFlag { false };   // i: no panel control writes it
};

struct FlangerParams
{
    Relaxed<bool> on { true };            // a
    Relaxed<int> wave { 0 };              // b
    ModParam rate { 0.2f };               // c
    ModParam delay { 0.5f };              // d
    ModParam depth { 0.9f };              // e
    ModParam feedback { 0.8f };           // f
    ModParam width { 0.0f };              // g
    ModParam mix { 1.0f };                // h
    Relaxed<float> highPass { 0.0f };     // i
    Relaxed<float> lowPass { 0.9f };      // j
    Relaxed<bool> sync { false };         // k
};

struct BbpFlangerParams
{
    Relaxed<bool> on { true };            // a
    Relaxed<int> wave { 0 };              // b
    ModParam rate { 0.25f };              // c
    ModParam depth { 0.5f };              // d
    ModParam feedback { 0.85f };          // e
    ModParam width { 0.0f };              // f
    ModParam outputGain { 0.5f };         // g
    ModParam mix { 0.5f };                // h
    Relaxed<float> highPass { 0.0f };     // i
    Relaxed<float> lowPass { 0.9f };      // j
    Relaxed<bool> sync { false };         // k
};

struct PhaserParams
{
    Relaxed<bool> on { true };            // a
    Relaxed<int> wave { 0 };              // b
    ModParam rate { 0.4f };               // c
    ModParam centre { 0.481f };           // d
    ModParam depth { 0.5f };              // e
    ModParam feedback { 0.4f };           // f
    ModParam width { 0.1f };              // g
    ModParam mix { 1.0f };                // h
    Relaxed<int> stages { 0 };            // i
    Relaxed<bool> sync { false };         // j
};

struct DualCombParams
{
    Relaxed<bool> on { true };            // a
    Relaxed<bool> longRange1 { false };   // b
    Relaxed<bool> longRange2 { false };   // c
    Relaxed<bool> crossFeedback { false };// d
    ModParam delay1 { 0.3f };             // e
    ModParam delay2 { 0.3f };             // f
    ModParam feedback { 0.5f };           // g
    ModParam feedbackTone { 0.5f };       // h
    ModParam outputGain { 0.5f };         // i
    ModParam mix { 0.5f };                // j
    Relaxed<float> highPass { 0.0f };     // k
    Relaxed<float> lowPass { 0.8f };      // l
};

struct TrePanParams
{
    Relaxed<bool> on { true };            // a
    Relaxed<bool> sync { true };          // b
    ModParam rate { 0.5f };               // c
    ModParam depth { 1.0f };              // d
    ModParam shape { 0.0f };              // e
    ModParam startPhase { 0.0f };         // f
    ModParam offset { 0.0f };             // g
    ModParam outputGain { 0.5f };         // h
    Relaxed<int> wave { 0 };              // i
};

struct WowFlutterParams
{
    Relaxed<bool> on { true };            // a ("b" is not used)
    ModParam wowSpeed { 0.3f };           // c
    ModParam wowDepth { 0.5f };           // d
    ModParam flutterSpeed { 0.5f };       // e
    ModParam flutterDepth { 0.1f };       // f
    Relaxed<float> engineG { 0.0f };      // g: no panel control writes it
    Relaxed<float> engineH { 0.0f };      // h: no panel control writes it
};

struct BiquadParams
{
    Relaxed<bool> on { true };            // a
    Relaxed<int> filterType { 0 };        // b
    ModParam cutoff { 1.0f };             // c (a unit added from the editor starts at 0.7)
    ModParam q { 0.0f };                  // d (from the editor: 0.5)
    ModParam gain { 0.5f };               // e
};

struct LadderParams
{
    Relaxed<bool> on { true };            // a
    Relaxed<int> filterMode { 0 };        // b
    ModParam cutoff { 0.7f };             // c
    ModParam q { 0.5f };                  // d
    ModParam drive { 0.5f };              // e (a unit added from the editor starts at 0)
    Relaxed<float> smoothing { 0.3f };    // f
};

struct ThrBndEQParams
{
    Relaxed<bool> on { true };            // a
    ModParam lowGain { 0.5f };            // b
    ModParam midGain { 0.5f };            // c
    ModParam highGain { 0.5f };           // d
    ModParam lowFreq { 0.5f };            // e
    ModParam midFreq { 0.5f };            // f
    ModParam highFreq { 0.5f };           // g
};

struct FormantParams
{
    Relaxed<bool> on { true };            // a
    Relaxed<int> voice { 0 };             // b: formant voices 0..2
    ModParam vowel { 0.0f };              // c
    ModParam vowelSmoothing { 0.5f };     // d
    ModParam outputGain { 0.5f };         // e
    ModParam mix { 1.0f };                // f
};

struct TiltEqParams
{
    Relaxed<bool> on { true };            // a
    ModParam centre { 0.5f };             // b
    ModParam tilt { 0.5f };               // c
    ModParam q { 0.5f };                  // d
    Relaxed<float> highPass { 0.0f };     // e
    Relaxed<float> lowPass { 1.0f };      // f
};

struct LofiParams
{
    Relaxed<bool> on { true };            // a
    Relaxed<int> mode { 0 };              // b
    ModParam sampleRate { 1.0f };         // c
    ModParam bitDepth { 1.0f };           // d
    ModParam quality { 1.0f };            // e
    ModParam mix { 1.0f };                // f
    Relaxed<float> highPass { 0.0f };     // g
    Relaxed<float> lowPass { 1.0f };      // h
};

struct ClipParams
{
    Relaxed<bool> on { true };            // a
    Relaxed<int> clipMode { 0 };          // b
    ModParam drive { 0.0f };              // c
    ModParam outputGain { 0.5f };         // d
    ModParam mix { 1.0f };                // e
    Relaxed<float> highPass { 0.0f };     // f
    Relaxed<float> lowPass { 1.0f };      // g
};

struct OdDistParams
{
    Relaxed<bool> on { true };            // a
    Relaxed<int> mode { 0 };              // b
    ModParam drive { 0.0f };              // c
    ModParam outputGain { 0.5f };         // d
    ModParam mix { 1.0f };                // e
    Relaxed<float> highGain { 0.5f };     // f
    Relaxed<float> midGain { 0.5f };      // g
    Relaxed<float> lowGain { 0.5f };      // h
};

struct FoldParams
{
    Relaxed<bool> on { true };            // a
    ModParam drive { 0.0f };              // b
    ModParam outputGain { 0.5f };         // c
    ModParam mix { 1.0f };                // d
    Relaxed<float> highPass { 0.0f };     // e
    Relaxed<float> lowPass { 1.0f };      // f
};

struct PlsMdParams
{
    Relaxed<bool> on { true };            // a
    Relaxed<int> rectification { 0 };     // b
    ModParam pulseWidth { 0.5f };         // c
    ModParam pulseTrain { 0.5f };         // d
    ModParam amplitude { 0.8f };          // e
    ModParam outputGain { 0.5f };         // f
    ModParam mix { 1.0f };                // g
    Relaxed<float> highPass { 0.1033f };  // h
    Relaxed<float> lowPass { 0.96731f };  // i
};

struct RingParams
{
    Relaxed<bool> on { true };            // a
    ModParam frequency { 0.3f };          // b (the panel creates it at 0.5)
    ModParam offset { 0.5f };             // c
    ModParam mix { 1.0f };                // d
};

struct CompParams
{
    Relaxed<bool> on { true };            // a
    ModParam threshold { 0.8728f };       // b
    ModParam ratio { 0.552f };            // c
    ModParam outputGain { 0.5f };         // d
    ModParam mix { 1.0f };                // e
    Relaxed<float> attack { 0.15f };      // f
    Relaxed<float> release { 0.43f };     // g
    Relaxed<bool> makeUp { false };       // h
};

struct GateParams
{
    Relaxed<bool> on { true };            // a
    ModParam threshold { 0.3f };          // b
    ModParam ratio { 0.552f };            // c
    Relaxed<float> attack { 0.09f };      // d
    Relaxed<float> release { 0.43f };     // e
};

struct EnvShprParams
{
    Relaxed<bool> on { true };            // a
    ModParam attack { 0.5f };             // b
    ModParam sustain { 0.5f };            // c
    ModParam mix { 1.0f };                // d
};

struct LimiterParams
{
    Relaxed<bool> on { true };            // a
    ModParam threshold { 0.84f };         // b
    ModParam inputGain { 0.5f };          // c
    ModParam release { 0.7f };            // d
};

struct TrigEnvParams
{
    Relaxed<bool> on { true };            // a
    ModParam attack { 0.0f };             // b
    ModParam hold { 0.25f };              // c
    ModParam decay { 0.5f };              // d
    ModParam mix { 1.0f };                // e
    Relaxed<float> shape { 0.5f };        // f
    Relaxed<float> outputGain { 0.5f };   // g
    ModParam trigger { 0.0f };            // h: modulatable button
};

struct UtilParams
{
    Relaxed<bool> on { true };            // a
    ModParam gain { 0.5f };               // b
    ModParam pan { 0.5f };                // c
    ModParam width { 0.5f };              // d
};

struct HaasParams
{
    Relaxed<bool> on { true };            // a
    ModParam delay { 0.5f };              // b
};

struct BassMonoParams
{
    Relaxed<bool> on { true };            // a
    ModParam frequency { 0.5f };          // b
    ModParam monoGain { 0.5f };           // c
};

//==============================================================================
// Pitch, frequency shift, reverbs, tape stop, reverse and repeat (types 35, 36, 41..46).
struct GrnShftrParams
{
    Relaxed<bool> on { true };            // a
    ModParam tune { 0.5f };               // b
    ModParam fine { 0.5f };               // c
    ModParam grain { 0.5f };              // d
    ModParam mix { 1.0f };                // e
};

struct FrqShftrParams
{
    Relaxed<bool> on { true };            // a
    ModParam freq { 0.5f };               // b
    ModParam fine { 0.5f };               // c
    ModParam gain { 0.0f };               // d
    ModParam mix { 1.0f };                // e
};

// Letters "a" to "g" of the three reverbs.
struct PlateParams
{
    Relaxed<bool> on { true };            // a
    ModParam preDelay { 0.0f };           // b
    ModParam hiDamp { 0.5f };             // c
    ModParam decay { 0.35f };             // d
    ModParam highPass { 0.0f };           // e
    ModParam lowPass { 1.0f };            // f
    ModParam mix { 0.3f };                // g
};

struct ReverbParams : PlateParams
{
    Relaxed<float> sens { 0.0f };         // h
    Relaxed<float> release { 0.5f };      // i
    Relaxed<float> gain { 0.5f };         // j
};

struct ModverbParams : PlateParams
{
    ModParam modRate { 0.3f };            // h
    ModParam modDepth { 0.3f };           // i
    Relaxed<float> sens { 0.0f };         // j
    Relaxed<float> release { 0.5f };      // k
    Relaxed<float> gain { 0.5f };         // l
    Relaxed<int> modMode { 0 };           // m: 0 pre, 1 post; others leave the modulation as it is
};

struct TremverbParams : PlateParams
{
    ModParam tremRate { 0.3f };           // h
    ModParam tremDepth { 0.3f };          // i
    Relaxed<float> sens { 0.0f };         // j
    Relaxed<float> release { 0.5f };      // k
    Relaxed<float> gain { 0.5f };         // l
    Relaxed<int> position { 0 };          // m: 0 pre, 1 post; others run the reverb alone
    Relaxed<bool> sync { false };         // no property reaches it
};

struct TapeStpParams
{
    Relaxed<bool> on { true };            // a
    Relaxed<bool> sync { false };         // b
    ModParam time { 0.5f };               // c
    ModParam trigger { 0.0f };            // d: modulatable button
};

// Shared by the repeat and the reverse.
struct RepeatParams
{
    Relaxed<bool> on { true };            // a
    Relaxed<bool> sync { false };         // b
    ModParam trigger { 0.0f };            // j: modulatable button
    ModParam duration { 0.4f };           // c
    ModParam speed { 0.5f };              // d
    ModParam volume { 0.5f };             // e
    ModParam mix { 1.0f };                // f
    ModParam pan { 0.5f };                // g
    Relaxed<float> highPass { 0.0f };     // h
    Relaxed<float> lowPass { 1.0f };      // i
};

//==============================================================================
// Setters: (record, property name, value), called by the engine's setParam.
void setSmpDlParam (DlParams&, const juce::Identifier&, float);
void setGrnDlParam (GrnDlParams&, const juce::Identifier&, float);
void setFltDlParam (FltDlParams&, const juce::Identifier&, float);
void setModDlParam (ModDlParams&, const juce::Identifier&, float);
void setTapeDlParam (TapeDlParams&, const juce::Identifier&, float);
void setChorusParam (ChorusParams&, const juce::Identifier&, float);
void setTriChorusParam (TriChorusParams&, const juce::Identifier&, float);
void setVibratoParam (VibratoParams&, const juce::Identifier&, float);
void setFlangerParam (FlangerParams&, const juce::Identifier&, float);
void setBbpFlangerParam (BbpFlangerParams&, const juce::Identifier&, float);
void setPhaserParam (PhaserParams&, const juce::Identifier&, float);
void setDualCombParam (DualCombParams&, const juce::Identifier&, float);
void setTrePanParam (TrePanParams&, const juce::Identifier&, float);
void setWowFlutterParam (WowFlutterParams&, const juce::Identifier&, float);
void setBiquadParam (BiquadParams&, const juce::Identifier&, float);
void setLadderParam (LadderParams&, const juce::Identifier&, float);
void setThrBndEQParam (ThrBndEQParams&, const juce::Identifier&, float);
void setFormantParam (FormantParams&, const juce::Identifier&, float);
void setTiltEqParam (TiltEqParams&, const juce::Identifier&, float);
void setLofiParam (LofiParams&, const juce::Identifier&, float);
void setClipParam (ClipParams&, const juce::Identifier&, float);
void setOdDistParam (OdDistParams&, const juce::Identifier&, float);
void setFoldParam (FoldParams&, const juce::Identifier&, float);
void setPlsMdParam (PlsMdParams&, const juce::Identifier&, float);
void setRingParam (RingParams&, const juce::Identifier&, float);
void setGrnShftrParam (GrnShftrParams&, const juce::Identifier&, float);
void setFrqShftrParam (FrqShftrParams&, const juce::Identifier&, float);
void setCompParam (CompParams&, const juce::Identifier&, float);
void setGateParam (GateParams&, const juce::Identifier&, float);
void setEnvShprParam (EnvShprParams&, const juce::Identifier&, float);
void setLimiterParam (LimiterParams&, const juce::Identifier&, float);
void setReverbParam (ReverbParams&, const juce::Identifier&, float);
void setModverbParam (ModverbParams&, const juce::Identifier&, float);
void setTremverbParam (TremverbParams&, const juce::Identifier&, float);
void setTapeStpParam (TapeStpParams&, const juce::Identifier&, float);
void setReverseParam (RepeatParams&, const juce::Identifier&, float);
void setRepeatParam (RepeatParams&, const juce::Identifier&, float);
void setTrigEnvParam (TrigEnvParams&, const juce::Identifier&, float);
void setUtilParam (UtilParams&, const juce::Identifier&, float);
void setHaasParam (HaasParams&, const juce::Identifier&, float);
void setBassMonoParam (BassMonoParams&, const juce::Identifier&, float);

#include "model/fx/FxParamTables.h"
