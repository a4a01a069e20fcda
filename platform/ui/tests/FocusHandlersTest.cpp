// The focus handlers of a click: after its press, in their order, before
// the click's own handler.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFocusEvent>
#include <string>
#include <vector>

#include "FocusHandlers.h"

namespace {

using qv::ui::FocusHandlers;

TEST(FocusHandlersTest, AMouseFocusChangeRunsItsHandlersAfterThePressAndBeforeTheClick) {
  QObject window;
  auto* focus = new FocusHandlers(&window);
  std::vector<std::string> ran;
  auto note = [&ran](const char* what) { return [&ran, what] { ran.push_back(what); }; };
  const QFocusEvent out(QEvent::FocusOut, Qt::MouseFocusReason);
  const QFocusEvent in(QEvent::FocusIn, Qt::MouseFocusReason);
  const QFocusEvent tab(QEvent::FocusOut, Qt::TabFocusReason);

  focus->Handle(out, note("lost"));
  focus->Handle(in, note("got"));
  EXPECT_TRUE(ran.empty()) << "nothing inside the press";
  focus->RunWaiting();  // the click's handler runs them first
  ran.push_back("click");
  EXPECT_EQ(ran, (std::vector<std::string>{"lost", "got", "click"}));

  // Left to the event loop they run too, once; a key's change (Tab) at
  // once, after the ones that wait.
  ran.clear();
  focus->Handle(out, note("lost"));
  focus->Handle(tab, note("tab"));
  EXPECT_EQ(ran, (std::vector<std::string>{"lost", "tab"}));
  focus->Handle(out, note("later"));
  QCoreApplication::processEvents();
  QCoreApplication::processEvents();
  EXPECT_EQ(ran, (std::vector<std::string>{"lost", "tab", "later"}));

  // A handler that lets events run starts none inside itself.
  ran.clear();
  focus->Handle(out, [&] {
    ran.push_back("outer");
    QCoreApplication::processEvents();
    focus->RunWaiting();
    ran.push_back("outer done");
  });
  focus->Handle(in, note("inner"));
  QCoreApplication::processEvents();
  EXPECT_EQ(ran, (std::vector<std::string>{"outer", "outer done", "inner"}));

  // One that closes the window ends the run.
  ran.clear();
  focus->Handle(out, [&] { delete focus; });
  focus->Handle(in, note("never"));
  QCoreApplication::processEvents();
  EXPECT_TRUE(ran.empty());
  EXPECT_TRUE(window.children().isEmpty());
}

}  // namespace
