#pragma once
// Vector controls drawn from an IVStyle: the shared base IVectorBase (label, widget and value rows,
// background), the knob (IKnobControlBase, IVKnobControl) and the track family (IVTrackControlBase)
// with the level meters IVMeterControl and IVPeakAvgMeterControl, which show the meter senders' data.
#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "IControl.h"
#include "IGraphics.h"
#include "ISender.h"
#include "IVStyle.h"

namespace iplug
{
namespace igraphics
{
class IVectorBase
{
public:
  IVectorBase(IControl& control, const IVStyle& style, const char* label = "");
  virtual ~IVectorBase() = default;

  const IVStyle& GetStyle() const { return mStyle; }
  virtual void SetStyle(const IVStyle& style);
  const IColor& GetColor(EVColor role) const { return mStyle.colorSpec.GetColor(role); }
  void SetColor(EVColor role, const IColor& color);
  void SetLabelStr(const char* str);
  const char* GetLabelStr() const { return mLabelStr.c_str(); }
  void SetValueStr(const char* str);

  // Splits the control's rectangle: a label row at the top (showLabel and a label), a value row at
  // the bottom (showValue, unless the value is drawn in the widget), the widget in between, shrunk
  // to widgetFrac about its centre. Returns the widget bounds.
  IRECT MakeRects(const IRECT& parent);
  void DrawBackground(IGraphics& g, const IRECT& r) const;
  void DrawLabel(IGraphics& g) const;
  void DrawValue(IGraphics& g) const;

  const IRECT& GetWidgetBounds() const { return mWidgetBounds; }
  const IRECT& GetValueBounds() const { return mValueBounds; }

protected:
  IControl& mControl;
  IVStyle mStyle;
  std::string mLabelStr;
  std::string mValueStr;
  bool mValueInWidget = false;
  IRECT mWidgetBounds, mLabelBounds, mValueBounds;
};

inline constexpr double DEFAULT_GEARING = 4.0;
// A drag along the knob's direction of kKnobDragUnits x gearing design units covers the whole range;
// with Shift or Control ten times as far. A wheel notch moves kKnobWheelStep (a tenth with Shift or
// Control). Dragging up or right raises the value.
inline constexpr double kKnobDragUnits = 50.0;
inline constexpr double kKnobWheelStep = 0.01;

class IKnobControlBase : public IControl
{
public:
  IKnobControlBase(const IRECT& bounds, int paramIdx = kNoParameter, EDirection direction = EDirection::Vertical,
                   double gearing = DEFAULT_GEARING);
  void OnMouseDown(float x, float y, const IMouseMod& mod) override;
  void OnMouseUp(float x, float y, const IMouseMod& mod) override;
  void OnMouseDrag(float x, float y, float dX, float dY, const IMouseMod& mod) override;
  void OnMouseWheel(float x, float y, const IMouseMod& mod, float delta) override;
  void SetGearing(double gearing) { mGearing = gearing; }
  bool IsMouseDown() const { return mMouseDown; }

protected:
  EDirection mDirection;
  double mGearing;
  bool mMouseDown = false;
  double mDragValue = 0.; // unclamped, so that moving back past an end takes the same distance
};

// A round knob: the value arc (kX1) between the anchor angle and the value's angle, the body (kFG,
// kPR while pressed, kHL laid over it while the mouse is over it, kSH shadow, kFR frame) and a pointer
// (kFR). Angles in degrees, 0 at the top, clockwise; the value maps linearly from a1 to a2.
class IVKnobControl : public IKnobControlBase, public IVectorBase
{
public:
  IVKnobControl(const IRECT& bounds, int paramIdx, const char* label = "", const IVStyle& style = DEFAULT_STYLE,
                bool valueIsEditable = false, bool valueInWidget = false, float a1 = -135.f, float a2 = 135.f,
                float aAnchor = -135.f, EDirection direction = EDirection::Vertical,
                double gearing = DEFAULT_GEARING, float trackSize = 2.f);

