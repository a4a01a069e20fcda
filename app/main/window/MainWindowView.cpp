/*
 * Shows the main window's model in Qt widgets and turns the user's input into calls of the form's
 * procedures. The constructor builds menus, widgets and a list of entries once from the model's
 * names; afterwards Sync copies the model's properties to the widgets and skips what has not
 * changed since it was last shown. Input runs the other way: signals and filtered events are told
 * apart by control name, a new slider or check box value is written to the model, and then the
 * handler is called. m_syncing joins the two directions, since it keeps the signals that Sync
 * itself sets off from being taken for moves of the user. The model measures in twips and the
 * widgets in pixels, so measures are converted here in both directions.
 */
#include "window/MainWindowView.h"

#include <QAction>
#include <QCloseEvent>
#include <QApplication>
#include <QIcon>
#include <QKeyEvent>
#include <QKeySequence>
#include <QCheckBox>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QLinearGradient>
#include <QPainter>
#include <QPolygonF>
#include <QProgressBar>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollBar>
#include <QStatusBar>
#include <QStyle>
#include <algorithm>
#include <optional>

#include "AppState.h"
#include "CommonSlider.h"
#include "ComponentFactory.h"
#include "ControlWidgetTree.h"
#include "log/LogEntry.h"
#include "VirtualKeys.h"
#include "menus/KeyMap.h"
#include "menus/FileMenus.h"
#include "menus/MenuCommands.h"
#include "navigation/FrameNavigation.h"
#include "picture/PictureInteraction.h"
#include "vb/VbError.h"
#include "window/frmMain.h"

namespace {

using Kind = MainWindowModel::Kind;
using qv::ui::ControlWidgetTree;

// The division drops the remainder, so a measure smaller than one pixel becomes 0 and a converted
// measure can fall short by a part of a pixel.
int Px(int32_t twips) { return twips / MainWindowView::TWIPS_PER_PIXEL; }

// A colour value 0x00BBGGRR, or a system colour (0x800000nn) of the palette.
QColor ColorOf(uint32_t value, const QPalette& palette) {
  // Only the low byte 0x0F is told apart among the system colours: 0x8000000F gives the palette's
  // button face, and any other one, such as 0x80000012, its button text.
  if (!ControlWidgetTree::SystemColour(value)) return ControlWidgetTree::Colour(value);
  return (value & 0xFF) == 0x0F ? palette.color(QPalette::Button) : palette.color(QPalette::ButtonText);
}

// The style's media picture of a toolbar button; none for the pictures
// drawn here (record, camera, connection).
std::optional<QStyle::StandardPixmap> MediaPictureOf(const std::string& holder) {
  // The order of the tests matters: "imgStepBack" also contains "Back" and would get the seek
  // picture if the shorter word were tried first. "imgdis1Back" does not contain "StepBack" and is
  // therefore named in full; the forward pictures follow the same pattern.
  if (holder.find("StepBack") != std::string::npos || holder == "imgdis1Back") return QStyle::SP_MediaSkipBackward;
  if (holder.find("Back") != std::string::npos) return QStyle::SP_MediaSeekBackward;
  if (holder.find("StepForward") != std::string::npos || holder == "imgdis1Forward")
    return QStyle::SP_MediaSkipForward;
  if (holder.find("Forward") != std::string::npos) return QStyle::SP_MediaSeekForward;
  if (holder.find("Stop") != std::string::npos) return QStyle::SP_MediaStop;
  if (holder.find("Live") != std::string::npos) return QStyle::SP_MediaPlay;
  // No style picture fits, which makes DrawPicture turn to DrawOwnPicture.
  return std::nullopt;
}

// The record button's red dot and the camera of the frame-source picture.
void DrawOwnPicture(QPainter& p, const std::string& holder, bool disabled) {
  // The coordinates below belong to the 32 by 32 pixel picture DrawPicture makes. A name that
  // matches no branch adds nothing here, so the connection pictures remain a plain coloured face
  // with a frame.
  p.setRenderHint(QPainter::Antialiasing);
  if (holder.find("StartRecord") != std::string::npos || holder == "imgdisimgStandby") {
    p.setPen(Qt::NoPen);
    p.setBrush(disabled ? QColor(175, 175, 175) : QColor(210, 30, 30));
    p.drawEllipse(QRectF(8, 8, 16, 16));
  } else if (holder == "imgSrcCamera") {
    p.setPen(QPen(QColor(40, 40, 40), 1.5));
    p.setBrush(QColor(90, 90, 100));
    p.drawRoundedRect(QRectF(5, 11, 22, 14), 2, 2);
    p.drawRect(QRectF(10, 8, 7, 3));
    p.setBrush(QColor(170, 200, 230));
    p.drawEllipse(QRectF(12, 13, 10, 10));
  } else if (holder == "imgSrcFile") {
    // A page with its corner folded: bitmap files.
    p.setPen(QPen(QColor(40, 40, 40), 1.5));
    p.setBrush(Qt::white);
    p.drawPolygon(QPolygonF({QPointF(8, 5), QPointF(19, 5), QPointF(24, 10), QPointF(24, 27), QPointF(8, 27)}));
    p.drawPolyline(QPolygonF({QPointF(19, 5), QPointF(19, 10), QPointF(24, 10)}));
  } else if (holder == "ImageRaw") {
    // A strip of film: a recording file.
    p.setPen(QPen(QColor(40, 40, 40), 1.5));
    p.setBrush(QColor(70, 60, 50));
    p.drawRect(QRectF(6, 8, 20, 16));
    p.setBrush(QColor(220, 200, 150));
    p.drawRect(QRectF(10, 12, 5, 8));
    p.drawRect(QRectF(17, 12, 5, 8));
  } else if (holder == "imgSD") {
    // A memory card with its cut corner.
    p.setPen(QPen(QColor(40, 40, 40), 1.5));
    p.setBrush(QColor(40, 80, 160));
    p.drawPolygon(QPolygonF({QPointF(9, 5), QPointF(24, 5), QPointF(24, 27), QPointF(8, 27), QPointF(8, 10),
                             QPointF(9, 9)}));
    p.setBrush(QColor(230, 190, 60));
    // Four contacts at x = 11, 14, 17 and 20, each 2 pixels wide with a gap of 1.
    for (int x = 11; x <= 20; x += 3) p.drawRect(QRectF(x, 7, 2, 4));
  }
}

// Builds a holder's picture from its name alone: the ending "Down" gives the pressed look, the
// beginning "imgdis" the disabled one. The face and frame are painted first, then either the
// style's media icon or a drawing of its own goes on top. The size test comes before the
// comparison because size() - 4 would wrap round for a shorter name.
QPixmap DrawPicture(const std::string& holder) {
  QPixmap pixmap(32, 32);
  const bool down = holder.size() > 4 && holder.compare(holder.size() - 4, 4, "Down") == 0;
  const bool disabled = holder.rfind("imgdis", 0) == 0;
  QColor face = down ? QColor(150, 170, 200) : disabled ? QColor(215, 215, 215) : QColor(235, 235, 235);
  // For the connection pictures the face colour carries the meaning, so it replaces the face
  // chosen above: green for imgConnected, red for imgConnectedNot, and yellow for any other name
  // with this beginning.
  if (holder.rfind("imgConnect", 0) == 0) {
    face = holder == "imgConnected" ? QColor(60, 170, 60) : holder == "imgConnectedNot" ? QColor(200, 60, 60)
                                                                                          : QColor(230, 190, 40);
  }
  pixmap.fill(face);
  QPainter p(&pixmap);
  p.setPen(down ? QColor(40, 40, 90) : QColor(120, 120, 120));
  // A one-pixel pen draws a rectangle one pixel wider and higher than its size, so 31 reaches the
  // last row and column of the 32. The pressed picture gets a second line just inside the first.
  p.drawRect(0, 0, 31, 31);
  if (down) p.drawRect(1, 1, 29, 29);
  if (const auto media = MediaPictureOf(holder)) {
    const QIcon icon = QApplication::style()->standardIcon(*media);
    // A 24 pixel icon at 4, 4 leaves the same 4 pixel edge on each side of the 32 pixel picture.
    p.drawPixmap(4, 4, icon.pixmap(QSize(24, 24), disabled ? QIcon::Disabled : QIcon::Normal));
  } else {
    DrawOwnPicture(p, holder, disabled);
  }
  return pixmap;
}

// The small pictures beside the zoom and display sliders: a magnifier, a
// sun (brightness), a half-dark disc (contrast) and a grey ramp (contrast
// base); the magnifier on green while the picture fits the window. A
// click on one sets its slider back.
bool IsSliderPicture(const std::string& name) {
  // BuildControls asks this to decide whether a picture box becomes a label with a drawn picture
  // or a plain frame.
  return name == "picZoomText" || name == "picBrightText" || name == "picContrastText" ||
         name == "picContrastBaseText";
}

// The final branch draws the grey ramp for any name not tested before it, so a new slider picture
// needs its own branch here as well as its name in IsSliderPicture. The green face is asked for
// with picZoomText.
QPixmap DrawSliderPicture(const std::string& name, bool green = false) {
  QPixmap pixmap(20, 20);
  pixmap.fill(green ? QColor(120, 210, 120) : QColor(235, 235, 235));
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  const QColor ink(40, 40, 40);
  if (name == "picZoomText") {
    p.setPen(QPen(ink, 2));
    p.drawEllipse(QRectF(3, 3, 10, 10));
    p.drawLine(QPointF(12, 12), QPointF(17, 17));
  } else if (name == "picBrightText") {
    p.setPen(QPen(QColor(200, 140, 0), 1.5));
    // Eight rays, 45 degrees apart, run from 5.5 to 8.5 pixels off the centre. Save and restore
    // undo each turn, so the angle counts from upright every time: i = 2 gives 90 degrees and not
    // the sum of the turns before it.
    for (int i = 0; i < 8; ++i) {
      p.save();
      p.translate(10, 10);
      p.rotate(45.0 * i);
      p.drawLine(QPointF(0, 5.5), QPointF(0, 8.5));
      p.restore();
    }
    p.setBrush(QColor(250, 200, 30));
    p.drawEllipse(QRectF(6, 6, 8, 8));
  } else if (name == "picContrastText") {
    p.setPen(QPen(ink, 1.2));
    p.setBrush(Qt::white);
    p.drawEllipse(QRectF(3, 3, 14, 14));
    p.setBrush(ink);
    // Qt counts pie angles in sixteenths of a degree, counterclockwise from three o'clock.
    // Starting at 90 degrees and spanning 180 therefore fills the left half.
    p.drawPie(QRectF(3, 3, 14, 14), 90 * 16, 180 * 16);
  } else {
    QLinearGradient ramp(2, 0, 18, 0);
    ramp.setColorAt(0, Qt::black);
    ramp.setColorAt(1, Qt::white);
    p.setPen(QPen(ink, 1));
    p.setBrush(ramp);
    p.drawRect(QRectF(2.5, 6.5, 15, 7));
  }
  return pixmap;
}

// A menu or item without a caption shows its key less the first three letters, so "mnuLive" reads
// "Live". A key shorter than three letters would make substr throw; other kinds of control simply
// get an empty text.
QString CaptionOf(const MainWindowModel::Control& c) {
  if (!c.caption.empty()) return QString::fromStdString(c.caption);
  if (c.kind == Kind::Menu || c.kind == Kind::MenuItem) return QString::fromStdString(SetupControls::Key(c.name, c.index).substr(3));
  return {};
}

}  // namespace

