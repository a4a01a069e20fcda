// The camera selection dialog offscreen through QvCameraRegistry::
// SelectCamera, and its layout helper: the names each once in registry
// order, the preset, OK only with a selection, Cancel keeping the current
// entry, the smallest size, the stored frame; edge rules worked by hand.

#include <gtest/gtest.h>
#include <unistd.h>

#include <QListWidget>
#include <QPushButton>
#include <filesystem>

#include "CameraDialogEntry.h"
#include "ControlRef.h"
#include "QvCamDialogsEntry.h"
#include "QvCameraCreator.h"
#include "QvCameraRegistry.h"
#include "QvCameraSelectionDlg.h"
#include "QvDialogLayout.h"
#include "QvResultCode.h"
#include "UiTest.h"
#include "UserSettings.h"

namespace {

using namespace qv::ui::testing;
using L = QvDialogLayout;

struct NoCameras : QvCameraCreator {
  QvCameraInterface* Create(QvGrabber*) override { return nullptr; }
};

std::string CurrentName(const QvCameraRegistry& registry) {
  std::string name;
  return registry.GetName(name) == 0 ? name : "(none)";
}

QStringList Items(QDialog& dialog) {
  QStringList items;
  if (auto* list = FindAs<QListWidget>(&dialog, QStringLiteral("1014"))) {
    for (int i = 0; i < list->count(); ++i) items << list->item(i)->text();
  }
  return items;
}

QString Selected(QDialog& dialog) {
  auto* list = FindAs<QListWidget>(&dialog, QStringLiteral("1014"));
  return list != nullptr && !list->selectedItems().isEmpty() ? list->selectedItems().first()->text() : QString();
}

// Each test has its own software root (no plug-ins), per-user values and
// two camera types of its own: "Test Camera A" under two IDs, "Test Camera
// B" under one.
struct SelectionDialog : UiTest {
  void SetUp() override {
    UiTest::SetUp();
    root = std::filesystem::temp_directory_path() / ("cam_selection_" + std::to_string(::getpid()));
    std::filesystem::create_directories(root / "Binaries");
    ::setenv("DRAVENOR_ROOT", root.c_str(), 1);
    SetCameraDialogEntries(nullptr, &QvCamDialogsSelectCamera);
    QvCameraRegistry::AddCamera({0x7100, 0x7300}, "Test Camera A", &creatorA);
    QvCameraRegistry::AddCamera(0x7200, "Test Camera B", &creatorB);
  }
  void TearDown() override {
    QvCameraRegistry::RemoveCamera(&creatorA);
    QvCameraRegistry::RemoveCamera(&creatorB);
    SetCameraDialogEntries(nullptr, nullptr);
    std::error_code ignored;
    std::filesystem::remove_all(root, ignored);
    UiTest::TearDown();
  }
  static qv::platform::UserSettings Settings() {
    return qv::platform::UserSettings("Dravenor GmbH", "Tavrel Camera Library");
  }
  std::filesystem::path root;
  NoCameras creatorA, creatorB;
};

TEST_F(SelectionDialog, EachNameOnceInRegistryOrderAndThePresetSelected) {
  QvCameraRegistry registry;
  OnModal(QStringLiteral("QvCameraSelectionDlg"), [&](QDialog& dialog) {
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Select Camera"));
    const QStringList items = Items(dialog);
    EXPECT_EQ(items.count(QStringLiteral("Test Camera A")), 1);
    // The library's own Camera Link type stands under hundreds of IDs.
    EXPECT_EQ(items.count(QStringLiteral("Standard CameraLink Camera")), 1);
    EXPECT_LT(items.indexOf(QStringLiteral("Test Camera A")), items.indexOf(QStringLiteral("Test Camera B")));
    EXPECT_EQ(Selected(dialog), items.first());  // no preset: the first item
    auto* list = FindAs<QListWidget>(&dialog, QStringLiteral("1014"));
    EXPECT_EQ(qv::ui::ControlRef(list).HelpContextID(), 0x807003F6u);
    Screenshot(&dialog, QStringLiteral("select-camera"));
    Select(&dialog, QStringLiteral("1014"), QStringLiteral("Test Camera B"));
    Press(&dialog, QStringLiteral("1"));
  });
  EXPECT_EQ(registry.SelectCamera(nullptr, 0), 0u);
  EXPECT_EQ(CurrentName(registry), "Test Camera B");
  uint32_t id = 0;
  registry.GetID(id);
  EXPECT_EQ(id, 0x7200u);

  // The current entry is the preset; a double-click on an item acts as OK.
  OnModal(QStringLiteral("QvCameraSelectionDlg"), [&](QDialog& dialog) {
    EXPECT_EQ(Selected(dialog), QStringLiteral("Test Camera B"));
    auto* list = FindAs<QListWidget>(&dialog, QStringLiteral("1014"));
    QListWidgetItem* a = list->findItems(QStringLiteral("Test Camera A"), Qt::MatchExactly).first();
    list->setCurrentItem(a);
    emit list->itemDoubleClicked(a);
  });
  EXPECT_EQ(registry.SelectCamera(nullptr, 0), 0u);
  EXPECT_EQ(CurrentName(registry), "Test Camera A");
  registry.GetID(id);
  EXPECT_EQ(id, 0x7100u);  // the first entry of the name
}

TEST_F(SelectionDialog, AFilterMatchingNothingLeavesOnlyCancelWhichKeepsTheCurrentEntry) {
  QvCameraRegistry registry;
  ASSERT_EQ(registry.FindCamera("Test Camera B"), 0u);
  OnModal(QStringLiteral("QvCameraSelectionDlg"), [&](QDialog& dialog) {
    EXPECT_TRUE(Items(dialog).isEmpty());
    EXPECT_FALSE(FindAs<QPushButton>(&dialog, QStringLiteral("1"))->isEnabled());
    Press(&dialog, QStringLiteral("2"));
  });
  EXPECT_EQ(registry.SelectCamera(nullptr, 0x7F7F), QV_RESULT_NOT_FOUND);
  QvErrorInfo error;
  registry.GetErrorInfo(&error);
  EXPECT_STREQ(error.Message, "User cancelled camera selection");
  EXPECT_EQ(CurrentName(registry), "Test Camera B");
  // With the filter of A's second ID only A is offered.
  OnModal(QStringLiteral("QvCameraSelectionDlg"), [&](QDialog& dialog) {
    EXPECT_EQ(Items(dialog), QStringList{QStringLiteral("Test Camera A")});
    dialog.reject();
  });
  EXPECT_EQ(registry.SelectCamera(nullptr, 0x7300), QV_RESULT_NOT_FOUND);
}

TEST_F(SelectionDialog, TheFrameIsKeptAndTheWindowHasASmallestSize) {
  QvCameraRegistry registry;
  QRect closed;
  int gap = 0, bottom = 0;
  OnModal(QStringLiteral("QvCameraSelectionDlg"), [&](QDialog& dialog) {
    auto* list = FindAs<QListWidget>(&dialog, QStringLiteral("1014"));
    auto* ok = FindAs<QPushButton>(&dialog, QStringLiteral("1"));
    gap = ok->y() - (list->y() + list->height());
    bottom = dialog.height() - ok->y();
    // The smallest frame is 218 x 150.
    dialog.resize(100, 60);
    EXPECT_EQ(dialog.frameGeometry().size(), QSize(218, 150));
    dialog.resize(100, 400);  // each side on its own
    EXPECT_EQ(dialog.frameGeometry().width(), 218);
    dialog.resize(400, 60);
    EXPECT_EQ(dialog.frameGeometry().height(), 150);
    dialog.resize(400, 300);
    closed = dialog.frameGeometry();
    Press(&dialog, QStringLiteral("2"));
  });
  registry.SelectCamera(nullptr, 0);
  EXPECT_EQ(Settings().ReadInt("", "Select Camera Size X", -1), closed.width());
  EXPECT_EQ(Settings().ReadInt("", "Select Camera Size Y", -1), closed.height());
  EXPECT_EQ(Settings().ReadInt("", "Select Camera Pos X", -1), closed.left());

  // All four values: applied; the list grew with the window, the buttons
  // kept their distance from the bottom.
  OnModal(QStringLiteral("QvCameraSelectionDlg"), [&](QDialog& dialog) {
    EXPECT_EQ(dialog.frameGeometry().size(), closed.size());
    auto* list = FindAs<QListWidget>(&dialog, QStringLiteral("1014"));
    auto* ok = FindAs<QPushButton>(&dialog, QStringLiteral("1"));
    EXPECT_EQ(ok->y() - (list->y() + list->height()), gap);
    EXPECT_EQ(dialog.height() - ok->y(), bottom);
    EXPECT_GT(list->width(), 300);
    Press(&dialog, QStringLiteral("2"));
  });
  registry.SelectCamera(nullptr, 0);
  // One value missing: the template's size.
  Settings().WriteInt("", "Select Camera Pos Y", -1);
  OnModal(QStringLiteral("QvCameraSelectionDlg"), [&](QDialog& dialog) {
    EXPECT_NE(dialog.frameGeometry().size(), closed.size());
    Press(&dialog, QStringLiteral("2"));
  });
  registry.SelectCamera(nullptr, 0);
}

// ---- the layout helper ----

struct DialogLayoutTest : UiTest {
  QWidget* Child(int id, QRect rect) {
    auto* child = new QWidget(&parent);
    child->setObjectName(QString::number(id));
    child->setGeometry(rect);
    return child;
  }
  QWidget parent;
};

TEST_F(DialogLayoutTest, OffsetProportionalAndKeepRulesGiveTheRectanglesWorkedByHand) {
  parent.resize(200, 100);
  Child(10, QRect(10, 10, 50, 20));  // edges 10, 10, 60, 30
  Child(11, QRect(33, 85, 50, 10));  // edges 33, 85, 83, 95
  Child(12, QRect(40, 70, 30, 14));  // edges 40, 70, 70, 84
  Child(13, QRect(70, 10, 20, 20));  // edges 70, 10, 90, 30
  const QvLayoutRule rules[] = {
      {10,
       {L::LAYOUT_OFFSET, 0, L::EDGE_LEFT},
       {L::LAYOUT_OFFSET, 0, L::EDGE_TOP},
       {L::LAYOUT_OFFSET, 0, L::EDGE_RIGHT},
       {L::LAYOUT_OFFSET, 0, L::EDGE_BOTTOM}},
      {11,
       {L::LAYOUT_PROPORTIONAL, 0, L::EDGE_LEFT},
       {L::LAYOUT_OFFSET, 0, L::EDGE_TOP},
       {L::LAYOUT_PROPORTIONAL, 0, L::EDGE_RIGHT},
       {L::LAYOUT_KEEP_HEIGHT, 0, 0}},
      {12,
       {L::LAYOUT_OFFSET, 0, L::EDGE_CENTER_X},
       {L::LAYOUT_OFFSET, 0, L::EDGE_BOTTOM},
       {L::LAYOUT_KEEP_WIDTH, 0, 0},
       {L::LAYOUT_KEEP_HEIGHT, 0, 0}},
      // Left 10 to the right of control 10; its own left for the width.
      {13,
       {L::LAYOUT_OFFSET, 10, L::EDGE_RIGHT},
       {L::LAYOUT_OFFSET, 10, L::EDGE_TOP},
       {L::LAYOUT_KEEP_WIDTH, 0, 0},
       {L::LAYOUT_OFFSET, 13, L::EDGE_TOP}},
  };
  QvDialogLayout layout;
  layout.Init(&parent, nullptr, rules, 4);
  parent.resize(301, 150);
  layout.Reposition();
  // 10: right 301 + (60 - 200) = 161, bottom 150 + (30 - 100) = 80.
  EXPECT_EQ(layout.Placement(10), (L::Rect{10, 10, 161, 80}));
  // 11: left 33 x 301 / 200 = 49.665 -> 49; right (83 - 200) x 301 / 200 + 301 =
  // -176.085 -> -176 (towards zero) + 301 = 125; bottom 85 + 10.
  EXPECT_EQ(layout.Placement(11), (L::Rect{49, 85, 125, 95}));
  // 12: centre 100 -> 150: left 150 - 60 = 90; top 150 - 30 = 120; 30 x 14.
  EXPECT_EQ(layout.Placement(12), (L::Rect{90, 120, 120, 134}));
  // 13: left 161 + (70 - 60) = 171, top 10 + 0, width 20, bottom its own top + 20.
  EXPECT_EQ(layout.Placement(13), (L::Rect{171, 10, 191, 30}));
  EXPECT_EQ(parent.findChild<QWidget*>(QStringLiteral("11"))->geometry(), QRect(49, 85, 76, 10));
}

TEST_F(DialogLayoutTest, OfTwoControlsMadeToOverlapTheLaterCollapsesUnlessOneIsHiddenOrDisabled) {
  parent.resize(200, 100);
  QWidget* a = Child(1, QRect(10, 10, 50, 20));
  QWidget* b = Child(2, QRect(100, 10, 50, 20));
  const QvLayoutRule rules[] = {
      {1,
       {L::LAYOUT_OFFSET, 0, L::EDGE_LEFT},
       {L::LAYOUT_OFFSET, 0, L::EDGE_TOP},
       {L::LAYOUT_KEEP_WIDTH, 0, 0},
       {L::LAYOUT_KEEP_HEIGHT, 0, 0}},
      {2,
       {L::LAYOUT_OFFSET, 0, L::EDGE_RIGHT},
       {L::LAYOUT_OFFSET, 0, L::EDGE_TOP},
       {L::LAYOUT_KEEP_WIDTH, 0, 0},
       {L::LAYOUT_KEEP_HEIGHT, 0, 0}},
  };
  QvDialogLayout layout;
  layout.Init(&parent, nullptr, rules, 2);
  parent.resize(120, 100);  // b's left: 120 + (100 - 200) = 20, inside a
  layout.Reposition();
  EXPECT_EQ(layout.Placement(1), (L::Rect{10, 10, 60, 30}));
  EXPECT_EQ(layout.Placement(2), L::Rect{});
  EXPECT_TRUE(b->geometry().isEmpty());
  b->setEnabled(false);
  layout.Reposition();
  EXPECT_EQ(layout.Placement(2), (L::Rect{20, 10, 70, 30}));
  b->setEnabled(true);
  a->hide();
  layout.Reposition();
  EXPECT_EQ(layout.Placement(2), (L::Rect{20, 10, 70, 30}));
  // Apart again: nothing collapses.
  a->show();
  parent.resize(200, 100);
  layout.Reposition();
  EXPECT_EQ(layout.Placement(2), (L::Rect{100, 10, 150, 30}));
}

}  // namespace
