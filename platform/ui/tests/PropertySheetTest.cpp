// The property sheet offscreen: pages made on their first show, validation
// on leaving a page, OK and Apply over the pages shown in sheet order, the
// failing page kept current, Apply enabled by a change only.

#include <gtest/gtest.h>

#include <QImage>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <set>
#include <string>
#include <vector>

#include "PropertyPage.h"
#include "PropertySheet.h"
#include "SheetTabBar.h"
#include "UiTest.h"

namespace {

using namespace qv::ui;
using namespace qv::ui::testing;

// A page that logs what the sheet asks of it and answers as told.
class LoggingPage : public PropertyPage {
 public:
  LoggingPage(const char* name, std::vector<std::string>& log) : PropertyPage(QString::fromLatin1(name)), log_(log) {
    setFixedSize(200, 100);
  }
  bool validates = true;
  bool applies = true;

 protected:
  void OnInitDialog() override { Log("init"); }
  bool OnSetActive() override {
    Log("active");
    return true;
  }
  bool OnKillActive() override {
    Log("kill");
    return validates;
  }
  bool OnApply() override {
    Log(Sheet()->IsApplyByOK() ? "apply-ok" : "apply");
    return applies;
  }
  void OnReset() override { Log("reset"); }

 private:
  void Log(const char* what) { log_.push_back(Caption().toStdString() + ":" + what); }
  std::vector<std::string>& log_;
};

struct PropertySheetTest : UiTest {
  void Make(int pages, int start = 0) {
    sheet = std::make_unique<PropertySheet>(QStringLiteral("Sheet"));
    for (int i = 0; i < pages; ++i) {
      static const char* names[] = {"A", "B", "C"};
      page[i] = new LoggingPage(names[i], log);
      sheet->AddPage(page[i]);
    }
    sheet->SetStartPage(start);
  }
  // Runs the sheet; `script` acts inside its modal run.
  int Run(std::function<void(QDialog&)> script) {
    OnModal(QStringLiteral("PropertySheet"), std::move(script));
    return ui.RunModal(*sheet);
  }
  std::vector<std::string> Take() { return std::exchange(log, {}); }

  std::vector<std::string> log;
  std::unique_ptr<PropertySheet> sheet;
  LoggingPage* page[3] = {};
};

TEST_F(PropertySheetTest, PagesAreMadeOnFirstShowAndLeftOnlyWhenValid) {
  Make(3, 1);
  sheet->setObjectName(QStringLiteral("PropertySheet"));
  const int result = Run([&](QDialog&) {
    EXPECT_EQ(Take(), (std::vector<std::string>{"B:init", "B:active"}));
    page[1]->validates = false;
    EXPECT_FALSE(sheet->SetActivePage(2));
    EXPECT_EQ(sheet->ActiveIndex(), 1);
    EXPECT_EQ(sheet->Tabs()->currentIndex(), 1);
    page[1]->validates = true;
    sheet->Tabs()->setCurrentIndex(2);  // as a click on the tab
    EXPECT_EQ(sheet->ActiveIndex(), 2);
    EXPECT_EQ(Take(), (std::vector<std::string>{"B:kill", "B:kill", "C:init", "C:active"}));
    EXPECT_TRUE(Press(sheet.get(), QStringLiteral("IDCANCEL")));
  });
  EXPECT_EQ(result, QDialog::Rejected);
  // Page A was never shown: it is neither applied nor reset.
  EXPECT_EQ(Take(), (std::vector<std::string>{"B:reset", "C:reset"}));
}

TEST_F(PropertySheetTest, OkAppliesThePagesShownInSheetOrderAndStaysOnAFailingPage) {
  Make(3, 2);
  sheet->setObjectName(QStringLiteral("PropertySheet"));
  const int result = Run([&](QDialog&) {
    sheet->SetActivePage(0);
    Take();
    page[0]->applies = false;
    EXPECT_TRUE(Press(sheet.get(), QStringLiteral("IDOK")));
    // Validated, then A failed: C is not applied and A stays current.
    EXPECT_EQ(Take(), (std::vector<std::string>{"A:kill", "A:apply-ok", "A:active"}));
    EXPECT_TRUE(sheet->isVisible());
    page[0]->applies = true;
    sheet->SetActivePage(2);
    page[0]->applies = false;
    Take();
    EXPECT_TRUE(Press(sheet.get(), QStringLiteral("IDOK")));
    // The failing page becomes current.
    EXPECT_EQ(Take(), (std::vector<std::string>{"C:kill", "A:apply-ok", "A:active"}));
    EXPECT_EQ(sheet->ActiveIndex(), 0);
    page[0]->applies = true;
    EXPECT_TRUE(Press(sheet.get(), QStringLiteral("IDOK")));
    EXPECT_EQ(Take(), (std::vector<std::string>{"A:kill", "A:apply-ok", "C:apply-ok"}));
  });
  EXPECT_EQ(result, QDialog::Accepted);
  EXPECT_TRUE(Take().empty());
}

TEST_F(PropertySheetTest, ApplyIsEnabledByAChangeAndActivatesTheCurrentPageAgain) {
  Make(2);
  sheet->setObjectName(QStringLiteral("PropertySheet"));
  Run([&](QDialog&) {
    EXPECT_FALSE(sheet->ApplyButton()->isEnabled());
    page[0]->SetModified(true);
    EXPECT_TRUE(sheet->ApplyButton()->isEnabled());
    Take();
    EXPECT_TRUE(Press(sheet.get(), QStringLiteral("ID_APPLY_NOW")));
    EXPECT_EQ(Take(), (std::vector<std::string>{"A:kill", "A:apply", "A:active"}));
    EXPECT_FALSE(sheet->ApplyButton()->isEnabled());
    EXPECT_FALSE(page[0]->IsModified());
    // A failed apply keeps the mark.
    page[0]->SetModified(true);
    page[0]->applies = false;
    EXPECT_TRUE(Press(sheet.get(), QStringLiteral("ID_APPLY_NOW")));
    EXPECT_TRUE(sheet->ApplyButton()->isEnabled());
    sheet->reject();
  });
}

}  // namespace

