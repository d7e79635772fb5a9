/*
 * ZV-KALDO3 free
 * Copyright (C) ZV-Plugins
 * SPDX-License-Identifier: GPL-3.0-or-later
 *
 * This program is free software: you can redistribute it and/or modify it
 * under the terms of the GNU General Public License as published by the Free
 * Software Foundation, either version 3 of the License, or (at your option)
 * any later version.
 *
 * This program is distributed in the hope that it will be useful, but WITHOUT
 * ANY WARRANTY; without even the implied warranty of MERCHANTABILITY or
 * FITNESS FOR A PARTICULAR PURPOSE. See the GNU General Public License for
 * more details.
 *
 * You should have received a copy of the GNU General Public License along
 * with this program. If not, see <https://www.gnu.org/licenses/>.
 *
 * ZV-Plugins' own declarations of the VST 2 plug-in interface, written from
 * the numeric values a host and plug-in exchange.
 *
 * This file: the 2.x extensions - further opcodes, MIDI events, transport
 * and timing, pin properties, speaker arrangements, plug-in categories.
 * Like aeffect.h it includes no system header (JUCE includes it inside a
 * namespace).
 */

#ifndef ZV_VST2_AEFFECTX_H
#define ZV_VST2_AEFFECTX_H

#include "aeffect.h"

#if defined(__GNUC__) || defined(__clang__) || defined(_MSC_VER)
 #pragma pack(push, 8)
#endif

/* ------------------------------------------------------------------------- */
/* Host opcodes (plug-in -> host), continued from AudioMasterOpcodes.         */

enum AudioMasterOpcodesX
{
    audioMasterWantMidi = 6,               /* unused; some plug-ins still send it */
    audioMasterGetTime = 7,                /* value: VstTimeInfoFlags wanted, returns VstTimeInfo* */
    audioMasterProcessEvents = 8,          /* ptr: VstEvents* sent by the plug-in */
    audioMasterSetTime = 9,                /* unused */
    audioMasterTempoAt = 10,               /* unused */
    audioMasterGetNumAutomatableParameters = 11, /* unused */
    audioMasterGetParameterQuantization = 12,    /* unused */
    audioMasterIOChanged = 13,             /* numInputs/numOutputs/initialDelay changed */
    audioMasterNeedIdle = 14,              /* unused */
    audioMasterSizeWindow = 15,            /* index: width, value: height */
    audioMasterGetSampleRate = 16,
    audioMasterGetBlockSize = 17,
    audioMasterGetInputLatency = 18,
    audioMasterGetOutputLatency = 19,
    audioMasterGetPreviousPlug = 20,       /* unused */
    audioMasterGetNextPlug = 21,           /* unused */
    audioMasterWillReplaceOrAccumulate = 22, /* unused */
    audioMasterGetCurrentProcessLevel = 23,  /* returns VstProcessLevels */
    audioMasterGetAutomationState = 24,      /* returns VstAutomationStates */
    audioMasterOfflineStart = 25,
    audioMasterOfflineRead = 26,
    audioMasterOfflineWrite = 27,
    audioMasterOfflineGetCurrentPass = 28,
    audioMasterOfflineGetCurrentMetaPass = 29,
    audioMasterSetOutputSampleRate = 30,   /* unused */
    audioMasterGetOutputSpeakerArrangement = 31, /* unused */
    audioMasterGetVendorString = 32,       /* ptr: char[kVstMaxVendorStrLen] */
    audioMasterGetProductString = 33,      /* ptr: char[kVstMaxProductStrLen] */
    audioMasterGetVendorVersion = 34,
    audioMasterVendorSpecific = 35,
    audioMasterSetIcon = 36,               /* unused */
    audioMasterCanDo = 37,                 /* ptr: capability text; returns 1 yes, -1 no, 0 unknown */
    audioMasterGetLanguage = 38,           /* returns VstHostLanguage */
    audioMasterOpenWindow = 39,            /* unused */
    audioMasterCloseWindow = 40,           /* unused */
    audioMasterGetDirectory = 41,
    audioMasterUpdateDisplay = 42,         /* names, labels or programs changed */
    audioMasterBeginEdit = 43,             /* index: parameter the user starts to change */
    audioMasterEndEdit = 44,               /* index: parameter the user stops changing */
    audioMasterOpenFileSelector = 45,
    audioMasterCloseFileSelector = 46,
    audioMasterEditFile = 47,              /* unused */
    audioMasterGetChunkFile = 48,          /* unused */
    audioMasterGetInputSpeakerArrangement = 49 /* unused */
};

