// The update pill in the plug-in's editor, off screen: the title makes room for it, and the plug-in
// closes the editor (and with it the pill) before it lets its update check go.
#include <fstream>
#include <string>

#include "../plugin/TestSupport.h"
#include "FreshUpdateCache.h"
#include "IControls.h"
#include "IGraphics.h"
#include "ScopedEnv.h"
#include "SettingsMenuControl.h"
#include "SkelvaneLayout.h"
#include "UnixTime.h"
#include "UpdatePillControl.h"

namespace
{
using namespace skelvane;
using namespace iplug::igraphics;
using hollowmere::controls::UpdatePillControl;
using hollowmere::updates::UpdateCheck;

constexpr IRECT kPillBounds(420, 47, 580, 77);

// A shared cache that another plug-in filled just now: 0.13.0 is out, and no request is due.
bool AnnounceRelease(const TempDataHome& home)
{
  WriteFreshUpdateCache(hollowmere::MakerDataFolder(home.Path().string()));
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
    return *mPlugin->GetUI();
  }
  // The layout's update pill.
  UpdatePillControl* Pill()
  {
    UpdatePillControl* pill = nullptr;
    mPlugin->GetUI()->ForAllControls(
        [&pill](IControl* c)
        {
          if (auto* p = dynamic_cast<UpdatePillControl*>(c))
            pill = p;
        });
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
  UpdatePillControl* pill = Pill();
  ASSERT_NE(pill, nullptr);
  EXPECT_EQ(pill->GetRECT(), kPillBounds);
  EXPECT_EQ(pill->GetText().mSize, 11.5f);
  ui.DrawFrame();
  EXPECT_EQ(pill->GetLabel(), "0.13.0 AVAILABLE");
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
  mPlugin->mLayoutFunc = nullptr;
  ASSERT_TRUE(mPlugin->CreateUI());
  mPlugin->OnUpdatePillRectChanged(IRECT(470, 47, 580, 77)); // no title in it
  EXPECT_EQ(mPlugin->GetUI()->NControls(), 0);
}

// The settings menu carries the pill's entry: choosing it turns the checks off and the pill goes.
TEST_F(UpdatePillEditorTest, TheSettingsMenuTogglesTheChecksThroughThePill)
{
  IGraphics& ui = OpenEditor();
  ui.DrawFrame();
  SettingsMenuControl* menu = nullptr;
  ui.ForAllControls(
      [&menu](IControl* c)
      {
        if (auto* m = dynamic_cast<SettingsMenuControl*>(c))
          menu = m;
      });
  ASSERT_NE(menu, nullptr);
  menu->OpenSettingsMenu(IRECT(600, 0, 720, 32));
  const IPopupMenu& items = menu->GetMenu();
  int entry = -1;
  for (int i = 0; i < items.NItems(); ++i)
    if (std::string(items.GetItem(i)->GetText()) == "Check for updates")
      entry = i;
  ASSERT_GE(entry, 0);
  EXPECT_TRUE(items.GetItem(entry)->GetChecked());
  EXPECT_TRUE(items.GetItem(entry + 1)->GetIsSeparator());
  const IRECT item = ui.GetPopupMenuItemRect(0, entry);
  ASSERT_FALSE(item.Empty());
  ui.OnMouseDown(item.MW(), item.MH(), IMouseMod(true));
  ui.OnMouseUp(item.MW(), item.MH(), IMouseMod(true));
  EXPECT_FALSE(ui.IsPopupMenuOpen());
  EXPECT_FALSE(mPlugin->GetUpdateCheck()->IsEnabled());
  ui.DrawFrame();
  EXPECT_TRUE(Pill()->GetPillRect().Empty());
  EXPECT_EQ(TitleRect(), kTitleRect);
}

// The pill keeps a plain pointer to the plug-in's update check: the editor's controls must all be gone
// before the check is.
TEST_F(UpdatePillEditorTest, DestroyingThePlugInWithThePillShownClosesTheEditorFirst)
{
  IGraphics& ui = OpenEditor();
  std::string seen;
  ui.AttachControl(new CheckWitness(mPlugin->GetUpdateCheck(), &seen));
  ui.DrawFrame();
  ASSERT_FALSE(Pill()->GetPillRect().Empty());
  mPlugin.reset();
  EXPECT_EQ(seen, "skelvane");
}
} // namespace
