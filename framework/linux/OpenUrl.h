#pragma once
// Opening a web page in the user's browser: `xdg-open` with the address as its only argument, started
// without a shell and not waited for. Only https addresses are opened.
#include <string_view>

namespace iplug
{
// True for an https address with a host and no blanks or control characters.
bool IsOpenableUrl(std::string_view url);
// Starts `xdg-open url` (found on PATH); false when the address is refused or nothing could be started.
// [ui-thread]
bool OpenUrlWithXdgOpen(std::string_view url);
// Collects the exit status of openers that have finished (no zombie processes are left behind).
void ReapUrlOpeners();
} // namespace iplug