/* ------------------------------------------------------------------------- */
/* Effect opcodes (host -> plug-in), continued from AEffectOpcodes.           */

enum AEffectXOpcodes
{
    effProcessEvents = 25,                 /* ptr: VstEvents* */
    effCanBeAutomated = 26,                /* index: parameter */
    effString2Parameter = 27,              /* index, ptr: text to parse */
    effGetNumProgramCategories = 28,       /* unused */
    effGetProgramNameIndexed = 29,         /* index: program, ptr: char[kVstMaxProgNameLen] */
    effCopyProgram = 30,                   /* unused */
    effConnectInput = 31,                  /* unused */
    effConnectOutput = 32,                 /* unused */
    effGetInputProperties = 33,            /* index: pin, ptr: VstPinProperties* */
    effGetOutputProperties = 34,           /* index: pin, ptr: VstPinProperties* */
    effGetPlugCategory = 35,               /* returns VstPlugCategory */
    effGetCurrentPosition = 36,            /* unused */
    effGetDestinationBuffer = 37,          /* unused */
    effOfflineNotify = 38,
    effOfflinePrepare = 39,
    effOfflineRun = 40,
    effProcessVarIo = 41,
    effSetSpeakerArrangement = 42,         /* value: VstSpeakerArrangement* in, ptr: ... out */
    effSetBlockSizeAndSampleRate = 43,     /* unused */
    effSetBypass = 44,                     /* value: 1 bypassed */
    effGetEffectName = 45,                 /* ptr: char[kVstMaxEffectNameLen] */
    effGetErrorText = 46,                  /* unused */
    effGetVendorString = 47,               /* ptr: char[kVstMaxVendorStrLen] */
    effGetProductString = 48,              /* ptr: char[kVstMaxProductStrLen] */
    effGetVendorVersion = 49,
    effVendorSpecific = 50,
    effCanDo = 51,                         /* ptr: capability text; returns 1 yes, -1 no, 0 unknown */
    effGetTailSize = 52,                   /* returns samples; 1 = no tail, 0 = unknown */
    effIdle = 53,                          /* unused */
    effGetIcon = 54,                       /* unused */
    effSetViewPosition = 55,               /* unused */
    effGetParameterProperties = 56,
    effKeysRequired = 57,                  /* unused */
    effGetVstVersion = 58,                 /* returns the plug-in's interface version */
    effEditKeyDown = 59,
    effEditKeyUp = 60,
    effSetEditKnobMode = 61,
    effGetMidiProgramName = 62,
    effGetCurrentMidiProgram = 63,
    effGetMidiProgramCategory = 64,
    effHasMidiProgramsChanged = 65,
    effGetMidiKeyName = 66,
    effBeginSetProgram = 67,
    effEndSetProgram = 68,
    effGetSpeakerArrangement = 69,         /* value: VstSpeakerArrangement** in, ptr: ... out */
    effShellGetNextPlugin = 70,
    effStartProcess = 71,
    effStopProcess = 72,
    effSetTotalSampleToProcess = 73,
    effSetPanLaw = 74,
    effBeginLoadBank = 75,
    effBeginLoadProgram = 76,
    effSetProcessPrecision = 77,           /* value: VstProcessPrecision; only while suspended */
    effGetNumMidiInputChannels = 78,
    effGetNumMidiOutputChannels = 79
};

/* ------------------------------------------------------------------------- */
/* Further string lengths (without the terminating zero).                     */

enum Vstx2StringConstants
{
    kVstMaxNameLen = 64,
    kVstMaxLabelLen = 64,
    kVstMaxShortLabelLen = 8,
    kVstMaxCategLabelLen = 24,
    kVstMaxFileNameLen = 100
};

/* ------------------------------------------------------------------------- */
/* Events                                                                     */