namespace {

// More pages than the bar holds: the bar scrolls with its arrows, every
// caption it shows is whole, a tab cut by the arrows is neither drawn nor
// taken by a click, and scrolling brings each tab in whole.
TEST_F(PropertySheetTest, TabsThatDoNotFitScrollAndShowWholeCaptions) {
  std::vector<std::string> log;
  PropertySheet sheet(QStringLiteral("Sheet"));
  sheet.setObjectName(QStringLiteral("PropertySheet"));
  const char* captions[] = {"Grabber Settings", "Image Settings", "GPIO Look-up Table", "GPIO Function Select",
                            "GPIO Control Bits", "Pulse Generator", "Camera Properties"};
  for (const char* caption : captions) sheet.AddPage(new LoggingPage(caption, log));
  sheet.show();
  auto* bar = qobject_cast<SheetTabBar*>(sheet.Tabs()->tabBar());
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->elideMode(), Qt::ElideNone);
  ASSERT_LT(bar->VisibleRight(), bar->width()) << "the arrows are shown";

  std::set<int> seenWhole;
  for (int step = 0; step < 10; ++step) {
    QImage image = bar->grab().toImage();
    for (int i = 0; i < bar->count(); ++i) {
      const QRect r = bar->tabRect(i);
      EXPECT_GE(r.width(), bar->fontMetrics().horizontalAdvance(bar->tabText(i))) << captions[i];
      if (bar->IsShownWhole(i)) {
        seenWhole.insert(i);
        continue;
      }
      // A tab cut by the arrows: its part in view is blank, and a click on
      // it changes nothing.
      const int left = std::max(r.left(), 0) + 1, right = std::min(r.right(), bar->VisibleRight() - 1) - 1;
      if (left >= right) continue;
      const QRgb blank = image.pixel(left, r.center().y());
      for (int x = left; x <= right; ++x)
        for (int y = r.top() + 1; y < r.bottom(); ++y)
          ASSERT_EQ(image.pixel(x, y), blank) << captions[i] << " drawn at " << x << "," << y;
      const int before = bar->currentIndex();
      QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint((left + right) / 2, r.center().y()));
      EXPECT_EQ(bar->currentIndex(), before) << captions[i];
    }
    if (step == 0) Screenshot(&sheet, QStringLiteral("property-sheet-tabs"));
    // The right arrow scrolls on.
    for (QToolButton* arrow : bar->findChildren<QToolButton*>()) {
      if (arrow->arrowType() == Qt::RightArrow && arrow->isEnabled()) arrow->click();
    }
  }
  EXPECT_EQ(seenWhole.size(), 7u) << "every tab comes in whole";
  Screenshot(&sheet, QStringLiteral("property-sheet-tabs-last"));
  // A page made current (as by the keyboard) is brought in whole.
  sheet.Tabs()->setCurrentIndex(1);
  EXPECT_TRUE(bar->IsShownWhole(1));
  sheet.Tabs()->setCurrentIndex(6);
  EXPECT_TRUE(bar->IsShownWhole(6));
}

}  // namespace

TEST_F(PropertySheetTest, DeletingThePagesAsksNothingOfThemAndLeavesNoCurrentPage) {
  Make(3, 1);
  sheet->show();
  sheet->SetActivePage(2);
  Take();
  QPointer<QWidget> first(page[0]);
  sheet->DeletePages();
  EXPECT_TRUE(first.isNull());
  EXPECT_EQ(sheet->PageCount(), 0);
  EXPECT_EQ(sheet->ActiveIndex(), -1);
  EXPECT_EQ(sheet->Tabs()->count(), 0);
  EXPECT_TRUE(Take().empty());
  EXPECT_FALSE(sheet->ApplyButton()->isEnabled());
}
