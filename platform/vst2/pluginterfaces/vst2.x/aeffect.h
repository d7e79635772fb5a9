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
 * This file: the basic types, the effect structure, the core opcodes and
 * flags. aeffectx.h adds events, timing, pins and speaker arrangements.
 *
 * Both files include no system header, because JUCE includes them inside
 * a namespace (namespace Vst2 { ... }). The layout of every struct is part
 * of the binary interface: the checks at the end of each file fail the build
 * on x86_64 if a member slips.
 */

#ifndef ZV_VST2_AEFFECT_H
#define ZV_VST2_AEFFECT_H

/* ------------------------------------------------------------------------- */
/* Calling convention of every function pointer that crosses the interface.   */
/* Empty everywhere but 32/64-bit Windows, where the interface is __cdecl.    */

#ifndef VSTCALLBACK
 #if defined(_WIN32) || defined(__WIN32__)
  #define VSTCALLBACK __cdecl
 #else
  #define VSTCALLBACK
 #endif
#endif

/* Interface version a 2.4 host and plug-in report to each other. */
#define kVstVersion 2400

/* AEffect::magic, the four characters 'VstP' read as a big-endian int. */
#define kEffectMagic 0x56737450

/* ------------------------------------------------------------------------- */
/* Integer types. VstIntPtr must be the exact type JUCE uses for
   pointer_sized_int (long long on 64-bit, int on 32-bit), because JUCE stores
   its own callbacks in the effect's function-pointer members.               */

typedef char VstInt8;
typedef short VstInt16;
typedef int VstInt32;
typedef long long VstInt64;

#if defined(__LP64__) || defined(_WIN64) || defined(__x86_64__) || defined(__aarch64__)
typedef VstInt64 VstIntPtr;
#else
typedef VstInt32 VstIntPtr;
#endif

/* Structs are laid out with 8-byte packing, as the binary interface expects
   regardless of the compiler's default. */
#if defined(__GNUC__) || defined(__clang__) || defined(_MSC_VER)
 #pragma pack(push, 8)
#endif

/* ------------------------------------------------------------------------- */
/* The effect and its entry points.                                           */

struct AEffect;

#ifndef __cplusplus
typedef struct AEffect AEffect;
#endif

/* host -> plug-in: every request that is not audio or a parameter value */
typedef VstIntPtr (VSTCALLBACK *AEffectDispatcherProc) (struct AEffect* effect, VstInt32 opcode, VstInt32 index,
                                                        VstIntPtr value, void* ptr, float opt);

/* plug-in -> host: answers and notifications going the other way */
typedef VstIntPtr (VSTCALLBACK *audioMasterCallback) (struct AEffect* effect, VstInt32 opcode, VstInt32 index,
                                                      VstIntPtr value, void* ptr, float opt);

/* accumulating (old) and replacing audio processing */
typedef void (VSTCALLBACK *AEffectProcessProc) (struct AEffect* effect, float** inputs, float** outputs,
                                                VstInt32 sampleFrames);
typedef void (VSTCALLBACK *AEffectProcessDoubleProc) (struct AEffect* effect, double** inputs, double** outputs,
                                                      VstInt32 sampleFrames);

/* normalised (0..1) parameter access */
typedef void (VSTCALLBACK *AEffectSetParameterProc) (struct AEffect* effect, VstInt32 index, float parameter);
typedef float (VSTCALLBACK *AEffectGetParameterProc) (struct AEffect* effect, VstInt32 index);

/* The plug-in exports this symbol; the host calls it with its callback. */
typedef struct AEffect* (VSTCALLBACK *VstPluginMainProc) (audioMasterCallback host);

struct AEffect
{
    VstInt32 magic;                        /* kEffectMagic */

    AEffectDispatcherProc dispatcher;
    AEffectProcessProc process;            /* accumulating; unused since 2.4 */
    AEffectSetParameterProc setParameter;
    AEffectGetParameterProc getParameter;