MainWindowView::MainWindowView(frmMain& form) : m_form(form) {
  setObjectName("frmMain");
  m_client = new QWidget(this);
  m_client->setObjectName("frmMainClient");
  setCentralWidget(m_client);
  BuildMenus();
  BuildControls();
  // Has to follow BuildMenus and BuildControls, because it looks up each name in the maps those
  // two fill.
  BuildEntries();
  // The window sees every key before the focused control.
  QApplication::instance()->installEventFilter(this);
  // A shortcut triggers the same action as a click on the item, so both arrive in OnAction. An
  // item the model does not have is passed over.
  for (const auto& [item, key] : {std::pair{"mnuStartHelp", Qt::Key_F1}, std::pair{"mnuStartRecord", Qt::Key_F5},
                                  std::pair{"mnuStop", Qt::Key_F12}}) {
    if (auto it = m_actions.find(item); it != m_actions.end()) it->second->setShortcut(QKeySequence(key));
  }
  // The zoom text lies over the picture's corner, the read-error and
  // recording line and the image-marker error line over its top.
  for (const char* over : {"txtZoom", "LBLiNFO", "lblTestAusgaben"})
    if (QWidget* w = Widget(over)) w->raise();
  setContentsMargins(BORDER_PIXELS, 0, BORDER_PIXELS, 0);
  // The width goes first, as ApplyWindowHeight asks the menu bar how high it is at the window's
  // present width.
  resize(Px(form.Model().width), height());
  ApplyWindowHeight(form.Model().height);
  // No entry counts as shown yet, so this first run writes every one of them.
  Sync();
}

