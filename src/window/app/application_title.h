// SPDX-License-Identifier: MIT
// The application title, made from the program's file name.
// It is the name the program goes by in its error boxes and its taskbar entry.
#pragma once

#include <QString>

namespace window {

// The file name without its folder, cut before its first ".", with every character but the
// first turned to lower case: ODE.EXE gives Ode, SOLVE.V2.EXE gives Solve, my.tool.exe gives
// my. A name without a point keeps its whole length.
QString ApplicationTitle(const QString& programFile);

// The program's file name without its folder.
QString ModuleName(const QString& programFile);

} // namespace window
