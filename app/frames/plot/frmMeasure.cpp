/*
 * Builds the small measuring window and turns a line length in pixels into a distance text. The
 * length goes into the shared state of modMeasure, which scales it and stores the text; lblResult
 * is created here but not written. Closing takes two steps: the click handler clears the main
 * window's label and logs, then a zero timer unloads the form, and the unload asks the picture to
 * repaint.
 */
#include "plot/frmMeasure.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include "AppState.h"
#include "DesktopKeys.h"
#include "ControlRef.h"
#include "FormControls.h"
#include "help/HelpContextId.h"
#include "log/LogEntry.h"
#include "neighbours/MainWindow.h"
#include "neighbours/Neighbours.h"
#include "neighbours/PictureView.h"
#include "plot/modMeasure.h"

namespace {

// The text of the menu item that opens the dialog ("Measure distance ...").
constexpr int kMenuText = 33;

// The dialog is titled as the item that opens it, without the item's
// ellipsis and access key.
QString TitleFromMenuText(const std::string& text) {
  QString title = QString::fromStdString(text).remove(QLatin1Char('&')).trimmed();
  while (title.endsWith(QLatin1Char('.'))) title.chop(1);
  // The second trim takes the blank that stood before the dots: "&Measure distance ..." becomes
  // "Measure distance " and then "Measure distance".
  return title.trimmed();
}

}  // namespace

frmMeasure::frmMeasure() : WidgetForm("frmMeasure") {}

std::unique_ptr<QWidget> frmMeasure::CreateWidget() {
  auto widget = std::make_unique<QWidget>();
  widget->setWindowFlag(Qt::Window);
  widget->setFixedSize(260, 170);
  widget->setWindowTitle(TitleFromMenuText(LangText(kMenuText)));
  // Each control is given a parent, so Qt deletes it together with the widget and the raw pointers
  // need no cleanup.
  auto* method = new QGroupBox(widget.get());
  method->setObjectName("fraMeasureMethod");
  method->setGeometry(8, 6, 120, 70);
  const char* methods[] = {"line", "points"};
  for (int i = 0; i < 2; ++i) {
    auto* option = new QRadioButton(methods[i], method);
    qv::ui::NameControl(option, "optMeasureMethod", i);
    option->setGeometry(8, 10 + 26 * i, 100, 22);
    option->setChecked(i == 0);
  }
  auto* calibrate = new QLineEdit("1.0", widget.get());
  calibrate->setObjectName("txtCalibrate");
  calibrate->setGeometry(140, 12, 110, 22);
  auto* calibrateButton = new QPushButton("Calibrate", widget.get());
  calibrateButton->setObjectName("cmdCalibrate");
  calibrateButton->setGeometry(140, 42, 110, 26);
  auto* distance = new QPushButton("Distance", widget.get());
  distance->setObjectName("cmdCalcDist");
  distance->setGeometry(8, 86, 120, 26);
  auto* result = new QLabel(widget.get());
  result->setObjectName("lblResult");
  result->setGeometry(140, 90, 70, 20);
  auto* dimension = new QLabel("[mm]", widget.get());
  dimension->setObjectName("lblResultDim");
  dimension->setGeometry(214, 90, 40, 20);
  auto* close = new QPushButton(QString::fromStdString(LangText(0)), widget.get());
  close->setObjectName("cmdClose");
  qv::ui::MarkCancelButton(*close);  // Esc closes the dialog
  close->setGeometry(8, 132, 120, 28);
  auto* help = new QPushButton("Help", widget.get());
  help->setObjectName("cmdHelp");
  help->setGeometry(140, 132, 110, 28);
  QObject::connect(close, &QPushButton::clicked, close, [this] {
    cmdClose_Click();
    // The unload waits for the event loop, so the button is not torn down while its own clicked
    // signal is still being delivered.
    QTimer::singleShot(0, [this] { Unload(); });
  });
  QObject::connect(help, &QPushButton::clicked, help, [this] { cmdHelp_Click(); });
  return widget;
}

// Updates only the shared measuring state. The profile window takes the new text from there at its
// next Sync().
void frmMeasure::ShowMeasuringResults(int32_t lnglen) {
  modMeasure::Measure().glngMeasurePixels = lnglen;
  modMeasure::ShowMeasuredDistance();
}

void frmMeasure::cmdClose_Click() {
  Main().SetMeasureResultLabel("");
  KGRAB::WriteLogEntry("unload frmMeasure", -1);
}

void frmMeasure::cmdHelp_Click() {
  // Without a loaded widget there is no control to ask, so the help call gets context 0.
  const uint32_t id = IsLoaded() ? qv::ui::ControlRef(Widget()).HelpContextID() : 0;
  extdlls::ShowHelpContext(App().gstrHelpFile, static_cast<int32_t>(id));
}

void frmMeasure::OnUnload() {
  try {
    Picture().Refresh();
  } catch (const std::exception&) {
    // A picture that cannot repaint keeps its last look.
  }
}