enum VstEventTypes
{
    kVstMidiType = 1,
    kVstAudioType = 2,                     /* unused */
    kVstVideoType = 3,                     /* unused */
    kVstParameterType = 4,                 /* unused */
    kVstTriggerType = 5,                   /* unused */
    kVstSysExType = 6
};

/* The common head of every event; byteSize counts the bytes after it. */
struct VstEvent
{
    VstInt32 type;                         /* VstEventTypes */
    VstInt32 byteSize;
    VstInt32 deltaFrames;                  /* sample offset in the current block */
    VstInt32 flags;
    char data[16];
};

/* A block's events. The array is really numEvents long; the declared 2 only
   sets the struct's nominal size. */
struct VstEvents
{
    VstInt32 numEvents;
    VstIntPtr reserved;
    struct VstEvent* events[2];
};

enum VstMidiEventFlags
{
    kVstMidiEventIsRealtime = 1 << 0
};

struct VstMidiEvent
{
    VstInt32 type;                         /* kVstMidiType */
    VstInt32 byteSize;
    VstInt32 deltaFrames;
    VstInt32 flags;                        /* VstMidiEventFlags */
    VstInt32 noteLength;
    VstInt32 noteOffset;
    char midiData[4];                      /* 1 to 3 MIDI bytes, zero padded */
    char detune;
    char noteOffVelocity;
    char reserved1;
    char reserved2;
};

struct VstMidiSysexEvent
{
    VstInt32 type;                         /* kVstSysExType */
    VstInt32 byteSize;
    VstInt32 deltaFrames;
    VstInt32 flags;
    VstInt32 dumpBytes;                    /* bytes at sysexDump */
    VstIntPtr resvd1;
    char* sysexDump;
    VstIntPtr resvd2;
};

/* ------------------------------------------------------------------------- */
/* Transport and timing (audioMasterGetTime)                                  */

enum VstTimeInfoFlags
{
    kVstTransportChanged = 1 << 0,
    kVstTransportPlaying = 1 << 1,
    kVstTransportCycleActive = 1 << 2,
    kVstTransportRecording = 1 << 3,
    kVstAutomationWriting = 1 << 6,
    kVstAutomationReading = 1 << 7,
    kVstNanosValid = 1 << 8,
    kVstPpqPosValid = 1 << 9,
    kVstTempoValid = 1 << 10,
    kVstBarsValid = 1 << 11,
    kVstCyclePosValid = 1 << 12,
    kVstTimeSigValid = 1 << 13,
    kVstSmpteValid = 1 << 14,
    kVstClockValid = 1 << 15
};

enum VstSmpteFrameRate
{
    kVstSmpte24fps = 0,
    kVstSmpte25fps = 1,
    kVstSmpte2997fps = 2,
    kVstSmpte30fps = 3,
    kVstSmpte2997dfps = 4,
    kVstSmpte30dfps = 5,
    kVstSmpteFilm16mm = 6,
    kVstSmpteFilm35mm = 7,
    kVstSmpte239fps = 10,
    kVstSmpte249fps = 11,
    kVstSmpte599fps = 12,
    kVstSmpte60fps = 13
};

struct VstTimeInfo
{
    double samplePos;                      /* always valid */
    double sampleRate;                     /* always valid */
    double nanoSeconds;                    /* kVstNanosValid */
    double ppqPos;                         /* kVstPpqPosValid, in quarter notes */
    double tempo;                          /* kVstTempoValid, in BPM */
    double barStartPos;                    /* kVstBarsValid, ppq of the last bar start */
    double cycleStartPos;                  /* kVstCyclePosValid */
    double cycleEndPos;                    /* kVstCyclePosValid */
    VstInt32 timeSigNumerator;             /* kVstTimeSigValid */
    VstInt32 timeSigDenominator;           /* kVstTimeSigValid */
    VstInt32 smpteOffset;                  /* kVstSmpteValid, in 1/80 frames */
    VstInt32 smpteFrameRate;               /* kVstSmpteValid, VstSmpteFrameRate */
    VstInt32 samplesToNextClock;           /* kVstClockValid */
    VstInt32 flags;                        /* VstTimeInfoFlags */
};

