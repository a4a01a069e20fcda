/*
 * Shows an InfoForm model in a fixed-size window with one QLabel per control. The constructor
 * places the labels and calls Sync once; later changes to the model appear only after another
 * Sync.
 */
#include "window/InfoFormView.h"

#include <QApplication>
#include <QFont>
#include <QIcon>
#include <QLabel>

#include "ControlWidgetTree.h"

namespace {

using qv::ui::ControlWidgetTree;

struct Placed {
  const char* name;
  int32_t left, top, width, height;
};

// The design positions in twips.
const Placed kLayout[] = {
    {"imgLogo", 240, 240, 720, 720},           {"lblProductName", 1200, 200, 4560, 420},
    {"lblDescription", 1200, 640, 4560, 480}, {"lblVersion", 1200, 1140, 4560, 255},
    {"LBLiNFO", 240, 1560, 5520, 255},        {"lblCountDown", 240, 1860, 5520, 255},
    {"lblWarning", 240, 2280, 5520, 720},     {"lblErrorMsg", 240, 3060, 5520, 255},
};
constexpr int32_t kWidth = 6000, kHeight = 3240;

}  // namespace

InfoFormView::InfoFormView(const InfoForm& model) : m_model(model) {
  setWindowFlag(Qt::Window);
  // At 15 twips per pixel, 6000 by 3240 twips make 400 by 216 pixels.
  setFixedSize(ControlWidgetTree::Pixels(0, 0, kWidth, kHeight).size());
  for (const Placed& p : kLayout) {
    // The window is the parent and deletes the labels; the map only refers to them.
    auto* label = new QLabel(this);
    label->setObjectName(p.name);
    label->setGeometry(ControlWidgetTree::Pixels(p.left, p.top, p.width, p.height));
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_labels[p.name] = label;
  }
  QFont big = m_labels["lblProductName"]->font();
  big.setPointSizeF(big.pointSizeF() * 1.6);
  big.setBold(true);
  m_labels["lblProductName"]->setFont(big);
  m_labels["imgLogo"]->setAlignment(Qt::AlignCenter);
  Sync();
}

void InfoFormView::Sync() {
  for (const std::string& name : m_model.Names()) {
    const InfoForm::Control& c = m_model(name);
    // at() throws for a name without a label, so a control added to InfoForm needs a row in
    // kLayout too.
    QLabel* label = m_labels.at(name);
    if (name == "imgLogo") {
      const QIcon icon = QApplication::windowIcon();
      // The model's picture only says whether to show a logo; the image itself is the
      // application's icon. An empty pixmap clears the label.
      label->setPixmap(c.picture.empty() || icon.isNull() ? QPixmap() : icon.pixmap(label->size()));
    } else {
      label->setText(QString::fromStdString(c.caption));
    }
    label->setVisible(c.visible);
  }
}
