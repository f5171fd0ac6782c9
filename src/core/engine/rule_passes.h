// The compare passes of rules (MS SQL, ASE, PostgreSQL) and bound defaults
// (MS SQL, ASE) (rule_passes.cpp). Rules and defaults are paired by their keys:
// one whose key the other side lacks is created or dropped, one whose text
// changed is dropped and created again. An object left out of the comparison
// is never touched.
#pragma once

namespace qln {

class TQuillon;

void CreateRules(TQuillon& Quillon);
void AlterRules(TQuillon& Quillon);
void DropRules(TQuillon& Quillon);
void CreateDefaults(TQuillon& Quillon);
void AlterDefaults(TQuillon& Quillon);
void DropDefaults(TQuillon& Quillon);

}  // namespace qln