    VstInt32 numPrograms;
    VstInt32 numParams;
    VstInt32 numInputs;                    /* audio input channels */
    VstInt32 numOutputs;                   /* audio output channels */

    VstInt32 flags;                        /* VstAEffectFlags */

    VstIntPtr resvd1;                      /* free for the host's own use */
    VstIntPtr resvd2;

    VstInt32 initialDelay;                 /* latency in samples */

    VstInt32 realQualities;                /* unused */
    VstInt32 offQualities;                 /* unused */
    float ioRatio;                         /* unused */

    void* object;                          /* the plug-in's own object */
    void* user;                            /* free for the plug-in's own use */

    VstInt32 uniqueID;                     /* four-character plug-in ID */
    VstInt32 version;                      /* plug-in (chunk) version */

    AEffectProcessProc processReplacing;
    AEffectProcessDoubleProc processDoubleReplacing;

    char future[56];
};

/* ------------------------------------------------------------------------- */
/* Host opcodes (plug-in -> host), the first group. More in aeffectx.h.       */

enum AudioMasterOpcodes
{
    audioMasterAutomate = 0,               /* index: parameter, opt: value */
    audioMasterVersion = 1,                /* returns the host's interface version */
    audioMasterCurrentId = 2,              /* shell plug-ins: ID being created */
    audioMasterIdle = 3,                   /* unused */
    audioMasterPinConnected = 4            /* unused */
};

/* ------------------------------------------------------------------------- */
/* Effect opcodes (host -> plug-in), the first group. More in aeffectx.h.     */

enum AEffectOpcodes
{
    effOpen = 0,
    effClose = 1,

    effSetProgram = 2,                     /* value: program */
    effGetProgram = 3,
    effSetProgramName = 4,                 /* ptr: char[kVstMaxProgNameLen] */
    effGetProgramName = 5,                 /* ptr: char[kVstMaxProgNameLen] */

    effGetParamLabel = 6,                  /* index, ptr: unit text */
    effGetParamDisplay = 7,                /* index, ptr: value text */
    effGetParamName = 8,                   /* index, ptr: name text */
    effGetVu = 9,                          /* unused */

    effSetSampleRate = 10,                 /* opt: rate */
    effSetBlockSize = 11,                  /* value: maximum block size */
    effMainsChanged = 12,                  /* value: 1 = resume, 0 = suspend */

    effEditGetRect = 13,                   /* ptr: ERect** */
    effEditOpen = 14,                      /* ptr: native parent window */
    effEditClose = 15,
    effEditDraw = 16,                      /* unused */
    effEditMouse = 17,                     /* unused */
    effEditKey = 18,                       /* unused */
    effEditIdle = 19,
    effEditTop = 20,                       /* unused */
    effEditSleep = 21,                     /* unused */
    effIdentify = 22,                      /* unused */

    effGetChunk = 23,                      /* index: 0 bank / 1 program, ptr: void**, returns size */
    effSetChunk = 24,                      /* index: 0 bank / 1 program, value: size, ptr: data */

    effNumOpcodes = 25
};

/* ------------------------------------------------------------------------- */
/* AEffect::flags                                                             */

enum VstAEffectFlags
{
    effFlagsHasEditor = 1 << 0,
    effFlagsHasClip = 1 << 1,              /* unused */
    effFlagsHasVu = 1 << 2,                /* unused */
    effFlagsCanMono = 1 << 3,              /* unused */
    effFlagsCanReplacing = 1 << 4,
    effFlagsProgramChunks = 1 << 5,        /* state goes through effGetChunk/effSetChunk */
    effFlagsIsSynth = 1 << 8,
    effFlagsNoSoundInStop = 1 << 9,
    effFlagsExtIsAsync = 1 << 10,          /* unused */
    effFlagsExtHasBuffer = 1 << 11,        /* unused */
    effFlagsCanDoubleReplacing = 1 << 12
};

