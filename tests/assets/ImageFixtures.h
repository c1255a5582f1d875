#pragma once
// The image fixtures live in tests/fixtures/ now. This forwarding header remains only for
// tests/robustness/BadContentGlTest.cpp, until it includes fixtures/PngFixtures.h and
// fixtures/PcxFixtures.h itself; then it goes.

#include "fixtures/PcxFixtures.h"
#include "fixtures/PngFixtures.h"