void MainWindowView::BuildMenus() {
  MainWindowModel& m = m_form.Model();
  for (const std::string& name : m.Names()) {
    const auto& c = m(name);
    if (c.kind == Kind::Menu) {
      QMenu* menu = menuBar()->addMenu(CaptionOf(c));
      menu->setObjectName(QString::fromStdString(name));
      menu->menuAction()->setObjectName(QString::fromStdString(name));
      m_menus[name] = menu;
    } else if (c.kind == Kind::MenuItem) {
      QMenu* menu = m_menus.at(c.parent);
      QAction* action = menu->addAction(CaptionOf(c));
      action->setObjectName(QString::fromStdString(name));
      // The name is captured by value, so the connection does not depend on the loop's reference.
      connect(action, &QAction::triggered, this, [this, name] { OnAction(name); });
      m_actions[name] = action;
    }
  }
}

// Draws the pictures of the holders first, then creates the widgets in the order of the inventory.
// A container has to be listed before what it holds, because m_widgets.at throws for a parent not
// built yet; a control without a parent goes straight into the client area. Menus, menu items and
// timers are left out. Position, text and state are not set here but by the first Sync.
void MainWindowView::BuildControls() {
  MainWindowModel& m = m_form.Model();
  for (const std::string& name : m.Names()) {
    const auto& c = m(name);
    if (c.kind == Kind::Menu || c.kind == Kind::MenuItem || c.kind == Kind::Timer) continue;
    if (c.kind == Kind::PictureHolder) m_pictures[name] = DrawPicture(name);
  }
  for (const std::string& name : m.Names()) {
    const auto& c = m(name);
    if (c.kind == Kind::Menu || c.kind == Kind::MenuItem || c.kind == Kind::Timer) continue;
    QWidget* parent = c.parent.empty() ? m_client : m_widgets.at(c.parent);
    QWidget* w = nullptr;
    switch (c.kind) {
      case Kind::Menu:
      case Kind::MenuItem:
      case Kind::Timer:
        continue;
      case Kind::Image:
      case Kind::PictureHolder:
      case Kind::Label:
        w = new QLabel(parent);
        break;
      case Kind::Button:
        w = new QPushButton(parent);
        connect(static_cast<QPushButton*>(w), &QPushButton::clicked, this, [this, name] { OnAction(name); });
        break;
      case Kind::CheckBox:
        w = new QCheckBox(parent);
        // clicked is sent for the user's clicks but not for setChecked, so Sync can set the box
        // without starting its handler. The new state is stored before OnAction, so that the
        // handler finds it in the model.
        connect(static_cast<QCheckBox*>(w), &QCheckBox::clicked, this, [this, name](bool checked) {
          m_form.Model()(name).value = checked ? 1 : 0;
          OnAction(name);
        });
        break;
      case Kind::TextBox:
        w = new QLineEdit(parent);
        break;
      case Kind::Slider:
        // hsbFrame is a CommonSlider because it also shows a selected range. The other sliders are
        // scroll bars, horizontal if the name begins with "hsb" and vertical otherwise.
        if (name == "hsbFrame") {
          w = new qv::ui::CommonSlider(Qt::Horizontal, parent);
        } else {
          w = new QScrollBar(name.rfind("hsb", 0) == 0 ? Qt::Horizontal : Qt::Vertical, parent);
        }
        ConnectSlider(name, w);
        break;
      case Kind::ProgressBar:
        w = new QProgressBar(parent);
        static_cast<QProgressBar*>(w)->setTextVisible(false);
        break;
      case Kind::StatusBar: {
        auto* bar = new QStatusBar(parent);
        bar->setSizeGripEnabled(false);
        // The panels count from 1, so entry 0 of m_panels is left unused. eventFilter takes the
        // panel's number from the last character of this object name, which works for one digit.
        // The stretch of 1 gives the third panel the width the other two leave.
        for (int i = 1; i <= 3; ++i) {
          m_panels[i] = new QLabel(bar);
          m_panels[i]->setObjectName(QString("StatusBar1Panel%1").arg(i));
          bar->addWidget(m_panels[i], i == 3 ? 1 : 0);
        }
        w = bar;
        break;
      }
      case Kind::PictureBox:
        if (IsSliderPicture(name)) {
          m_pictures[name] = DrawSliderPicture(name);
          // The zoom picture is kept a second time under "picZoomTextGreen"; SyncWidget takes that
          // one while the model's picture is "imgZoomGreen".
          if (name == "picZoomText") m_pictures[name + "Green"] = DrawSliderPicture(name, true);
          w = new QLabel(parent);
          static_cast<QLabel*>(w)->setAlignment(Qt::AlignCenter);
          break;
        }
        [[fallthrough]];
      case Kind::Control:
      default: {
        // If the picture control can be created, the break leaves the switch with it; otherwise
        // the code goes on to the dark frame, so that the name Pictor1 has a widget either way.
        if (name == "Pictor1") {
          w = MakePictor(parent);
          if (w != nullptr) break;
        }
        auto* frame = new QFrame(parent);
        if (name == "Pictor1") {
          // Until the picture control is there, a dark placeholder of its name.
          frame->setAutoFillBackground(true);
          QPalette palette = frame->palette();
          palette.setColor(QPalette::Window, QColor(32, 32, 32));
          frame->setPalette(palette);
        } else if (name == "picToolBar" || name == "picRingInfo") {
          frame->setFrameShape(QFrame::StyledPanel);
        }
        w = frame;
        break;
      }
    }
    // eventFilter reads this object name to find out which control was clicked, so it has to be
    // exactly the model's key.
    w->setObjectName(QString::fromStdString(name));
    m_widgets[name] = w;
  }
}

namespace {

// The properties of a control Sync shows.
bool SameOnScreen(const MainWindowModel::Control& a, const MainWindowModel::Control& b) {
  // Sync skips an entry when this returns true. A property newly shown by SyncEntry or SyncWidget
  // has to be added here too, or a change to it alone would not reach the screen.
  return a.caption == b.caption && a.enabled == b.enabled && a.visible == b.visible && a.checked == b.checked &&
         a.left == b.left && a.top == b.top && a.width == b.width && a.height == b.height && a.toolTip == b.toolTip &&
         a.picture == b.picture && a.foreColor == b.foreColor && a.backColor == b.backColor && a.value == b.value &&
         a.min == b.min && a.max == b.max && a.smallChange == b.smallChange && a.largeChange == b.largeChange &&
         a.selStart == b.selStart && a.selLength == b.selLength;
}

}  // namespace

