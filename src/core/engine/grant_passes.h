// The compare passes of grants. Grants pair by their GRANT text, so a grant
// changed in any way is revoked and given again. A grant the user excluded
// from the comparison is never given or revoked, and one whose kind (role,
// user or object grants) is not compared is left as it is.
#pragma once

namespace qln {

class TQuillon;

// The target's grants the master does not give alike are revoked.
void DropGrants(TQuillon& Quillon);
// The master's grants the target lacks are given, and so are those the script
// took away on the way (a grant on a view dropped and created again).
void CreateGrants(TQuillon& Quillon);

}  // namespace qln
