#pragma once

// The files the open text and the camera profile name: a stored path with
// either separator, whose file part is taken without case when the exact
// name is absent.

#include <filesystem>
#include <string>

// The path a named file stands for here.
std::filesystem::path KgrabResolveFile(const std::string& name);
// The named file exists: a non-empty name that resolves to something that
// is not a folder.
bool KgrabFileExists(const std::string& name);
bool KgrabFileExists(const std::filesystem::path& path);