// Joins each model control to the one action, menu or widget that shows it, which spares Sync the
// lookups by name. Names with none of these, such as timers, get no entry. The entries keep
// pointers into the model, so its controls must stay at their addresses for as long as the list is
// used. Building the list anew also forgets what was last shown.
void MainWindowView::BuildEntries() {
  const MainWindowModel& m = m_form.Model();
  m_entries.clear();
  m_entries.reserve(m.Names().size());
  for (const std::string& name : m.Names()) {
    Entry entry;
    entry.control = &m(name);
    if (auto a = m_actions.find(name); a != m_actions.end()) {
      entry.action = a->second;
    } else if (auto menu = m_menus.find(name); menu != m_menus.end()) {
      entry.menu = menu->second;
    } else if (auto it = m_widgets.find(name); it != m_widgets.end()) {
      entry.widget = it->second;
      // The user can change these widgets directly, so what was shown last does not tell what
      // stands on the screen now. Sync therefore passes them to SyncEntry every time.
      entry.edited = qobject_cast<QCheckBox*>(entry.widget) != nullptr ||
                     qobject_cast<QLineEdit*>(entry.widget) != nullptr ||
                     qobject_cast<qv::ui::CommonSlider*>(entry.widget) != nullptr ||
                     qobject_cast<QScrollBar*>(entry.widget) != nullptr;
    } else {
      continue;
    }
    m_entries.push_back(std::move(entry));
  }
}

// Brings the screen in line with the model. The flag's earlier value is put back at the end
// instead of false, so a Sync that runs inside another one does not lift the outer one's guard too
// soon.
void MainWindowView::Sync() {
  MainWindowModel& m = m_form.Model();
  const bool wasSyncing = m_syncing;
  m_syncing = true;
  for (Entry& entry : m_entries) {
    const auto& c = *entry.control;
    // The tool bar's panel is drawn across the window whatever its width.
    const int32_t width = entry.widget != nullptr && c.name == "picToolBar" ? std::max(c.width, m.scaleWidth) : c.width;
    // The drawn width is compared apart from the control, since the tool bar's can change with
    // scaleWidth while its own fields stay the same. With a width of 6000 and a scaleWidth of 9000
    // it is drawn 9000 wide, and the model keeps 6000.
    if (!entry.edited && entry.shown && entry.lastWidth == width && SameOnScreen(entry.last, c)) continue;
    SyncEntry(entry, width);
    entry.last = c;
    entry.lastWidth = width;
    entry.shown = true;
  }
  for (int i = 1; i <= 3; ++i) {
    const frmMain::Panel& panel = m_form.StatusPanel(i);
    ShownPanel& shown = m_shownPanels[i];
    if (shown.shown && shown.text == panel.text && shown.toolTip == panel.toolTip && shown.visible == panel.visible &&
        shown.width == panel.width)
      continue;
    // The text is set before the width because the size hint used below is measured from the new
    // text. The third panel gets no fixed width, as it fills the rest of the bar.
    m_panels[i]->setText(QString::fromStdString(panel.text));
    m_panels[i]->setToolTip(QString::fromStdString(panel.toolTip));
    m_panels[i]->setVisible(panel.visible);
    // A panel is at least as wide as its text: the design width alone cut
    // "Image: 1280x1024, 1000 Hz, *1.0" after its size.
    if (i < 3) m_panels[i]->setFixedWidth(std::max(Px(panel.width), m_panels[i]->sizeHint().width()));
    shown = ShownPanel{true, panel.text, panel.toolTip, panel.visible, panel.width};
  }
  m_syncing = wasSyncing;
}

// An entry holds one of action, menu or widget, and the first two return once they are done. The
// width matters only to a widget; it can differ from the control's own, as it does for the tool
// bar.
void MainWindowView::SyncEntry(Entry& entry, int32_t width) {
  const auto& c = *entry.control;
  if (QAction* a = entry.action) {
    a->setText(CaptionOf(c));
    a->setEnabled(c.enabled);
    a->setVisible(c.visible);
    // An item shows a check mark while it is checked and nothing else
    // (no empty box beside the items that are never checked).
    a->setCheckable(c.checked);
    a->setChecked(c.checked);
    return;
  }
  if (QMenu* menu = entry.menu) {
    menu->setTitle(CaptionOf(c));
    menu->menuAction()->setVisible(c.visible);
    menu->setEnabled(c.enabled);
    return;
  }
  SyncWidget(c, entry.widget, width);
}

// Chooses by the widget's class which of the control's properties to show. The geometry comes
// first, because the image branch scales its picture to the widget's new size, and the visibility
// comes last.
void MainWindowView::SyncWidget(const MainWindowModel::Control& c, QWidget* w, int32_t width) {
  const std::string& name = c.name;
  w->setGeometry(ControlWidgetTree::Pixels(c.left, c.top, width, c.height));
  w->setEnabled(c.enabled);
  // An empty tip in the model leaves a tip the widget already has in place.
  if (!c.toolTip.empty() || w->toolTip().isEmpty()) w->setToolTip(QString::fromStdString(c.toolTip));
  if (auto* label = qobject_cast<QLabel*>(w)) {
    if (c.kind == Kind::PictureBox) {
      auto pic = m_pictures.find(c.picture == "imgZoomGreen" ? name + "Green" : name);
      if (pic != m_pictures.end()) label->setPixmap(pic->second);
    } else if (c.kind == Kind::Image || c.kind == Kind::PictureHolder) {
      // An image names the holder whose picture it shows, while a holder uses its own name. For a
      // name not in m_pictures the label keeps what it showed before.
      auto pic = m_pictures.find(c.kind == Kind::Image ? c.picture : name);
      if (pic != m_pictures.end()) label->setPixmap(pic->second.scaled(w->size()));
    } else {
      label->setText(QString::fromStdString(c.caption));
      QPalette palette = label->palette();
      palette.setColor(QPalette::WindowText, ColorOf(c.foreColor, palette));
      label->setPalette(palette);
    }
  } else if (auto* button = qobject_cast<QPushButton*>(w)) {
    auto pic = m_pictures.find(c.picture);
    if (pic != m_pictures.end()) {
      button->setIcon(pic->second);
      // Leaves 4 pixels on each side of the icon: a button 40 pixels wide gets an icon of 32.
      button->setIconSize(QSize(Px(c.width) - 8, Px(c.height) - 8));
    } else {
      button->setText(QString::fromStdString(c.caption));
    }
    if (!ControlWidgetTree::SystemColour(c.backColor)) {
      QPalette palette = button->palette();
      palette.setColor(QPalette::Button, ColorOf(c.backColor, palette));
      button->setPalette(palette);
      button->setAutoFillBackground(true);
    }
  } else if (auto* box = qobject_cast<QCheckBox*>(w)) {
    const QString text = QString::fromStdString(c.caption);
    // Check boxes come through here at every Sync, so the text is set only if it differs.
    if (box->text() != text) box->setText(text);
    box->setChecked(c.value != 0);
  } else if (auto* slider = qobject_cast<qv::ui::CommonSlider*>(w)) {
    // Each of the slider's setters repaints it: only what differs is set.
    if (slider->Min() != c.min || slider->Max() != c.max || slider->SmallChange() != c.smallChange ||
        slider->LargeChange() != c.largeChange || slider->Value() != c.value) {
      ControlWidgetTree::SetSlider(*slider, c.min, c.max, c.smallChange, c.largeChange, c.value);
    }
    if (slider->SelStart() != c.selStart) slider->SetSelStart(c.selStart);
    // A length below 0 counts as no selection: with -1 in the model and 0 in the slider nothing is
    // set here, and the next line keeps the range switched off.
    if (slider->SelLength() != std::max(c.selLength, 0)) slider->SetSelLength(c.selLength);
    if (slider->SelectRange() != (c.selLength > 0)) slider->SetSelectRange(c.selLength > 0);
  } else if (auto* bar = qobject_cast<QScrollBar*>(w)) {
    // A bar whose Min lies above its Max (vsbZoom: Min at the top) keeps
    // its values and runs the other way (the appearance repaints the bar:
    // set when it turns).
    if (bar->invertedAppearance() != (c.min > c.max)) bar->setInvertedAppearance(c.min > c.max);
    // Turns the keys and the wheel round together with the appearance, so that they move the
    // handle the way it looks.
    bar->setInvertedControls(c.min > c.max);
    // Qt wants the lower bound first: a Min of 400 and a Max of 10 become the range 10 to 400, and
    // a value of 50 is still 50.
    bar->setRange(std::min(c.min, c.max), std::max(c.min, c.max));
    bar->setSingleStep(c.smallChange);
    bar->setPageStep(c.largeChange);
    // Set after the range, since a scroll bar forces its value into the range it has at that
    // moment. The valueChanged this may send ends in OnBarMoved at the m_syncing test.
    bar->setValue(c.value);
  } else if (auto* progress = qobject_cast<QProgressBar*>(w)) {
    // The range goes first here too, because a progress bar ignores a value outside its range.
    progress->setRange(c.min, c.max);
    progress->setValue(c.value);
  } else if (auto* edit = qobject_cast<QLineEdit*>(w)) {
    // A text the program sets shows from its first character, as a text
    // box shows it (a line edit would scroll to the cursor at its end).
    const QString text = QString::fromStdString(c.caption);
    // Setting the same text again would move the cursor and drop a selection, and this runs at
    // every Sync.
    if (edit->text() != text) {
      edit->setText(text);
      edit->setCursorPosition(0);
    }
  }
  // Comes last, so that a widget that appears already has its place and content. Picture holders
  // stay hidden; they serve through their entries in m_pictures.
  w->setVisible(c.visible && c.kind != Kind::PictureHolder);
}

