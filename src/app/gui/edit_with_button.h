// A line edit with a "..." button beside it, for the file and string boxes of
// the dialogs.
#pragma once

#include <functional>

class QLineEdit;
class QWidget;

namespace qln {

// The row (a widget of its own, no margins) holding a new edit and its
// button; `edit` gets the edit. The button hands the edit to `press`, which
// changes its text as it sees fit (a file dialog, a text editor).
QWidget* EditWithButton(QWidget* parent, QLineEdit*& edit, std::function<void(QLineEdit*)> press);

}  // namespace qln
