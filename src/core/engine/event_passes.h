// The compare passes of events (SQL Anywhere) (event_passes.cpp). An event
// left out of the comparison is never touched.
#pragma once

namespace qln {

class TQuillon;

// Master events the target lacks, with their descriptions.
void CreateEvents(TQuillon& Quillon);
// Paired events whose texts differ are dropped and created again; changed
// descriptions are written.
void AlterEvents(TQuillon& Quillon);
// Target events the master lacks.
void DropEvents(TQuillon& Quillon);

}  // namespace qln
