#include "window/MainWindowView.h"

#include <QAction>
#include <QCloseEvent>
#include <QApplication>
#include <QIcon>
#include <QCheckBox>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollBar>
#include <QStatusBar>

#include "window/frmMain.h"

namespace {

using Kind = MainWindowModel::Kind;

int Px(int32_t twips) { return twips / MainWindowView::TWIPS_PER_PIXEL; }

// A colour value 0x00BBGGRR, or a system colour (0x800000nn) of the palette.
QColor ColorOf(uint32_t value, const QPalette& palette) {
  if ((value & 0x80000000u) != 0) {
    return (value & 0xFF) == 0x0F ? palette.color(QPalette::Button) : palette.color(QPalette::ButtonText);
  }
  return QColor(static_cast<int>(value & 0xFF), static_cast<int>((value >> 8) & 0xFF),
                static_cast<int>((value >> 16) & 0xFF));
}

// The glyph each toolbar button and connect picture shows.
QString GlyphOf(const std::string& holder) {
  if (holder.find("StepBack") != std::string::npos || holder == "imgdis1Back") return "|<";
  if (holder.find("Back") != std::string::npos) return "<<";
  if (holder.find("StepForward") != std::string::npos || holder == "imgdis1Forward") return ">|";
  if (holder.find("Forward") != std::string::npos) return ">>";
  if (holder.find("StartRecord") != std::string::npos || holder == "imgdisimgStandby") return "REC";
  if (holder.find("Stop") != std::string::npos) return "STOP";
  if (holder.find("Live") != std::string::npos) return "LIVE";
  if (holder == "imgSrcCamera") return "CAM";
  return "";
}

QPixmap DrawPicture(const std::string& holder) {
  QPixmap pixmap(32, 32);
  const bool down = holder.size() > 4 && holder.compare(holder.size() - 4, 4, "Down") == 0;
  const bool disabled = holder.rfind("imgdis", 0) == 0;
  QColor face = down ? QColor(150, 170, 200) : disabled ? QColor(215, 215, 215) : QColor(235, 235, 235);
  if (holder.rfind("imgConnect", 0) == 0) {
    face = holder == "imgConnected" ? QColor(60, 170, 60) : holder == "imgConnectedNot" ? QColor(200, 60, 60)
                                                                                          : QColor(230, 190, 40);
  }
  pixmap.fill(face);
  QPainter p(&pixmap);
  p.setPen(down ? QColor(40, 40, 90) : QColor(120, 120, 120));
  p.drawRect(0, 0, 31, 31);
  if (down) p.drawRect(1, 1, 29, 29);
  QFont font = p.font();
  font.setPixelSize(10);
  font.setBold(true);
  p.setFont(font);
  QColor ink = disabled ? QColor(165, 165, 165) : holder.find("StartRecord") != std::string::npos ? Qt::red
                                                                                                   : Qt::black;
  p.setPen(ink);
  p.drawText(pixmap.rect(), Qt::AlignCenter, GlyphOf(holder));
  return pixmap;
}

QString CaptionOf(const MainWindowModel::Control& c) {
  if (!c.caption.empty()) return QString::fromStdString(c.caption);
  if (c.kind == Kind::Menu || c.kind == Kind::MenuItem) return QString::fromStdString(c.name.substr(3));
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
  resize(Px(form.Model().width), Px(form.Model().height));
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
      action->setCheckable(true);
      connect(action, &QAction::triggered, this, [this, name] { OnAction(name); });
      m_actions[name] = action;
    }
  }
}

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
        break;
      case Kind::TextBox:
        w = new QLineEdit(parent);
        break;
      case Kind::Slider:
        w = new QScrollBar(name.rfind("hsb", 0) == 0 ? Qt::Horizontal : Qt::Vertical, parent);
        break;
      case Kind::ProgressBar:
        w = new QProgressBar(parent);
        static_cast<QProgressBar*>(w)->setTextVisible(false);
        break;
      case Kind::StatusBar: {
        auto* bar = new QStatusBar(parent);
        bar->setSizeGripEnabled(false);
        for (int i = 1; i <= 3; ++i) {
          m_panels[i] = new QLabel(bar);
          m_panels[i]->setObjectName(QString("StatusBar1Panel%1").arg(i));
          m_panels[i]->installEventFilter(this);
          bar->addWidget(m_panels[i], i == 3 ? 1 : 0);
        }
        w = bar;
        break;
      }
      case Kind::Picture:
      case Kind::Control: {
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
    w->setObjectName(QString::fromStdString(name));
    if (c.kind == Kind::Label || c.kind == Kind::Image) w->installEventFilter(this);
    m_widgets[name] = w;
  }
}

