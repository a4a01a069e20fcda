#pragma once

// Icon 124 of the display window, in its big (32 x 32) and small (16 x 16)
// sizes: a screen divided into four sub-displays.

#include <QIcon>

QIcon DisplayWindowIcon();
