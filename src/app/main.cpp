// The quillon program.
#include "app/gui/window_start.h"

int main(int argc, char** argv) {
  return qln::QuillonProgram(argc, argv);
}