enum VstProcessLevels
{
    kVstProcessLevelUnknown = 0,
    kVstProcessLevelUser = 1,
    kVstProcessLevelRealtime = 2,
    kVstProcessLevelPrefetch = 3,
    kVstProcessLevelOffline = 4
};

enum VstAutomationStates
{
    kVstAutomationUnsupported = 0,
    kVstAutomationOff = 1,
    kVstAutomationRead = 2,
    kVstAutomationWrite = 3,
    kVstAutomationReadWrite = 4
};

enum VstHostLanguage
{
    kVstLangEnglish = 1,
    kVstLangGerman = 2,
    kVstLangFrench = 3,
    kVstLangItalian = 4,
    kVstLangSpanish = 5,
    kVstLangJapanese = 6
};

enum VstProcessPrecision
{
    kVstProcessPrecision32 = 0,
    kVstProcessPrecision64 = 1
};

/* ------------------------------------------------------------------------- */
/* Plug-in categories (effGetPlugCategory)                                    */

enum VstPlugCategory
{
    kPlugCategUnknown = 0,
    kPlugCategEffect = 1,
    kPlugCategSynth = 2,
    kPlugCategAnalysis = 3,
    kPlugCategMastering = 4,
    kPlugCategSpacializer = 5,
    kPlugCategRoomFx = 6,
    kPlugSurroundFx = 7,
    kPlugCategRestoration = 8,
    kPlugCategOfflineProcess = 9,
    kPlugCategShell = 10,
    kPlugCategGenerator = 11,
    kPlugCategMaxCount = 12
};

/* ------------------------------------------------------------------------- */
/* Editor rectangle (effEditGetRect)                                          */

struct ERect
{
    VstInt16 top;
    VstInt16 left;
    VstInt16 bottom;
    VstInt16 right;
};

/* ------------------------------------------------------------------------- */
/* Pins (effGetInputProperties / effGetOutputProperties). The host owns the
   struct, so it must be allocated at its full size.                          */

enum VstPinPropertiesFlags
{
    kVstPinIsActive = 1 << 0,
    kVstPinIsStereo = 1 << 1,              /* first of a stereo pair */
    kVstPinUseSpeaker = 1 << 2             /* arrangementType is valid */
};

struct VstPinProperties
{
    char label[kVstMaxLabelLen];
    VstInt32 flags;                        /* VstPinPropertiesFlags */
    VstInt32 arrangementType;              /* VstSpeakerArrangementType */
    char shortLabel[kVstMaxShortLabelLen];
    char future[48];
};

/* ------------------------------------------------------------------------- */
/* Speakers and speaker arrangements                                          */

enum VstSpeakerArrangementType
{
    kSpeakerArrUserDefined = -2,
    kSpeakerArrEmpty = -1,
    kSpeakerArrMono = 0,
    kSpeakerArrStereo = 1,                 /* L R */
    kSpeakerArrStereoSurround = 2,         /* Ls Rs */
    kSpeakerArrStereoCenter = 3,           /* Lc Rc */
    kSpeakerArrStereoSide = 4,             /* Sl Sr */
    kSpeakerArrStereoCLfe = 5,             /* C Lfe */
    kSpeakerArr30Cine = 6,                 /* L R C */
    kSpeakerArr30Music = 7,                /* L R S */
    kSpeakerArr31Cine = 8,                 /* L R C Lfe */
    kSpeakerArr31Music = 9,                /* L R Lfe S */
    kSpeakerArr40Cine = 10,                /* L R C S */
    kSpeakerArr40Music = 11,               /* L R Ls Rs */
    kSpeakerArr41Cine = 12,                /* L R C Lfe S */
    kSpeakerArr41Music = 13,               /* L R Lfe Ls Rs */
    kSpeakerArr50 = 14,                    /* L R C Ls Rs */
    kSpeakerArr51 = 15,                    /* L R C Lfe Ls Rs */
    kSpeakerArr60Cine = 16,                /* L R C Ls Rs Cs */
    kSpeakerArr60Music = 17,               /* L R Ls Rs Sl Sr */
    kSpeakerArr61Cine = 18,                /* L R C Lfe Ls Rs Cs */
    kSpeakerArr61Music = 19,               /* L R Lfe Ls Rs Sl Sr */
    kSpeakerArr70Cine = 20,                /* L R C Ls Rs Lc Rc */
    kSpeakerArr70Music = 21,               /* L R C Ls Rs Sl Sr */
    kSpeakerArr71Cine = 22,                /* L R C Lfe Ls Rs Lc Rc */
    kSpeakerArr71Music = 23,               /* L R C Lfe Ls Rs Sl Sr */
    kSpeakerArr80Cine = 24,                /* L R C Ls Rs Lc Rc Cs */
    kSpeakerArr80Music = 25,               /* L R C Ls Rs Cs Sl Sr */
    kSpeakerArr81Cine = 26,                /* L R C Lfe Ls Rs Lc Rc Cs */
    kSpeakerArr81Music = 27,               /* L R C Lfe Ls Rs Cs Sl Sr */
    kSpeakerArr102 = 28,                   /* L R C Lfe Ls Rs Tfl Tfc Tfr Trl Trr Lfe2 */
    kNumSpeakerArr = 29
};

