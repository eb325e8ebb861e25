// Which control of the main window shows which stored option. One table, in the order the
// options are applied at start-up, serves both ways: loading puts each value into its control
// as code sets it (the control reacts as it does to the user: spin edits and radio groups bring
// the value into range, check boxes run their click reactions, list selections change without a
// reaction); saving reads each control back, a number pasted and not yet corrected as its
// control would correct it.
#pragma once

class QWidget;

namespace partivo {
struct Settings;
}

namespace partivo::gui {

// The options whose controls live in page, in the table's order.
void LoadControls(QWidget& page, const Settings& settings);
void SaveControls(const QWidget& page, Settings& settings);

}  // namespace partivo::gui
