#pragma once

// The command ids of the main menu, the accelerator table and the main
// window's own button, with the values the program's resources give them.

namespace tavrel {

// File menu.
constexpr int ID_FILE_NEW = 57600;
constexpr int ID_FILE_OPEN = 57601;
constexpr int ID_FILE_SAVE = 57603;
constexpr int ID_FILE_SAVE_AS = 32778;
constexpr int ID_SAVE_ADAPTER_AS_INDEX = 32782;
constexpr int ID_APP_EXIT = 57665;
// Camera menu.
constexpr int ID_CAMERA_RESET = 32779;
// Tools menu.
constexpr int ID_COLOR_ADJUSTMENT = 32783;
constexpr int ID_QUEUE_SIZE_1 = 32785;
constexpr int ID_QUEUE_SIZE_2 = 32786;
constexpr int ID_QUEUE_SIZE_4 = 32787;
constexpr int ID_QUEUE_SIZE_8 = 32793;
constexpr int ID_QUEUE_SIZE_16 = 32788;
constexpr int ID_QUEUE_SIZE_32 = 32789;
constexpr int ID_QUEUE_SIZE_64 = 32790;
constexpr int ID_QUEUE_SIZE_128 = 32791;
constexpr int ID_QUEUE_SIZE_256 = 32792;
constexpr int ID_QUEUE_MODE_REMOVE_FIRST = 32802;
constexpr int ID_QUEUE_MODE_DROP_NEW = 32803;
constexpr int ID_RESET_INTERRUPT_COUNT = 32800;
// Display menu.
constexpr int ID_BAYER_INTERPOLATION = 32804;
// Help menu and the framework's help command.
constexpr int ID_APP_ABOUT = 57664;
constexpr int ID_HELP = 57670;
// The main window's "&Configure..." button.
constexpr int IDC_CONFIGURE = 1000;

// The nine queue sizes of Tools > "Buffer Queue Size", in menu order, with
// their commands.
struct QueueSizeItem {
  int command;
  unsigned size;
  const char* text;
};
inline constexpr QueueSizeItem kQueueSizeItems[] = {
    {ID_QUEUE_SIZE_1, 1, "1 (default)"}, {ID_QUEUE_SIZE_2, 2, "2"},     {ID_QUEUE_SIZE_4, 4, "4"},
    {ID_QUEUE_SIZE_8, 8, "8"},           {ID_QUEUE_SIZE_16, 16, "16"},  {ID_QUEUE_SIZE_32, 32, "32"},
    {ID_QUEUE_SIZE_64, 64, "64"},        {ID_QUEUE_SIZE_128, 128, "128"}, {ID_QUEUE_SIZE_256, 256, "256"},
};

}  // namespace tavrel
