#include "FactoryPresets.h"

namespace skelvane
{
// "Live vocals": theme "DAW color", editor 720 x 508, not modified; DI-76 (drive 2.787133690615592 dB,
// ratio "8", attack 5.038072334117695, release 5.913906021623529) into ZI-3R Comp (peak reduction
// 3.5446535837235746), RA-DE set to ratio "6", drive 5.291575532036199, attack 3.3142356611968604,
// release 5 with warmth on; auto gain on, mix 100 %, everything else at 0.
const char* const kFactoryPresetTexts[] = {
    "Skelvane preset 1\n"
    "name=Live vocals\n"
    "state=MVNWUwEAAAAFAAAA0AIAAPwBAAALAAAATGl2ZSB2b2NhbHMAAAAAFgAAAAAAAAAAAAAApDCWvwxMBkAAAAAAAADwP+qrF2/"
    "8JhRA"
    "TPbp+tanF0AAAAAAAAAAAITvjVZzWwxAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAADwPwAAAAAAAAAAAAAAAAAA"
    "8D8Zo7nGkioVQJ+egPyNgwpAAAAAAAAAFEAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA8D8AAAAAAABZQAAAAAAAAAAAAAAAAA==\n",
    nullptr,
};
} // namespace skelvane
