// SPDX-License-Identifier: MIT
// The application title: the program's own, and the one a file name gives.
// It is the name the program goes by in its error boxes, its taskbar entry and --version.
#pragma once

#include <QString>

namespace window {

// The program's title, Euler. The program sets it itself: its command, euler-ode, stands
// beside Debian's euler, and its title stays the one that the file name Euler gave.
inline constexpr char16_t kProgramTitle[] = u"Euler";

// The title that a program which sets none takes from its file name: the file name without
// its folder, cut before its first ".", with every character but the
// first turned to lower case: ODE.EXE gives Ode, SOLVE.V2.EXE gives Solve, my.tool.exe gives
// my. A name without a point keeps its whole length.
QString ApplicationTitle(const QString& programFile);

// The program's file name without its folder.
QString ModuleName(const QString& programFile);

} // namespace window