enum VstSpeakerType
{
    kSpeakerUndefined = 0x7fffffff,
    kSpeakerM = 0,                         /* mono */
    kSpeakerL = 1,
    kSpeakerR = 2,
    kSpeakerC = 3,
    kSpeakerLfe = 4,
    kSpeakerLs = 5,
    kSpeakerRs = 6,
    kSpeakerLc = 7,
    kSpeakerRc = 8,
    kSpeakerS = 9,                         /* surround centre */
    kSpeakerCs = kSpeakerS,
    kSpeakerSl = 10,
    kSpeakerSr = 11,
    kSpeakerTm = 12,
    kSpeakerTfl = 13,
    kSpeakerTfc = 14,
    kSpeakerTfr = 15,
    kSpeakerTrl = 16,
    kSpeakerTrc = 17,
    kSpeakerTrr = 18,
    kSpeakerLfe2 = 19
};

struct VstSpeakerProperties
{
    float azimuth;                         /* radians, -pi..pi */
    float elevation;                       /* radians, -pi/2..pi/2 */
    float radius;                          /* metres */
    float reserved;
    char name[kVstMaxNameLen];
    VstInt32 type;                         /* VstSpeakerType */
    char future[28];
};

/* Eight speakers are inline: code on both sides (JUCE's among it) sizes
   allocations with sizeof (VstSpeakerArrangement) and indexes speakers[]
   up to numChannels - 1. Arrangements of more than eight channels are
   allocated larger and run past the declared array. */
struct VstSpeakerArrangement
{
    VstInt32 type;                         /* VstSpeakerArrangementType */
    VstInt32 numChannels;
    struct VstSpeakerProperties speakers[8];
};

#ifndef __cplusplus
typedef struct VstEvent VstEvent;
typedef struct VstEvents VstEvents;
typedef struct VstMidiEvent VstMidiEvent;
typedef struct VstMidiSysexEvent VstMidiSysexEvent;
typedef struct VstTimeInfo VstTimeInfo;
typedef struct ERect ERect;
typedef struct VstPinProperties VstPinProperties;
typedef struct VstSpeakerProperties VstSpeakerProperties;
typedef struct VstSpeakerArrangement VstSpeakerArrangement;
typedef enum AudioMasterOpcodesX AudioMasterOpcodesX;
#endif

#if defined(__GNUC__) || defined(__clang__) || defined(_MSC_VER)
 #pragma pack(pop)
#endif

/* ------------------------------------------------------------------------- */
/* Layout checks for x86_64                                                   */

#ifdef ZV_VST2_OFFSET
ZV_VST2_LAYOUT_CHECK (sizeof (struct VstEvent) == 32, "VstEvent size");
ZV_VST2_LAYOUT_CHECK (sizeof (struct VstEvents) == 32, "VstEvents size");
ZV_VST2_LAYOUT_CHECK (ZV_VST2_OFFSET (struct VstEvents, reserved) == 8, "VstEvents::reserved offset");
ZV_VST2_LAYOUT_CHECK (ZV_VST2_OFFSET (struct VstEvents, events) == 16, "VstEvents::events offset");

