#pragma once
// Marks the functions that every block runs. They are placed together (the linker gathers the
// .text.hot sections of all objects ahead of the rest of the code), so that a block met cold fetches
// its code from few pages. Placement only: the code itself is the same.
#define SKELVANE_AUDIO_PATH [[gnu::section(".text.hot.skelvane_audio")]]
