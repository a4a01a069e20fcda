#include "ServiceToolsServices.h"

#include "ServiceState.h"

bool ServiceToolsServices::DownloadMode() const { return Svc().gSerialTerminalActive == 1; }