/* ------------------------------------------------------------------------- */
/* Nominal string lengths (without the terminating zero). Hosts commonly pass
   larger buffers, and plug-ins commonly write more than these.               */

enum VstStringConstants
{
    kVstMaxProgNameLen = 24,
    kVstMaxParamStrLen = 8,
    kVstMaxVendorStrLen = 64,
    kVstMaxProductStrLen = 64,
    kVstMaxEffectNameLen = 32
};

#if defined(__GNUC__) || defined(__clang__) || defined(_MSC_VER)
 #pragma pack(pop)
#endif

/* ------------------------------------------------------------------------- */
/* Layout checks for x86_64 (LP64 and LLP64 agree for these types).           */

#if defined(__cplusplus)
 #define ZV_VST2_LAYOUT_CHECK(cond, what) static_assert (cond, what)
#elif defined(__STDC_VERSION__) && __STDC_VERSION__ >= 201112L
 #define ZV_VST2_LAYOUT_CHECK(cond, what) _Static_assert (cond, what)
#endif

#if defined(ZV_VST2_LAYOUT_CHECK) && (defined(__x86_64__) || defined(_M_X64)) && (defined(__GNUC__) || defined(__clang__))
 #define ZV_VST2_OFFSET(type, member) __builtin_offsetof (type, member)

ZV_VST2_LAYOUT_CHECK (sizeof (VstInt32) == 4, "VstInt32 must be 32 bits");
ZV_VST2_LAYOUT_CHECK (sizeof (VstIntPtr) == 8, "VstIntPtr must be pointer-sized");

ZV_VST2_LAYOUT_CHECK (sizeof (struct AEffect) == 192, "AEffect size");
ZV_VST2_LAYOUT_CHECK (ZV_VST2_OFFSET (struct AEffect, dispatcher) == 8, "AEffect::dispatcher offset");
ZV_VST2_LAYOUT_CHECK (ZV_VST2_OFFSET (struct AEffect, getParameter) == 32, "AEffect::getParameter offset");
ZV_VST2_LAYOUT_CHECK (ZV_VST2_OFFSET (struct AEffect, numPrograms) == 40, "AEffect::numPrograms offset");
ZV_VST2_LAYOUT_CHECK (ZV_VST2_OFFSET (struct AEffect, numInputs) == 48, "AEffect::numInputs offset");
ZV_VST2_LAYOUT_CHECK (ZV_VST2_OFFSET (struct AEffect, flags) == 56, "AEffect::flags offset");
ZV_VST2_LAYOUT_CHECK (ZV_VST2_OFFSET (struct AEffect, resvd1) == 64, "AEffect::resvd1 offset");
ZV_VST2_LAYOUT_CHECK (ZV_VST2_OFFSET (struct AEffect, initialDelay) == 80, "AEffect::initialDelay offset");
ZV_VST2_LAYOUT_CHECK (ZV_VST2_OFFSET (struct AEffect, ioRatio) == 92, "AEffect::ioRatio offset");
ZV_VST2_LAYOUT_CHECK (ZV_VST2_OFFSET (struct AEffect, object) == 96, "AEffect::object offset");
ZV_VST2_LAYOUT_CHECK (ZV_VST2_OFFSET (struct AEffect, uniqueID) == 112, "AEffect::uniqueID offset");
ZV_VST2_LAYOUT_CHECK (ZV_VST2_OFFSET (struct AEffect, version) == 116, "AEffect::version offset");
ZV_VST2_LAYOUT_CHECK (ZV_VST2_OFFSET (struct AEffect, processReplacing) == 120, "AEffect::processReplacing offset");
ZV_VST2_LAYOUT_CHECK (ZV_VST2_OFFSET (struct AEffect, processDoubleReplacing) == 128, "AEffect::processDoubleReplacing offset");
#endif

#endif /* ZV_VST2_AEFFECT_H */
