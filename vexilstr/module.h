// The library's count of live objects and server locks (DllCanUnloadNow).
#pragma once

namespace vexil::str::module {

void objectCreated();
void objectDestroyed();
void lock();
void unlock();
/// Live objects plus locks.
long count();

}  // namespace vexil::str::module
