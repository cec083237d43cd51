// SPDX-License-Identifier: MIT
// The threads that Qt's raster painting hands large fills to, started once and kept.
#pragma once

namespace window {

// Starts every thread of Qt's global thread pool and keeps them for the program's life, each
// with a small stack. Qt's raster engine splits a large fill, a blend of translucent colour or
// an image conversion into parts for that pool and waits for them all; a thread that the pool
// would start later, when the address space has run out, never starts, and the painting would
// wait forever. With every thread there, the pool only ever hands work to a thread it has.
// Call it once, after the application object is made and before memory can run out.
void StartPaintThreads();

} // namespace window