// Carries the window's real size into the model, the opposite way to Sync, and places the bars
// that hang on that size. It changes the model alone; the widgets follow at the next Sync.
void MainWindowView::TakeMeasures(MainWindowModel& m) {
  m.width = width() * TWIPS_PER_PIXEL;
  // The height is the client area plus a fixed frame, without the menu bar. ApplyWindowHeight
  // undoes exactly this sum: a client area of 600 pixels comes back as 600, however many rows the
  // menu bar takes.
  m.height = (m_client->height() + FRAME_HEIGHT_PIXELS) * TWIPS_PER_PIXEL;
  m.scaleWidth = m_client->width() * TWIPS_PER_PIXEL;
  m.scaleHeight = m_client->height() * TWIPS_PER_PIXEL;
  // A minimized window can still carry the maximized state, so minimized is asked first.
  m.windowState = isMinimized() ? 1 : isMaximized() ? 2 : 0;
  auto& tool = m("picToolBar");
  // The tool bar keeps the width of its buttons: the connection's layout
  // widens the window to it, and a tool bar as wide as the window would widen
  // the window by a zoom bar at every connection.
  tool.left = 0, tool.top = 0;
  auto& status = m("StatusBar1");
  // The status bar keeps its height and sits on the lower edge: a scaleHeight of 9000 and a height
  // of 300 put its top at 8700.
  status.left = 0, status.width = m.scaleWidth, status.top = m.scaleHeight - status.height;
  // The sequence bar stands at the top below the tool bar (where shown);
  // the sequence bar's layout puts the picture below it.
  auto& ring = m("picRingInfo");
  // With a visible tool bar 600 twips high the sequence bar starts at 600, with a hidden one at 0.
  // The tool bar's top has to be set before this line.
  ring.left = 0, ring.width = m.scaleWidth, ring.top = tool.visible ? tool.top + tool.height : 0;
}

// On a visible window a changed size comes back through resizeEvent and so reaches Form_Resize.
void MainWindowView::ApplyWindowWidth(const MainWindowModel& m) { resize(Px(m.width), height()); }

// Takes a height as TakeMeasures reports it and sets the window so that the client area gets its
// share. The client area keeps at least 1 pixel, even for a height smaller than the frame.
void MainWindowView::ApplyWindowHeight(int32_t twips) {
  const int client = std::max(Px(twips) - FRAME_HEIGHT_PIXELS, 1);
  // The menu bar above the client area, as the window lays it out.
  int menu = 0;
  // isHidden tells whether the menu bar was hidden on purpose. isVisible would also be false
  // before the window is first shown, as when the constructor calls this, and the bar's height
  // would then be missing.
  if (!menuBar()->isHidden()) {
    // A narrow window breaks the menu bar into more rows, so its height depends on the width. A
    // negative answer means that the bar gives no height for a width, and its size hint is taken
    // instead.
    menu = menuBar()->heightForWidth(std::max(width(), menuBar()->minimumWidth()));
    if (menu < 0) menu = menuBar()->sizeHint().height();
  }
  resize(width(), client + menu);
}

void MainWindowView::TakeApplicationIcon() {
  QPixmap icon(64, 64);
  icon.fill(QColor(30, 60, 120));
  QPainter p(&icon);
  p.setPen(Qt::white);
  QFont font = p.font();
  font.setPixelSize(44);
  font.setBold(true);
  p.setFont(font);
  p.drawText(icon.rect(), Qt::AlignCenter, "T");
  // Painting has to end before the pixmap is copied into the icons.
  p.end();
  setWindowIcon(QIcon(icon));
  // Gives the application's other windows the same icon, unless they set their own.
  QApplication::setWindowIcon(QIcon(icon));
}

// Draws at once instead of at the next turn of the event loop, so a change can be seen while a
// procedure is still running. An unknown or invisible control is passed over.
void MainWindowView::Repaint(const std::string& name) {
  auto it = m_widgets.find(name);
  if (it != m_widgets.end() && it->second->isVisible()) it->second->repaint();
}

// An unknown name gives a null pixmap, which the caller can tell by isNull.
QPixmap MainWindowView::HolderPicture(const std::string& holder) const {
  auto it = m_pictures.find(holder);
  return it == m_pictures.end() ? QPixmap() : it->second;
}

