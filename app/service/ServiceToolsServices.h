#pragma once

#include "neighbours/ServiceTools.h"

// The service tools as the services and the other modules see them: the
// download form's serial terminal mark (the Camera Link serial calls act
// while it is set); the loaded dead-pixel form's result labels and column
// exchange for the frame processing. The program installs it among the services'
// neighbours. User-interface thread only.
class ServiceToolsServices : public ServiceTools {
 public:
  bool DownloadMode() const override;
  void SetAproxiCyclesLabel(const std::string& caption) override;
  void showColDetectionResults() override;
  void ActivateExchangeColumns(bool active) override;
};
