#pragma once
// Assistive tools read the map strips as lists: one item per chromosome name or tick label in
// view, each with its text and its place on the screen.

namespace corvane::ui {

// Installs the accessibility factory of the map strips once; later calls do nothing.
void InstallStripAccessibility();

}  // namespace corvane::ui