// Closing takes two steps: Form_QueryUnload may refuse by setting cancel to something other than
// 0, and then the window stays open and Form_Unload does not run.
void MainWindowView::closeEvent(QCloseEvent* event) {
  int16_t cancel = 0;
  m_form.Form_QueryUnload(cancel, 0);
  if (cancel != 0) {
    event->ignore();
    return;
  }
  m_form.Form_Unload(cancel);
  event->accept();
}

// Sizes set by ApplyWindowWidth and ApplyWindowHeight arrive here as well as the user's, so
// Form_Resize has to cope with changes the form itself asked for.
void MainWindowView::resizeEvent(QResizeEvent* event) {
  QMainWindow::resizeEvent(event);
  m_form.Form_Resize();
}

// Sees the events of the whole application before their receivers do. Returning true swallows an
// event, false lets it go on. Keys are handed to the form first and then usually passed on;
// presses and double clicks are matched by object name and still reach the widget.
bool MainWindowView::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) {
    auto* widget = qobject_cast<QWidget*>(watched);
    // Qt hands a key to the native window object before the widget, and that object is no QWidget.
    // Dialogs are windows of their own. Neither counts as a key of the main window.
    if (widget == nullptr || widget->window() != this) return false;
    if (event->type() == QEvent::KeyRelease) {
      // m_lastKey is compared by address and not read. Forgetting it at the release lets a later
      // press that happens to lie at the same address count as new.
      m_lastKey = nullptr;
      return false;
    }
    // A key the focused control passes on to its parents reaches the
    // filter again.
    if (event == m_lastKey) return false;
    m_lastKey = event;
    const auto* key = static_cast<QKeyEvent*>(event);
    int16_t code = qv::ui::VirtualKeyCode(*key);
    const int16_t before = code;
    Run([&] { m_form.Keys().Form_KeyDown(code, qv::ui::ShiftState(key->modifiers())); });
    // Form_KeyDown can replace the code. If it turned another key into F5, the recording item is
    // triggered here when enabled, and the original key is swallowed in either case. A real F5 has
    // code equal to before and goes on to the item's shortcut.
    if (code != before && code == KeyMap::KEY_F5) {
      if (auto it = m_actions.find("mnuStartRecord"); it != m_actions.end() && it->second->isEnabled()) {
        it->second->trigger();
      }
      return true;
    }
    return false;
  }
  // Clicks on the window's own labels, images and pictures (the filter sees
  // the whole application's events).
  const auto* clicked = qobject_cast<QWidget*>(watched);
  // Leaves out objects that are not widgets, widgets of other windows, and the main window itself.
  if (clicked == nullptr || clicked->window() != this || clicked == this) return QMainWindow::eventFilter(watched, event);
  if (event->type() == QEvent::MouseButtonPress) {
    const std::string name = watched->objectName().toStdString();
    auto index = [&](const std::string& prefix) {
      // Cuts the number out from between the brackets: for "lblMIF(3)" the prefix has 6 characters
      // and the name 9, so 1 character is read from position 7, which gives 3.
      return std::stoi(name.substr(prefix.size() + 1, name.size() - prefix.size() - 2));
    };
    if (name.rfind("lblMIF(", 0) == 0) {
      m_form.lblMIF_Click(index("lblMIF"));
    } else if (name.rfind("lblIFFV(", 0) == 0) {
      m_form.lblIFFV_Click(index("lblIFFV"));
    } else if (name.rfind("lblIFF1(", 0) == 0) {
      m_form.lblIFF1_Click(index("lblIFF1"));
    } else if (name == "lblInfo2") {
      m_form.lblInfo2_Click();
    } else if (name.rfind("StatusBar1Panel", 0) == 0) {
      m_form.StatusBar1_PanelClick(name.back() - '0');
    } else if (name == "imgLive" || name == "imgStop" || name == "imgStartRecord") {
      // The live and record commands run their loops after the press is
      // done.
      QMetaObject::invokeMethod(this, [this, name] { OnToolbarImage(name); }, Qt::QueuedConnection);
    } else {
      OnClick(name, false);
    }
  } else if (event->type() == QEvent::MouseButtonDblClick) {
    // Qt reports the first press of a double click as an ordinary press, so the single-click
    // handler of that control has already run by now.
    OnClick(watched->objectName().toStdString(), true);
  }
  return QMainWindow::eventFilter(watched, event);
}

