// The compare passes of table constraints (constraint_passes.cpp).
#pragma once

#include "core/model/constraint.h"

namespace qln {

class TQuillon;

// Whether the compare set holds any of the table constraint kinds (primary and
// foreign keys, unique keys, checks): the condition of the constraint passes.
bool AnyConstraintCompared(TCmpObjSetType co);

// Target constraints that the master lacks or defines differently are dropped,
// last to first; the foreign keys on a dropped key go before it.
void DropConstraints(TQuillon& Quillon);
// The master constraints of the given kinds not yet in the target, group by
// group: not-null checks, MS SQL defaults, primary keys, unique keys, foreign
// keys, checks, defaults. A foreign key so comes after the key it references.
void CreateConstraints(TQuillon& Quillon, TConstraintTypeSet types);
// The two places of CreateConstraints in the pass order: every kind but the
// defaults after the exceptions; the defaults after the procedures are altered,
// when any constraint kind is compared.
void CreateConstraintsButDefaults(TQuillon& Quillon);
void CreateConstraintDefaults(TQuillon& Quillon);

}  // namespace qln
