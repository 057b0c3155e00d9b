// The makers of the effects, one per family of display modes (the files
// effects_*.cpp). Internal to the renderer; makeEffect (effect.h) picks one.
#pragma once

#include <memory>

#include "vexilsim/render/effect.h"

namespace vexil::sim {

// effects_static.cpp: modes 1, 3, 17, 25 (fixed length).
std::unique_ptr<EffectTransition> makeHold(FrameBuffer& fb, EffectSetup setup);
std::unique_ptr<EffectTransition> makeFlash(FrameBuffer& fb, EffectSetup setup);
std::unique_ptr<EffectTransition> makeTwinkle(FrameBuffer& fb, EffectSetup setup);
std::unique_ptr<EffectTransition> makeColourCycle(FrameBuffer& fb, EffectSetup setup);

// effects_scroll.cpp: modes 2 and 16.
std::unique_ptr<EffectTransition> makeHorizontalScroll(FrameBuffer& fb, EffectSetup setup);
std::unique_ptr<EffectTransition> makeScroll(FrameBuffer& fb, EffectSetup setup);

// effects_roll_wipe.cpp: modes 4-9 and 10-15.
std::unique_ptr<EffectTransition> makeRoll(FrameBuffer& fb, EffectSetup setup);
std::unique_ptr<EffectTransition> makeWipe(FrameBuffer& fb, EffectSetup setup);

// effects_special.cpp: modes 18-23.
std::unique_ptr<EffectTransition> makeSparkle(FrameBuffer& fb, EffectSetup setup);
std::unique_ptr<EffectTransition> makeSnow(FrameBuffer& fb, EffectSetup setup);
std::unique_ptr<EffectTransition> makeInterlock(FrameBuffer& fb, EffectSetup setup);
std::unique_ptr<EffectTransition> makeSwitch(FrameBuffer& fb, EffectSetup setup);
std::unique_ptr<EffectTransition> makeSlide(FrameBuffer& fb, EffectSetup setup);
std::unique_ptr<EffectTransition> makeSpray(FrameBuffer& fb, EffectSetup setup);

// effects_starburst.cpp: mode 24.
std::unique_ptr<EffectTransition> makeStarburst(FrameBuffer& fb, EffectSetup setup, SeededRandom& random);

}  // namespace vexil::sim
