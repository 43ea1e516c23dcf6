#pragma once
// A vertical level meter on the framework's peak-and-average meter (one channel, dB response): the bar
// shows the sender's average, a marker its peak (in the clip colour at or above 0 dBFS), a dB scale
// stands beside the bar and a peak readout above it. Fed by an IPeakAvgSender through the framework's
// message path [ui-thread]. It ignores the mouse.
#include <optional>

#include "IVControls.h"
#include "MeterText.h"

namespace skelvane
{
class LevelMeterControl : public iplug::igraphics::IVPeakAvgMeterControl<1>
{
public:
  // scaleSide: 0 no scale, 1 scale left of the bar, 2 right of it.
  LevelMeterControl(const iplug::igraphics::IRECT& bounds, const iplug::igraphics::IVStyle& style,
                    float readoutHeight, float barWidth, const iplug::igraphics::IText& readoutText,
                    const iplug::igraphics::IText& scaleText, float lowDb, float highDb, int scaleSide);

  // A new reading redraws only what it changed on screen at the current scale: the readout row when the
  // readout text or its colour changed; of the bar the rows between the old and the new level, and the
  // old and the new peak marker when it moved or changed colour; nothing when no pixel changed. Any
  // other redraw request redraws the whole meter and its readout's box, which a long readout fills
  // beyond the control's sides.
  void OnMsgFromDelegate(int msgTag, int dataSize, const void* data) override;
  void SetDirty(bool triggerAction = true, int valIdx = iplug::kNoValIdx) override;
  void GetDirtyRects(std::vector<iplug::igraphics::IRECT>& rects) override;

  void Draw(iplug::igraphics::IGraphics& g) override;
  void DrawPeak(iplug::igraphics::IGraphics& g, const iplug::igraphics::IRECT& r, int chIdx,
                bool aboveBaseValue) override;
  // Ignores bounds: the bar is placed in the control's own rectangle below the readout row.
  void MakeTrackRects(const iplug::igraphics::IRECT& bounds) override;

  void DrawScale(iplug::igraphics::IGraphics& g, const iplug::igraphics::IRECT& bar);
  // Channel 0's peak in dB, lowDb..highDb; lowDb for silence or a non-finite peak.
  float PeakDb() const;

private:
  // What a draw puts on screen, as far as readings change it.
  struct Appearance
  {
    iplug::igraphics::IRECT level;  // the bar's fill, on whole pixels (empty: none)
    iplug::igraphics::IRECT marker; // the peak marker, on whole pixels (empty: none)
    bool clip = false;              // marker and readout in the clip colour
    MeterText readout;
  };
  Appearance CurrentAppearance(float scale) const;
  // The peak marker on whole pixels at the scale; empty when none is drawn.
  iplug::igraphics::IRECT MarkerRect(float scale) const;
  iplug::igraphics::IRECT ReadoutRow() const;

  iplug::igraphics::IColor mPeakColor{209, 250, 250, 250};
  iplug::igraphics::IColor mClipColor{255, 235, 64, 52};
  iplug::igraphics::IColor mBarColor{18, 250, 250, 250};
  iplug::igraphics::IColor mTickColor{33, 250, 250, 250};
  float mReadoutHeight;
  float mBarWidth;
  iplug::igraphics::IText mReadoutText;
  iplug::igraphics::IText mScaleText;
  int mScaleSide;
  bool mInMessage = false;
  bool mWhollyDirty = true;
  std::optional<Appearance> mDrawn; // of the last frame that drew the meter
};
} // namespace skelvane
