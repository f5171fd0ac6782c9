// The quillon program as the tests run it: the same start-up and command-line
// mode, with a stand-in InterBase/Firebird script parser registered (see
// access/readers/reader_test_parser.h for its small grammar: "TABLE T A B;"),
// so whole runs from the command line to the result file can be checked
// before the dialect's own parser is built in.
#include "access/readers/reader_test_parser.h"
#include "app/core/quillon_shell.h"

int main(int argc, char** argv) {
  const qln::test::TRegisteredReaderParser parser(qln::TDatabaseType::dbInterBase);
  return qln::QuillonMain(argc, argv);
}
