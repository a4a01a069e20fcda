#pragma once

#include <QPointer>
#include <QWidget>
#include <memory>
#include <string>

#include "forms/Form.h"

// A form whose window is a QWidget made on Load and destroyed on Unload;
// position and size are read and set in twips (15 per pixel) on the window's
// frame, and a place set is kept on the screen (qv::ui::PlaceWindow). Shown
// with an owner, the window becomes the owner's owned window
// (qv::ui::SetOwner), so that it stays above it. Registers itself in the
// form registry while it exists. The form classes derive from it and make
// their widget in CreateWidget.
// User-interface thread only.
class WidgetForm : public Form {
 public:
  explicit WidgetForm(std::string name);
  ~WidgetForm() override;
  WidgetForm(const WidgetForm&) = delete;
  WidgetForm& operator=(const WidgetForm&) = delete;

  std::string Name() const override { return m_name; }
  bool IsLoaded() const override { return !m_widget.isNull(); }
  void Load() override;
  void Unload() override;
  void Show(Form* owner) override;
  void Hide() override;
  bool IsShown() const override { return IsLoaded() && m_widget->isVisible(); }

  std::string Caption() const override;
  void SetCaption(const std::string& caption) override;

  int32_t Left() const override;
  int32_t Top() const override;
  int32_t Width() const override;
  int32_t Height() const override;
  void SetLeft(int32_t twips) override;
  void SetTop(int32_t twips) override;
  void SetHeight(int32_t twips) override;
  int16_t GetWindowState() const override;
  void SetWindowState(int16_t state) override;

  QWidget* Widget() override { return m_widget.data(); }

 protected:
  virtual std::unique_ptr<QWidget> CreateWidget() = 0;
  // Form_Load and Form_Unload of the form's own code.
  virtual void OnLoad() {}
  virtual void OnUnload() {}

 private:
  std::string m_name;
  QPointer<QWidget> m_widget;
};
