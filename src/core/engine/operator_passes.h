// The compare passes of PostgreSQL operators and operator classes
// (operator_passes.cpp). A changed object is dropped and created again; an
// object left out of the comparison is never touched.
#pragma once

namespace qln {

class TQuillon;

// Master operators the target lacks.
void CreateOperators(TQuillon& Quillon);
// Paired operators whose texts differ (the classes that use the target's are
// taken apart on the way: TOprData::DoBeforeDrop).
void AlterOperators(TQuillon& Quillon);
// Target operators the master lacks.
void DropOperators(TQuillon& Quillon);
// Master classes not in the target: those it lacks, and those an operator's
// change took apart.
void CreateOperatorClasses(TQuillon& Quillon);
void AlterOperatorClasses(TQuillon& Quillon);
void DropOperatorClasses(TQuillon& Quillon);

}  // namespace qln
