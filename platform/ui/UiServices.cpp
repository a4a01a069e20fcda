#include "UiServices.h"

#include <QApplication>

#include "StandardUiServices.h"

namespace qv::ui {

namespace {

StandardUiServices& Standard() {
  static StandardUiServices services;
  return services;
}

UiServices* g_installed = nullptr;

}  // namespace

void UiServices::Beep() { QApplication::beep(); }

UiServices& Ui() { return g_installed != nullptr ? *g_installed : Standard(); }

void SetUiServices(UiServices* services) { g_installed = services; }

}  // namespace qv::ui
