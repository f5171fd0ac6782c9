// The quillon program: the command-line mode on Qt Core alone; a start that
// wants the window hands over to the window program beside it.
#include <string>
#include <vector>

#include "app/core/program_start.h"

int main(int argc, char** argv) {
  std::vector<std::string> params;
  for (int i = 1; i < argc; ++i) params.emplace_back(argv[i]);
  if (qln::OpensWindow(params)) return qln::ExecWindowProgram(argc, argv);
  qln::EndCommandLineProgram(qln::CommandLineProgram(argc, argv));
}
