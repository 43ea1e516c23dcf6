#pragma once
// The plug-in's embedded files: "Roboto-Regular.ttf", "RobotoCondensed-Bold.ttf" and
// "skelvane-lockup.svg".

namespace skelvane
{
// Registers them with the framework's resources (IGraphics::LoadFont, LoadSVG); repeating is harmless.
void RegisterSkelvaneResources();
} // namespace skelvane
