#pragma once
// The plug-in's embedded files: "Roboto-Regular.ttf", "RobotoCondensed-Bold.ttf" and
// "skelvane-lockup.svg".

namespace skelvane
{
// Registers them with the framework's resources (IGraphics::LoadFont, LoadSVG), once per process.
void RegisterSkelvaneResources();
} // namespace skelvane
