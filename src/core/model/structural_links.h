// The dependency links that follow from a model's own structure.
//
// The script's order relies on links: a column is dropped only after the
// indexes and keys on it, a table only after the foreign keys that reference
// it, a primary or unique key only after the foreign keys on it, a column's
// type changed only after the computed columns that read it are taken down.
// These links are no reader's or parser's duty: the engine derives them here,
// once both models are read, for every model whatever filled it, so each
// reader and parser gets them for free. A link a reader or parser made itself
// is not made twice (TCustomObjs::LinkDepend keeps one link per object and
// column), so running this again, or after a reader's own links, changes
// nothing.
#pragma once

namespace qln {

class TCustomObjs;

// Links, where the model holds both ends:
//   index                -> its table and each of its columns;
//   key or check         -> its table and each of its columns;
//   foreign key          -> also the referenced table, each referenced column,
//                           and the primary or unique keys of the referenced
//                           table on exactly those columns (the primary key
//                           when the foreign key names no columns);
//   computed column      -> the columns of its table its expression reads, as
//                           the parser that read the expression recorded them
//                           (TFldData::SourceColumns).
//   operator class       -> each operator and support function it names
//                           (PostgreSQL), found by the members' keys.
void LinkStructure(TCustomObjs& model);

// The operator classes' links alone, for a parser that needs what uses an
// operator or function before the rest of the model is read.
void LinkOperatorClasses(TCustomObjs& model);

}  // namespace qln
