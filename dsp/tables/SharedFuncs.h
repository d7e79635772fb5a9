// The stateless shared-operations object, and the rule every process-wide table follows:
// it is held through juce::SharedResourcePointer, so there is one instance per process,
// built by the first holder (under the holder's lock, so concurrent first requests
// build it once), destroyed with the last holder and built again on the next request.
// Holders keep the pointer as a member for their whole lifetime. Tables may take other
// shared types while they are built; each type has its own lock, so that cannot deadlock,
// but no table may request its own type from its constructor or destructor.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

// Carries no data; its holders keep it so that every block and panel reaches one instance.
struct SharedFuncs
{
};

using SharedFuncsPtr = juce::SharedResourcePointer<SharedFuncs>;

inline SharedFuncsPtr getSharedFuncs() { return {}; }