// Sends a menu item, button or check box to its handler by name. The tests stand side by side
// without else, and a name that matches none of them does nothing. The handlers called through the
// two tables and mnuMarker_Click run inside Run; the others are called directly.
void MainWindowView::OnAction(const std::string& name) {
  MainWindowModel& m = m_form.Model();
  // Qt has already flipped a checkable item's mark by the time its signal arrives, so the mark is
  // set back to the model's state and the handler decides whether it changes.
  if (m_actions.count(name) != 0) m_actions[name]->setChecked(m(name).checked);  // the model keeps the check marks
  if (name == "mnuADConversion") m_form.mnuADConversion_Click();
  if (name == "mnuCameraSelect") m_form.mnuCameraSelect_Click();
  if (name == "cmdConnect") m_form.cmdConnect_Click();
  if (name == "mnuSettings") m_form.mnuSettings_Click();
  if (name == "mnuExit") m_form.mnuExit_Click();
  if (name == "mnuRecordAndDisplay") m_form.mnuRecordAndDisplay_Click();
  if (name == "mnuRecordingLoop") m_form.mnuRecordingLoop_Click();
  if (name == "mnuLive") m_form.mnuLive_Click();
  if (name == "mnuStop") m_form.mnuStop_Click();
  FrameNavigation& nav = m_form.Navigation();
  MenuCommands& menus = m_form.Menus();
  FileMenus& files = m_form.FileItems();
  // Built once, at the first call. A further item handled by FileMenus without arguments needs
  // just a row here.
  static const std::map<std::string, void (FileMenus::*)()> kFileItems = {
      {"mnuLoad", &FileMenus::mnuLoad_Click},
      {"mnuLoadRaw", &FileMenus::mnuLoadRaw_Click},
      {"mnuSave", &FileMenus::mnuSave_Click},
      {"mnuSaveRaw", &FileMenus::mnuSaveRaw_Click},
      {"mnuPlaySettings", &FileMenus::mnuPlaySettings_Click},
      {"mnuRecordSettings", &FileMenus::mnuRecordSettings_Click},
      {"mnuStartRecord", &FileMenus::mnuStartRecord_Click},
      {"mnuMeasure", &FileMenus::mnuMeasure_Click},
  };
  if (auto item = kFileItems.find(name); item != kFileItems.end()) Run([&] { (files.*(item->second))(); });
  // mnuCompressionX2 and mnuQuad share LoadFilterForm, which is not told which of the two was
  // chosen.
  static const std::map<std::string, void (MenuCommands::*)()> kMenuItems = {
      {"mnuCameraSetup", &MenuCommands::mnuCameraSetup_Click},
      {"mnuAdapterSelect", &MenuCommands::mnuAdapterSelect_Click},
      {"mnuLoadFactoryProfile", &MenuCommands::mnuLoadFactoryProfile_Click},
      {"mnuLastRecordingGeo", &MenuCommands::mnuLastRecordingGeo_Click},
      {"mnuDownloadFirmware", &MenuCommands::mnuDownloadFirmware_Click},
      {"mnuCompressionX2", &MenuCommands::LoadFilterForm},
      {"mnuQuad", &MenuCommands::LoadFilterForm},
      {"mnuGammaCorrection", &MenuCommands::mnuGammaCorrection_Click},
      {"mnuSaveAVI", &MenuCommands::mnuSaveAVI_Click},
      {"mnuInfotext", &MenuCommands::mnuInfotext_Click},
      {"mnuCrossHair", &MenuCommands::mnuCrossHair_Click},
      {"mnuInfo", &MenuCommands::mnuInfo_Click},
      {"mnuCameraStandby", &MenuCommands::mnuCameraStandby_Click},
      {"mnuSave2SDCard", &MenuCommands::mnuSave2SDCard_Click},
      {"mnuLoadSDCard", &MenuCommands::mnuLoadSDCard_Click},
      {"mnuBayerBinning", &MenuCommands::mnuBayerBinning_Click},
      {"mnuFastLiveMode", &MenuCommands::mnuFastLiveMode_Click},
      {"mnuHQcolor", &MenuCommands::mnuHQcolor_Click},
      {"mnuCameraTemp", &MenuCommands::mnuCameraTemp_Click},
      {"mnuDisplayPpin", &MenuCommands::mnuDisplayPpin_Click},
      {"mnuRaw", &MenuCommands::mnuRaw_Click},
      {"mnuInfoLine", &MenuCommands::mnuInfoLine_Click},
      {"mnuEnglish", &MenuCommands::mnuEnglish_Click},
      {"mnuGerman", &MenuCommands::mnuGerman_Click},
      {"mnuStartHelp", &MenuCommands::mnuStartHelp_Click},
  };
  if (auto item = kMenuItems.find(name); item != kMenuItems.end()) Run([&] { (menus.*(item->second))(); });
  if (name.rfind("mnuMarker(", 0) == 0) {
    // "mnuMarker(" has 10 characters and the closing bracket makes 11 that are not digits:
    // "mnuMarker(12)" has 13, so 2 are read from position 10, which gives 12.
    const auto index = static_cast<int16_t>(std::stoi(name.substr(10, name.size() - 11)));
    Run([&] { files.mnuMarker_Click(index); });
  }
  if (name == "mnuBack") nav.mnuBack_Click();
  if (name == "mnuForward") nav.mnuForward_Click();
  if (name == "mnuStepBack") nav.mnuStepBack_Click();
  if (name == "mnuStepForward") nav.mnuStepForward_Click();
  if (name == "mnuToolBar") nav.mnuToolBar_Click();
  if (name == "cmdBegSeq") nav.cmdBegSeq_Click();
  if (name == "cmdEndSeq") nav.cmdEndSeq_Click();
  if (name == "chkAllRings") nav.chkAllRings_Click();
  if (name.rfind("cmdSequnce(", 0) == 0) {
    // The same cut with a prefix of 11 characters: "cmdSequnce(1)" has 13, less 12 leaves the
    // single digit 1.
    nav.cmdSequnce_Click(static_cast<int16_t>(std::stoi(name.substr(11, name.size() - 12))));
  }
  if (name.rfind("mnuTestIt(", 0) == 0) {
    m_form.mnuTestIt_Click(static_cast<int16_t>(std::stoi(name.substr(10, name.size() - 11))));
  }
}

// Has to know the same names that eventFilter queues; one queued there but not listed here would
// do nothing.
void MainWindowView::OnToolbarImage(const std::string& name) {
  if (name == "imgLive") m_form.imgLive_Click();
  if (name == "imgStop") m_form.imgStop_Click();
  if (name == "imgStartRecord") m_form.imgStartRecord_Click();
}

// Gives null for an unknown name and also for menus, menu items and timers, which are not in
// m_widgets, so callers test the result.
QWidget* MainWindowView::Widget(const std::string& name) const {
  auto it = m_widgets.find(name);
  return it == m_widgets.end() ? nullptr : it->second;
}

void MainWindowView::Focus(const std::string& name) {
  if (QWidget* w = Widget(name)) w->setFocus(Qt::OtherFocusReason);
}

// Calls a handler and ends a vb::VbError here by writing its number and text to the log. The rest
// of that handler is skipped and the window goes on working. Exceptions of other types pass
// through.
template <typename F>
void MainWindowView::Run(F&& handler) {
  try {
    handler();
  } catch (const vb::VbError& error) {
    KGRAB::WriteLogEntry("frmMain: runtime-error " + std::to_string(error.Number()) + ", " + error.what(), -1, 0,
                         App().gstrLogFile, 0);
  }
}

// Creates the picture control by its registered name and joins its signals to the slots at the end
// of the file. On failure it returns null before m_pictor is set, and BuildControls puts a
// placeholder there.
QWidget* MainWindowView::MakePictor(QWidget* parent) {
  QString message;
  QWidget* control = qv::platform::ComponentFactory::CreateControl("PICTORLib.Pictor", parent, &message);
  if (control == nullptr) return nullptr;
  m_pictor = control;
  // The control is known here just as a QWidget, so its signals are named as text and matched at
  // run time. A signature that differs still compiles but leaves the event unconnected with no
  // more than a warning, so these lists have to agree with the control and the slots.
  connect(control, SIGNAL(MouseMoveUnder(int, int)), this, SLOT(OnPictorMouseMoveUnder(int, int)));
  connect(control, SIGNAL(Paint()), this, SLOT(OnPictorPaint()));
  connect(control, SIGNAL(MouseDown(short, short, int, int)), this, SLOT(OnPictorMouseDown(short, short, int, int)));
  connect(control, SIGNAL(MouseMove(short, short, int, int)), this, SLOT(OnPictorMouseMove(short, short, int, int)));
  connect(control, SIGNAL(MouseUp(short, short, int, int)), this, SLOT(OnPictorMouseUp(short, short, int, int)));
  connect(control, SIGNAL(RoiMouseDown(int, short, short, int, int)), this,
          SLOT(OnPictorRoiMouseDown(int, short, short, int, int)));
  connect(control, SIGNAL(RoiMouseMove(int, short, short, int, int)), this,
          SLOT(OnPictorRoiMouseMove(int, short, short, int, int)));
  connect(control, SIGNAL(RoiMouseUp(int, short, short, int, int)), this,
          SLOT(OnPictorRoiMouseUp(int, short, short, int, int)));
  connect(control, SIGNAL(RoiChanged(int, int, int, int, int)), this,
          SLOT(OnPictorRoiChanged(int, int, int, int, int)));
  connect(control, SIGNAL(LinePtMouseUp(int, short, short, int, int)), this,
          SLOT(OnPictorLinePtMouseUp(int, short, short, int, int)));
  return control;
}

