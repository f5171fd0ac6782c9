// The compare passes of Oracle packages (package_passes.cpp). Packages are
// paired by their keys. A package is written as two statements, CREATE OR
// REPLACE of its header and of its body, each of which the server
// compiles on its own. A package left out of the comparison is never touched.
#pragma once

namespace qln {

class TQuillon;

// Target packages the master lacks.
void DropPackages(TQuillon& Quillon);
// Packages on both sides whose texts differ are replaced; a body the master's
// package lacks is dropped.
void AlterPackages(TQuillon& Quillon);
// Master packages the target lacks.
void CreatePackages(TQuillon& Quillon);

}  // namespace qln
