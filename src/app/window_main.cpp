// The quillon-window program: the window, or the command line when both sides
// are named or there is no display (so it also runs on its own).
#include "app/gui/window_start.h"

int main(int argc, char** argv) {
  return qln::QuillonProgram(argc, argv);
}