  void Draw(IGraphics& g) override;
  void OnResize() override;
  void OnMouseDown(float x, float y, const IMouseMod& mod) override;
  void OnMouseUp(float x, float y, const IMouseMod& mod) override;

  virtual void DrawWidget(IGraphics& g);
  // The value arc from the anchor to the angle, centred on the radius, trackSize thick, in kX1.
  virtual void DrawIndicatorTrack(IGraphics& g, float angle, float cx, float cy, float radius);
  virtual void DrawPointer(IGraphics& g, float angle, float cx, float cy, float radius);

  float GetAngle() const { return mAngle1 + static_cast<float>(GetValue()) * (mAngle2 - mAngle1); }
  // The radius at which the track is drawn, and the body's radius.
  float GetTrackRadius() const;
  float GetBodyRadius() const;

protected:
  float mAngle1, mAngle2, mAnchorAngle;
  float mTrackSize;
  bool mValueIsEditable;
};

// Tracks (one value each, no parameters): level bars that fill from the base value to the value.
class IVTrackControlBase : public IControl, public IVectorBase
{
public:
  IVTrackControlBase(const IRECT& bounds, const char* label, const IVStyle& style, int nTracks,
                     EDirection direction, float baseValue = 0.f);

  void OnResize() override;
  // Divides bounds into one column (vertical) or row (horizontal) per track, mTrackPadding apart.
  virtual void MakeTrackRects(const IRECT& bounds);
  // Background (kHL), the handle from the base value to the value (kFG, edges on whole pixels), then
  // DrawPeak.
  virtual void DrawTrack(IGraphics& g, const IRECT& r, int chIdx);
  virtual void DrawTrackBackground(IGraphics& g, const IRECT& r, int chIdx);
  virtual void DrawTrackHandle(IGraphics& g, const IRECT& r, int chIdx, bool aboveBaseValue);
  virtual void DrawPeak(IGraphics& /*g*/, const IRECT& /*r*/, int /*chIdx*/, bool /*aboveBaseValue*/) {}
  virtual void DrawWidget(IGraphics& g);

  int NTracks() const { return NVals(); }
  const IRECT& GetTrackBounds(int chIdx) const { return mTrackBounds[static_cast<size_t>(chIdx)]; }

protected:
  // Part of a track between two positions 0..1 along its direction (0 = bottom / left).
  IRECT TrackSpan(const IRECT& track, float from, float to) const;

