#pragma once

#include <string>
#include <vector>

#include "forms/Form.h"
#include "forms/FormRegistry.h"

// Test equipment: a form without widgets that keeps what it is given and
// records load, unload, show and hide in order. Registered while it lives.
class FakeForm : public Form {
 public:
  explicit FakeForm(std::string name, bool isLoaded = true) : loaded(isLoaded), m_name(std::move(name)) {
    Forms().Register(*this);
  }
  ~FakeForm() override { Forms().Unregister(*this); }

  std::string Name() const override { return m_name; }
  bool IsLoaded() const override { return loaded; }
  void Load() override {
    if (!loaded) calls.push_back("Load");
    loaded = true;
  }
  void Unload() override {
    calls.push_back("Unload");
    loaded = false;
    left = top = 0;
  }
  void Show(Form* owner) override {
    calls.push_back("Show(" + (owner ? owner->Name() : std::string()) + ")");
    shown = true;
  }
  void Hide() override {
    calls.push_back("Hide");
    shown = false;
  }
  bool IsShown() const override { return loaded && shown; }
  std::string Caption() const override { return caption; }
  void SetCaption(const std::string& text) override {
    Load();
    caption = text;
  }
  int32_t Left() const override { return left; }
  int32_t Top() const override { return top; }
  int32_t Width() const override { return width; }
  int32_t Height() const override { return height; }
  void SetLeft(int32_t twips) override { left = twips; }
  void SetTop(int32_t twips) override { top = twips; }
  void SetHeight(int32_t twips) override { height = twips; }
  int16_t GetWindowState() const override { return state; }
  void SetWindowState(int16_t s) override { state = s; }

  bool loaded;
  bool shown = true;  // a loaded fake counts as shown until it is hidden
  std::string caption;
  int32_t left = 0, top = 0, width = 0, height = 0;
  int16_t state = vbNormal;
  std::vector<std::string> calls;

 private:
  std::string m_name;
};
