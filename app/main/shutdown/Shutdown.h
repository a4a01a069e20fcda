#pragma once

#include <cstdint>

class frmMain;

// The end of the application: the main window's query unload, which keeps
// the window open while work runs and asks that work to stop; its unload,
// which stops the timers, unloads the other windows, runs the exit path and
// ends the program; File › Exit; the terminate handler's log line.
// User-interface thread only.
namespace Shutdown {

// Cancel True (-1) keeps the window open; every way of closing is alike.
void Form_QueryUnload(frmMain& w, int16_t& Cancel, int16_t UnloadMode);
// Never cancels; ends the program.
void Form_Unload(frmMain& w, int16_t& Cancel);
// Closes the window and ends the program even when the close was refused.
void mnuExit_Click(frmMain& w);
void Form_Terminate();

}  // namespace Shutdown
