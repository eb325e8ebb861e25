// A stop asked for by a signal (the terminal program's Ctrl+C). The handler only notes it; a
// blocking open that the signal interrupts (a FIFO with nobody at its other end waits for ever)
// then gives up instead of waiting again, and the engines' stop check sees it too.
#pragma once

namespace partivo {

void NoteStopSignal();  // safe inside a signal handler
bool StopSignalArrived();
void ClearStopSignal();

}  // namespace partivo
