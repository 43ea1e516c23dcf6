/*
 * Turns two build-time macros into the address constants the checker links against.
 */
#include "UpdateCheck.h"

namespace hollowmere::updates
{
const char kDefaultFeedUrl[] = UPDATES_FEED_URL;
const char kMakerSiteBase[] = MAKER_SITE_BASE;
} // namespace hollowmere::updates
