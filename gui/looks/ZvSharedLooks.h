// The process-wide look instances. Each look exists at most once: the first holder creates
// it, later holders share it, and it goes with its last holder (a later holder builds a
// new one). A widget keeps its holder for as long as the children it styled live.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "gui/looks/ZvCLAF_Base.h"
#include "gui/looks/ZvCLAF_BndPathBtn.h"
#include "gui/looks/ZvCLAF_CornerLabel.h"
#include "gui/looks/ZvCLAF_DirButton.h"
#include "gui/looks/ZvCLAF_FilterModeButton.h"
#include "gui/looks/ZvCLAF_FlatKnob.h"
#include "gui/looks/ZvCLAF_GridButton.h"
#include "gui/looks/ZvCLAF_IconButton.h"
#include "gui/looks/ZvCLAF_Knob2_flat.h"
#include "gui/looks/ZvCLAF_McrLabel.h"
#include "gui/looks/ZvCLAF_MenuButton2.h"
#include "gui/looks/ZvCLAF_ModKnob.h"
#include "gui/looks/ZvCLAF_ModeButton.h"
#include "gui/looks/ZvCLAF_Numbox.h"
#include "gui/looks/ZvCLAF_Numbox2.h"
#include "gui/looks/ZvCLAF_Numbox3.h"
#include "gui/looks/ZvCLAF_PopupMenu.h"
#include "gui/looks/ZvCLAF_RangeSlider.h"
#include "gui/looks/ZvCLAF_ShapeButton.h"
#include "gui/looks/ZvCLAF_TooltipLabel.h"
#include "gui/looks/ZvCLAF_TxtButton.h"
#include "gui/looks/ZvCLAF_VerSlider.h"

#include "gui/looks/ZvCLAF_SvgButton.h"
#include "gui/looks/ZvCLAF_LabelLooks.h"

// A holder of the shared instance of any look (or icon table): keep it as a member
// (ZvShared<Look>, declared with the icon-button looks).

// Getters for the looks that several classes take.
inline ZvShared<ZvCLAF_Base> getSharedClafBase() { return {}; }
inline ZvShared<ZvCLAF_RangeSlider> getSharedClafRangeSlider() { return {}; }
inline ZvShared<ZvCLAF_TxtButton> getSharedClafTxtButton() { return {}; }
inline ZvShared<ZvCLAF_Numbox3> getSharedClafNumbox3() { return {}; }
inline ZvShared<ZvCLAF_PopupMenu> getSharedClafPopupMenu() { return {}; }
inline ZvShared<ZvCLAF_IconButton> getSharedClafIconButton() { return {}; }
inline ZvShared<ZvCLAF_ArrowButton> getSharedClafArrowButton() { return {}; }
inline ZvShared<ZvCLAF_Label> getSharedClafLabel() { return {}; }
inline ZvShared<ZvCLAF_DirButton> getSharedClafDirButton() { return {}; }
inline ZvShared<ZvCLAF_Numbox2> getSharedClafNumbox2() { return {}; }
inline ZvShared<ZvCLAF_GridButton> getSharedClafGridButton() { return {}; }

// The icon tables and the 2-D LFO shape helper, by the same scheme.
inline ZvShared<ZvStepWaveData> getSharedStepWaveData() { return {}; }
inline ZvShared<ZvTdWaveData> getSharedTdWaveData() { return {}; }
inline ZvShared<ZvGateDirData> getSharedGateDirData() { return {}; }
inline ZvShared<TwodLfoShapeHelper> getSharedTwodLfoShapeHelper() { return {}; }
