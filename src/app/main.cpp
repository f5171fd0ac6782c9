// The quillon program.
#include "app/core/quillon_shell.h"

int main(int argc, char** argv) {
  return qln::QuillonMain(argc, argv);
}
