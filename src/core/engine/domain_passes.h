// The compare passes of domains and user types, and of PostgreSQL conversions
// (domain_passes.cpp), with the in-place domain alteration of InterBase/
// Firebird (ib_alter_domain.cpp) and PostgreSQL.
#pragma once

namespace qln {

class TQuillon;
class TDmnData;

// Master domains the target lacks, each after the domains it is based on.
void CreateDomains(TQuillon& Quillon);
// Paired domains whose definitions differ: altered in place on InterBase/
// Firebird and PostgreSQL.
void AlterDomains(TQuillon& Quillon);
// Target domains the master lacks. Views of the master that use one are
// dropped before it and created again from the master after it.
void DropDomains(TQuillon& Quillon);

void CreateConversions(TQuillon& Quillon);
// A conversion whose definition changed is dropped and created again.
void AlterConversions(TQuillon& Quillon);
void DropConversions(TQuillon& Quillon);

// Turns the target domain T into the master domain M with ALTER DOMAIN where
// the server has it and through RDB$FIELDS where it has not (InterBase 4 and
// 5, conversions ALTER refuses when the user allows them). Firebird 3 refuses
// writes to the system tables: a change it has no DDL for becomes a comment.
// Every change made without the server's checks is a warning line.
void IBAlterDomain(TQuillon& Quillon, TDmnData& M, TDmnData& T);
// PostgreSQL compares a domain's check only: the target's goes, the master's
// comes.
void PGAlterDomain(TQuillon& Quillon, TDmnData& M, TDmnData& T);
// A PostgreSQL type (PGOptions.PGType): a composite type's attributes
// dropped, added and retyped in place; a changed base type only warned of.
void PGAlterType(TQuillon& Quillon, TDmnData& M, TDmnData& T);

}  // namespace qln