  std::vector<IRECT> mTrackBounds;
  EDirection mDirection;
  float mTrackPadding = 0.f;
  float mBaseValue;
};

// A meter of MAXNC tracks over lowRangeDB..highRangeDB (Log) or 0..1 magnitudes (Linear), with marker
// lines (kFR) at the given dB values. Background kBG over the whole control, frame of the widget in kFR
// when the style draws frames.
template <int MAXNC = 1> class IVMeterControl : public IVTrackControlBase
{
public:
  enum class EResponse
  {
    Linear,
    Log
  };

  IVMeterControl(const IRECT& bounds, const char* label = "", const IVStyle& style = DEFAULT_STYLE,
                 EDirection direction = EDirection::Vertical, EResponse response = EResponse::Linear,
                 float lowRangeDB = -72.f, float highRangeDB = 12.f, const std::vector<float>& markers = {})
    : IVTrackControlBase(bounds, label, style, MAXNC, direction), mResponse(response), mLowRangeDB(lowRangeDB),
      mHighRangeDB(highRangeDB), mMarkers(markers)
  {
  }

  void Draw(IGraphics& g) override
  {
    DrawBackground(g, mRECT);
    DrawWidget(g);
    DrawLabel(g);
    DrawMarkers(g);
    if (mStyle.drawFrame)
      g.DrawRect(GetColor(kFR), mWidgetBounds, &mBlend, mStyle.frameThickness);
  }

  // A magnitude's position on the scale: Log (20 log10|m| - low) / (high - low), not clamped (minus
  // infinity for silence); Linear |m|.
  float MapToPosition(float magnitude) const
  {
    if (mResponse == EResponse::Linear)
      return std::fabs(magnitude);
    const float range = mHighRangeDB - mLowRangeDB;
    return (20.f * std::log10(std::fabs(magnitude)) - mLowRangeDB) / (range != 0.f ? range : 1.f);
  }
  float GetLowRangeDB() const { return mLowRangeDB; }
  float GetHighRangeDB() const { return mHighRangeDB; }

protected:
  void DrawMarkers(IGraphics& g)
  {
    const float range = mHighRangeDB - mLowRangeDB;
    for (float db : mMarkers)
      for (const IRECT& t : mTrackBounds)
      {
        const float p = range != 0.f ? (db - mLowRangeDB) / range : 0.f;
        const IRECT line = TrackSpan(t, p, p);
        g.DrawLine(GetColor(kFR), line.L, line.T, line.R, line.B, &mBlend, 1.f);
      }
  }

  EResponse mResponse;
  float mLowRangeDB, mHighRangeDB;
  std::vector<float> mMarkers;
};

// A meter fed by a meter sender (message kUpdateMessage with one ISenderData<MAXNC> of {peak, average}
// magnitudes): each channel's value (the bar) is the average's position clamped to 0..1, its peak
// value the peak's position unclamped. Data of another size or channel range is ignored. The peak is
// drawn by DrawPeak as a line (kFR) when it lies within the scale.
template <int MAXNC = 1> class IVPeakAvgMeterControl : public IVMeterControl<MAXNC>
{
  using Base = IVMeterControl<MAXNC>;

public:
  IVPeakAvgMeterControl(const IRECT& bounds, const char* label = "", const IVStyle& style = DEFAULT_STYLE,
                        EDirection direction = EDirection::Vertical,
                        typename Base::EResponse response = Base::EResponse::Log, float lowRangeDB = -60.f,
                        float highRangeDB = 12.f, const std::vector<float>& markers = {})
    : Base(bounds, label, style, direction, response, lowRangeDB, highRangeDB, markers)
  {
  }

  void OnMsgFromDelegate(int msgTag, int dataSize, const void* data) override
  {
    if (msgTag != kUpdateMessage || dataSize != static_cast<int>(sizeof(ISenderData<MAXNC>)) || !data)
      return;
    const auto& d = *static_cast<const ISenderData<MAXNC>*>(data); // the sender's own object
    if (d.chanOffset < 0 || d.nChans < 0 || d.chanOffset + d.nChans > MAXNC)
      return;
    for (int ch = d.chanOffset; ch < d.chanOffset + d.nChans; ++ch)
    {
      const auto& v = d.vals[static_cast<size_t>(ch)];
      mPeakValues[static_cast<size_t>(ch)] = this->MapToPosition(v.first);
      const float avg = this->MapToPosition(v.second);
      this->SetValue(std::isnan(avg) ? 0. : std::clamp(static_cast<double>(avg), 0., 1.), ch);
    }
    this->SetDirty(false);
  }

  void DrawPeak(IGraphics& g, const IRECT& r, int chIdx, bool /*aboveBaseValue*/) override
  {
    const float p = GetPeakValue(chIdx);
    if (!(p >= 0.f && p <= 1.f))
      return;
    const IRECT line = this->TrackSpan(r, p, p);
    g.DrawLine(this->GetColor(kFR), line.L, line.T, line.R, line.B, &this->mBlend, 1.f);
  }

  // The channel's peak position on the scale (unclamped; minus infinity for silence).
  float GetPeakValue(int chIdx) const { return mPeakValues[static_cast<size_t>(chIdx)]; }

protected:
  std::array<float, MAXNC> mPeakValues{};
};
} // namespace igraphics
} // namespace iplug
