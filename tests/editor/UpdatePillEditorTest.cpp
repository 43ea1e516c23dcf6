// The update pill in the plug-in's editor, off screen: the title makes room for it, and the plug-in
// closes the editor (and with it the pill) before it lets its update check go.
#include <fstream>
#include <string>

#include "../plugin/TestSupport.h"
#include "IControls.h"
#include "IGraphics.h"
#include "ScopedEnv.h"
#include "UnixTime.h"
#include "UpdatePillControl.h"

namespace
{
using namespace skelvane;
using namespace iplug::igraphics;
using hollowmere::controls::UpdatePillControl;
using hollowmere::updates::UpdateCheck;

constexpr IRECT kTitleRect(28, 48, 560, 82);
constexpr IRECT kPillBounds(420, 47, 580, 77);

// A shared cache that another plug-in filled just now: 0.13.0 is out, and no request is due.
bool AnnounceRelease(const TempDataHome& home)
{
  const auto maker = hollowmere::MakerDataFolder(home.Path().string());
  std::filesystem::remove(maker / "updates-off");
  std::ofstream(maker / "updates.json")
      << R"({"version":1,"checked_at":)" << hollowmere::NowUnixSeconds()
      << R"(,"feed":"{\"skelvane\":{\"version\":\"0.13.0\",\"page\":\"/skelvane\"}}"})"
      << "\n";
  return true;
}

// Records, when it is destroyed with the editor, whether the update check still answered.
class CheckWitness : public IControl
{
public:
  CheckWitness(const UpdateCheck* check, std::string* seen) : IControl(IRECT()), mCheck(check), mSeen(seen) {}
  ~CheckWitness() override { *mSeen = mCheck->Config().product; }
  void Draw(IGraphics&) override {}

private:
  const UpdateCheck* mCheck;
  std::string* mSeen;
};

class UpdatePillEditorTest : public testing::Test
{
protected:
  IGraphics& OpenEditor()
  {
    EXPECT_TRUE(mPlugin->CreateUI());
    IGraphics& ui = *mPlugin->GetUI();
    if (!ui.GetControlWithTag(kCtrlTagTitle))
      ui.AttachControl(new ITextControl(kTitleRect, "SKELVANE"), kCtrlTagTitle);
    return ui;
  }
  UpdatePillControl* AttachPill(IGraphics& ui)
  {
    auto* pill = new UpdatePillControl(kPillBounds, {}, mPlugin->GetUpdateCheck(),
                                       [this](const IRECT& r) { mPlugin->OnUpdatePillRectChanged(r); });
    ui.AttachControl(pill);
    return pill;
  }
  IRECT TitleRect() { return mPlugin->GetUI()->GetControlWithTag(kCtrlTagTitle)->GetRECT(); }

  ScopedEnv mNoOverride{"HOLLOWMERE_UPDATES_URL", std::nullopt};
  TempDataHome mHome;
  bool mAnnounced = AnnounceRelease(mHome);
  Instance mPlugin = MakeInstance();
};

TEST_F(UpdatePillEditorTest, TheTitleEndsTenUnitsLeftOfThePillAndReturnsWhenItHides)
{
  IGraphics& ui = OpenEditor();
  UpdatePillControl* pill = AttachPill(ui);
  ui.DrawFrame();
  const IRECT shown = pill->GetPillRect();
  ASSERT_FALSE(shown.Empty());
  EXPECT_EQ(TitleRect(), IRECT(28, 48, shown.L - 10, 82));
  EXPECT_EQ(ui.GetControlWithTag(kCtrlTagTitle)->GetTargetRECT(), TitleRect());

  pill->OnUpdateMenuSelection(0); // checks off: no release is shown
  ui.DrawFrame();
  EXPECT_TRUE(pill->GetPillRect().Empty());
  EXPECT_EQ(TitleRect(), kTitleRect);

  pill->OnUpdateMenuSelection(0);
  ui.DrawFrame();
  EXPECT_EQ(TitleRect().R, shown.L - 10);
}

TEST_F(UpdatePillEditorTest, WithoutAnEditorOrATitleTheCallbackDoesNothing)
{
  mPlugin->OnUpdatePillRectChanged(IRECT(470, 47, 580, 77)); // no editor
  ASSERT_TRUE(mPlugin->CreateUI());
  IGraphics& ui = *mPlugin->GetUI();
  const int controls = ui.NControls();
  mPlugin->OnUpdatePillRectChanged(IRECT(470, 47, 580, 77)); // no title in it
  EXPECT_EQ(ui.NControls(), controls);
}

// The pill keeps a plain pointer to the plug-in's update check: the editor's controls must all be gone
// before the check is.
TEST_F(UpdatePillEditorTest, DestroyingThePlugInWithThePillShownClosesTheEditorFirst)
{
  IGraphics& ui = OpenEditor();
  AttachPill(ui);
  std::string seen;
  ui.AttachControl(new CheckWitness(mPlugin->GetUpdateCheck(), &seen));
  ui.DrawFrame();
  mPlugin.reset();
  EXPECT_EQ(seen, "skelvane");
}
} // namespace