ZV_VST2_LAYOUT_CHECK (sizeof (struct VstMidiEvent) == 32, "VstMidiEvent size");
ZV_VST2_LAYOUT_CHECK (ZV_VST2_OFFSET (struct VstMidiEvent, noteLength) == 16, "VstMidiEvent::noteLength offset");
ZV_VST2_LAYOUT_CHECK (ZV_VST2_OFFSET (struct VstMidiEvent, midiData) == 24, "VstMidiEvent::midiData offset");
ZV_VST2_LAYOUT_CHECK (ZV_VST2_OFFSET (struct VstMidiEvent, detune) == 28, "VstMidiEvent::detune offset");

ZV_VST2_LAYOUT_CHECK (sizeof (struct VstMidiSysexEvent) == 48, "VstMidiSysexEvent size");
ZV_VST2_LAYOUT_CHECK (ZV_VST2_OFFSET (struct VstMidiSysexEvent, dumpBytes) == 16, "VstMidiSysexEvent::dumpBytes offset");
ZV_VST2_LAYOUT_CHECK (ZV_VST2_OFFSET (struct VstMidiSysexEvent, sysexDump) == 32, "VstMidiSysexEvent::sysexDump offset");

ZV_VST2_LAYOUT_CHECK (sizeof (struct VstTimeInfo) == 88, "VstTimeInfo size");
ZV_VST2_LAYOUT_CHECK (ZV_VST2_OFFSET (struct VstTimeInfo, tempo) == 32, "VstTimeInfo::tempo offset");
ZV_VST2_LAYOUT_CHECK (ZV_VST2_OFFSET (struct VstTimeInfo, timeSigNumerator) == 64, "VstTimeInfo::timeSigNumerator offset");
ZV_VST2_LAYOUT_CHECK (ZV_VST2_OFFSET (struct VstTimeInfo, smpteOffset) == 72, "VstTimeInfo::smpteOffset offset");
ZV_VST2_LAYOUT_CHECK (ZV_VST2_OFFSET (struct VstTimeInfo, samplesToNextClock) == 80, "VstTimeInfo::samplesToNextClock offset");
ZV_VST2_LAYOUT_CHECK (ZV_VST2_OFFSET (struct VstTimeInfo, flags) == 84, "VstTimeInfo::flags offset");

ZV_VST2_LAYOUT_CHECK (sizeof (struct ERect) == 8, "ERect size");

ZV_VST2_LAYOUT_CHECK (sizeof (struct VstPinProperties) == 128, "VstPinProperties size");
ZV_VST2_LAYOUT_CHECK (ZV_VST2_OFFSET (struct VstPinProperties, flags) == 64, "VstPinProperties::flags offset");
ZV_VST2_LAYOUT_CHECK (ZV_VST2_OFFSET (struct VstPinProperties, shortLabel) == 72, "VstPinProperties::shortLabel offset");

ZV_VST2_LAYOUT_CHECK (sizeof (struct VstSpeakerProperties) == 112, "VstSpeakerProperties size");
ZV_VST2_LAYOUT_CHECK (ZV_VST2_OFFSET (struct VstSpeakerProperties, name) == 16, "VstSpeakerProperties::name offset");
ZV_VST2_LAYOUT_CHECK (ZV_VST2_OFFSET (struct VstSpeakerProperties, type) == 80, "VstSpeakerProperties::type offset");
ZV_VST2_LAYOUT_CHECK (ZV_VST2_OFFSET (struct VstSpeakerProperties, future) == 84, "VstSpeakerProperties::future offset");

ZV_VST2_LAYOUT_CHECK (sizeof (struct VstSpeakerArrangement) == 8 + 8 * 112, "VstSpeakerArrangement size");
ZV_VST2_LAYOUT_CHECK (ZV_VST2_OFFSET (struct VstSpeakerArrangement, numChannels) == 4, "VstSpeakerArrangement::numChannels offset");
ZV_VST2_LAYOUT_CHECK (ZV_VST2_OFFSET (struct VstSpeakerArrangement, speakers) == 8, "VstSpeakerArrangement::speakers offset");
#endif

#endif /* ZV_VST2_AEFFECTX_H */
