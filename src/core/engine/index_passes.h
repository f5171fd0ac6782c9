// The compare passes of indexes (index_passes.cpp).
#pragma once

namespace qln {

class TQuillon;

// Target indexes the master lacks.
void DropIndexes(TQuillon& Quillon);
// Master indexes the target lacks (an inactive one is made inactive after it).
void CreateIndexes(TQuillon& Quillon);
// Paired indexes whose definitions differ are dropped and created again; one
// that only changes between active and inactive is altered.
void AlterIndexes(TQuillon& Quillon);

}  // namespace qln
