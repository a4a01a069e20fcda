#pragma once

#include <QWidget>
#include <map>
#include <string>

#include "window/InfoForm.h"

class QLabel;

// The information window's widgets, named as the model's controls and laid
// out in twips (15 per pixel); Sync shows the model. User-interface thread
// only.
class InfoFormView : public QWidget {
  Q_OBJECT

 public:
  explicit InfoFormView(const InfoForm& model);
  void Sync();

 private:
  const InfoForm& m_model;
  std::map<std::string, QLabel*> m_labels;
};
