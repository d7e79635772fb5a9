// The theme lives with the looks; this name stays until nothing includes it any more.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "gui/looks/ZvKALDO3_ColorTheme.h"
