// Execute on the three split pages. Each entry gathers the page's inputs and runs its engine;
// until an engine is connected, Execute on its page does nothing.
#include "app/main_window.h"

void TfrmMain::NormalSplit() {}

void TfrmMain::EqualSplit() {}

void TfrmMain::TwoPartSplit() {}
