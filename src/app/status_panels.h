#pragma once

// The status bar's five panels, by what each tells.
namespace status_panel {

inline constexpr int kLogLines = 0; // " lines in log"
inline constexpr int kFound = 1;    // " lines found"
inline constexpr int kVisible = 2;  // " lines visible"
inline constexpr int kRange = 3;    // "Range: " first - last shown
inline constexpr int kMessage = 4;  // the user and connection, or what just happened

} // namespace status_panel
