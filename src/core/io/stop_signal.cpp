/*
 * Keeps one process-wide flag that a signal handler can set and ordinary code polls or clears.
 */
#include "core/io/stop_signal.h"

#include <csignal>

namespace partivo {

namespace {
volatile std::sig_atomic_t stopSignal = 0;
}  // namespace

void NoteStopSignal() { stopSignal = 1; }
bool StopSignalArrived() { return stopSignal != 0; }
void ClearStopSignal() { stopSignal = 0; }

}  // namespace partivo
