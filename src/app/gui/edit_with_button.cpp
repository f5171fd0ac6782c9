/*
 * Builds a line edit and a "..." button in one row, the button calling back with the edit.
 */
#include "app/gui/edit_with_button.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QToolButton>
#include <QWidget>

namespace qln {

QWidget* EditWithButton(QWidget* parent, QLineEdit*& edit, std::function<void(QLineEdit*)> press) {
  auto* box = new QWidget(parent);
  auto* row = new QHBoxLayout(box);
  row->setContentsMargins(0, 0, 0, 0);
  edit = new QLineEdit(box);
  auto* button = new QToolButton(box);
  button->setText("...");
  row->addWidget(edit, 1);
  row->addWidget(button);
  // The pointer is captured by value; `edit` refers to the caller's variable, which may be gone at
  // the click.
  QLineEdit* e = edit;
  QObject::connect(button, &QToolButton::clicked, box, [e, press = std::move(press)] { press(e); });
  return box;
}

}  // namespace qln