void MainWindowView::ConnectSlider(const std::string& name, QWidget* w) {
  if (auto* slider = qobject_cast<qv::ui::CommonSlider*>(w)) {
    // Serves both Scroll and Change. A report is dropped if the slider, the model and the current
    // frame agree and no key correction is under way. With slider and model at 120 but the current
    // frame at 100, hsbFrame_Change still runs.
    auto moved = [this, name, slider] {
      if (m_syncing) return;
      auto& c = m_form.Model()(name);
      // The key correction's own move, or a move the model already shows.
      if (slider->Value() == c.value && c.value == m_form.CurrentFrame() && App().glngSliderCorrection == 0) return;
      c.value = slider->Value();
      Run([this] { m_form.Navigation().hsbFrame_Change(); });
    };
    connect(slider, &qv::ui::CommonSlider::Scroll, this, moved);
    connect(slider, &qv::ui::CommonSlider::Change, this, moved);
    connect(slider, &qv::ui::CommonSlider::KeyDown, this, [this, name, slider](int key, int shift) {
      // The key handler works from the model's value, so that is first brought to where the slider
      // stands.
      m_form.Model()(name).value = slider->Value();
      Run([&] { m_form.Navigation().hsbFrame_KeyDown(static_cast<int16_t>(key), static_cast<int16_t>(shift)); });
    });
    connect(slider, &qv::ui::CommonSlider::MouseDown, this, [this](int button, int shift, double, double) {
      Run([&] { m_form.Navigation().hsbFrame_MouseDown(static_cast<int16_t>(button), static_cast<int16_t>(shift)); });
    });
    return;
  }
  if (auto* bar = qobject_cast<QScrollBar*>(w)) {
    // valueChanged is also sent when the program sets the value, which is why OnBarMoved has to
    // sort out the moves that are not the user's.
    connect(bar, &QScrollBar::valueChanged, this, [this, name](int value) { OnBarMoved(name, value); });
  }
}

// Drops the moves made by Sync and values the model already holds. The new value is stored before
// the handler is called, so that the handler can read it from the model.
void MainWindowView::OnBarMoved(const std::string& name, int value) {
  if (m_syncing) return;
  auto& c = m_form.Model()(name);
  if (c.value == value) return;
  c.value = value;
  PictureInteraction& picture = m_form.PictureEvents();
  Run([&] {
    if (name == "vsbBright") picture.vsbBright_Change();
    if (name == "vsbContrast") picture.vsbContrast_Change();
    if (name == "vsbContrastBase") picture.vsbContrastBase_Change();
    if (name == "vsbZoom") picture.vsbZoom_Change();
  });
}

// Handles single and double clicks on the pictures and labels. The return in the double-click part
// leaves just the lambda. Clicks on other widgets arrive here as well, and their names match
// nothing.
void MainWindowView::OnClick(const std::string& name, bool doubleClick) {
  FrameNavigation& nav = m_form.Navigation();
  PictureInteraction& picture = m_form.PictureEvents();
  Run([&] {
    if (doubleClick) {
      if (name == "imgStepBack") nav.imgStepBack_DblClick();
      if (name == "imgStepForward") nav.imgStepForward_DblClick();
      if (name == "picZoomText") picture.picZoomText_DblClick();
      if (name == "lblTestAusgaben") m_form.Menus().lblTestAusgaben_DblClick();
      return;
    }
    if (name == "imgPixelSource") m_form.Menus().imgPixelSource_Click();
    if (name == "LBLiNFO") m_form.Menus().LBLiNFO_Click();
    if (name == "imgBack") nav.imgBack_Click();
    if (name == "imgForward") nav.imgForward_Click();
    if (name == "imgStepBack") nav.imgStepBack_Click();
    if (name == "imgStepForward") nav.imgStepForward_Click();
    if (name == "picBrightText") picture.picBrightText_Click();
    if (name == "picContrastText") picture.picContrastText_Click();
    if (name == "picContrastBaseText") picture.picContrastBaseText_Click();
    if (name == "picZoomText") picture.picZoomText_Click();
  });
}

// These slots pass the picture control's events on unchanged. Each goes through Run, because a
// VbError must not travel back through Qt's signal delivery. Their names and parameter types have
// to match the SLOT texts in MakePictor.
void MainWindowView::OnPictorMouseMoveUnder(int x, int y) { Run([&] { m_form.PictureEvents().MouseMoveUnder(x, y); }); }
void MainWindowView::OnPictorPaint() { Run([&] { m_form.PictureEvents().Paint(); }); }
void MainWindowView::OnPictorMouseDown(short button, short shift, int x, int y) {
  Run([&] { m_form.PictureEvents().MouseDown(button, shift, x, y); });
}
void MainWindowView::OnPictorMouseMove(short button, short shift, int x, int y) {
  Run([&] { m_form.PictureEvents().MouseMove(button, shift, x, y); });
}
void MainWindowView::OnPictorMouseUp(short button, short shift, int x, int y) {
  Run([&] { m_form.PictureEvents().MouseUp(button, shift, x, y); });
}
void MainWindowView::OnPictorRoiMouseDown(int roi, short button, short shift, int x, int y) {
  Run([&] { m_form.PictureEvents().RoiMouseDown(roi, button, shift, x, y); });
}
void MainWindowView::OnPictorRoiMouseMove(int roi, short button, short shift, int x, int y) {
  Run([&] { m_form.PictureEvents().RoiMouseMove(roi, button, shift, x, y); });
}
void MainWindowView::OnPictorRoiMouseUp(int roi, short button, short shift, int x, int y) {
  Run([&] { m_form.PictureEvents().RoiMouseUp(roi, button, shift, x, y); });
}
void MainWindowView::OnPictorRoiChanged(int roi, int left, int top, int width, int height) {
  Run([&] { m_form.PictureEvents().RoiChanged(roi, left, top, width, height); });
}
void MainWindowView::OnPictorLinePtMouseUp(int line, short button, short shift, int x, int y) {
  Run([&] { m_form.PictureEvents().LinePtMouseUp(line, button, shift, x, y); });
}