void MainWindowView::Sync() {
  MainWindowModel& m = m_form.Model();
  for (const std::string& name : m.Names()) {
    const auto& c = m(name);
    if (auto a = m_actions.find(name); a != m_actions.end()) {
      a->second->setText(CaptionOf(c));
      a->second->setEnabled(c.enabled);
      a->second->setVisible(c.visible);
      a->second->setChecked(c.checked);
      continue;
    }
    if (auto menu = m_menus.find(name); menu != m_menus.end()) {
      menu->second->setTitle(CaptionOf(c));
      menu->second->menuAction()->setVisible(c.visible);
      menu->second->setEnabled(c.enabled);
      continue;
    }
    auto it = m_widgets.find(name);
    if (it == m_widgets.end()) continue;
    QWidget* w = it->second;
    w->setGeometry(Px(c.left), Px(c.top), Px(c.width), Px(c.height));
    w->setEnabled(c.enabled);
    if (!c.toolTip.empty() || w->toolTip().isEmpty()) w->setToolTip(QString::fromStdString(c.toolTip));
    if (auto* label = qobject_cast<QLabel*>(w)) {
      if (c.kind == Kind::Image || c.kind == Kind::PictureHolder) {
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
        button->setIconSize(QSize(Px(c.width) - 8, Px(c.height) - 8));
      } else {
        button->setText(QString::fromStdString(c.caption));
      }
    } else if (auto* box = qobject_cast<QCheckBox*>(w)) {
      box->setText(QString::fromStdString(c.caption));
      box->setChecked(c.checked);
    } else if (auto* bar = qobject_cast<QScrollBar*>(w)) {
      bar->setRange(c.min, c.max);
      bar->setValue(c.value);
    } else if (auto* progress = qobject_cast<QProgressBar*>(w)) {
      progress->setRange(c.min, c.max);
      progress->setValue(c.value);
    } else if (auto* edit = qobject_cast<QLineEdit*>(w)) {
      edit->setText(QString::fromStdString(c.caption));
    }
    w->setVisible(c.visible && c.kind != Kind::PictureHolder);
  }
  for (int i = 1; i <= 3; ++i) {
    const frmMain::Panel& panel = m_form.StatusPanel(i);
    m_panels[i]->setText(QString::fromStdString(panel.text));
    m_panels[i]->setToolTip(QString::fromStdString(panel.toolTip));
    m_panels[i]->setVisible(panel.visible);
    if (i < 3) m_panels[i]->setFixedWidth(Px(panel.width));
  }
}

void MainWindowView::TakeMeasures(MainWindowModel& m) {
  m.width = width() * TWIPS_PER_PIXEL;
  m.height = height() * TWIPS_PER_PIXEL;
  m.scaleWidth = m_client->width() * TWIPS_PER_PIXEL;
  m.scaleHeight = m_client->height() * TWIPS_PER_PIXEL;
  m.windowState = isMinimized() ? 1 : isMaximized() ? 2 : 0;
  auto& tool = m("picToolBar");
  tool.left = 0, tool.top = 0, tool.width = m.scaleWidth;
  auto& status = m("StatusBar1");
  status.left = 0, status.width = m.scaleWidth, status.top = m.scaleHeight - status.height;
  auto& ring = m("picRingInfo");
  ring.left = 0, ring.width = m.scaleWidth, ring.top = status.top - ring.height;
}

void MainWindowView::ApplyWindowWidth(const MainWindowModel& m) { resize(Px(m.width), height()); }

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
  p.end();
  setWindowIcon(QIcon(icon));
  QApplication::setWindowIcon(QIcon(icon));
}

void MainWindowView::Repaint(const std::string& name) {
  auto it = m_widgets.find(name);
  if (it != m_widgets.end() && it->second->isVisible()) it->second->repaint();
}

QPixmap MainWindowView::HolderPicture(const std::string& holder) const {
  auto it = m_pictures.find(holder);
  return it == m_pictures.end() ? QPixmap() : it->second;
}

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

void MainWindowView::resizeEvent(QResizeEvent* event) {
  QMainWindow::resizeEvent(event);
  m_form.Form_Resize();
}

bool MainWindowView::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::MouseButtonPress) {
    const std::string name = watched->objectName().toStdString();
    auto index = [&](const std::string& prefix) {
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
    } else if (name.rfind("img", 0) == 0 && watched->isWidgetType() && static_cast<QWidget*>(watched)->isEnabled()) {
      // The toolbar's images run their handler after the press is done:
      // live and record loops run inside it.
      QMetaObject::invokeMethod(this, [this, name] { OnToolbarImage(name); }, Qt::QueuedConnection);
    }
  }
  return QMainWindow::eventFilter(watched, event);
}

void MainWindowView::OnAction(const std::string& name) {
  MainWindowModel& m = m_form.Model();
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
  if (name == "mnuToolBar") m_form.mnuToolBar_Click();
  if (name.rfind("mnuTestIt(", 0) == 0) {
    m_form.mnuTestIt_Click(static_cast<int16_t>(std::stoi(name.substr(10, name.size() - 11))));
  }
}

void MainWindowView::OnToolbarImage(const std::string& name) {
  if (name == "imgLive") m_form.imgLive_Click();
  if (name == "imgStop") m_form.imgStop_Click();
  if (name == "imgStartRecord") m_form.imgStartRecord_Click();
}
