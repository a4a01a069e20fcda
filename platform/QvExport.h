#pragma once

// Marks the classes, functions and constants a shared library exports; all
// else stays hidden (the libraries build with hidden default visibility).
#define QV_EXPORT __attribute__((visibility("default")))
