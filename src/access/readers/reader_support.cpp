/*
 * Readies a holder for a new read and words a reader's failure message; the two functions share no
 * state.
 */
#include "access/readers/reader_support.h"

#include "access/readers/reader_texts.h"
#include "core/extract/custom_extract.h"
#include "core/extract/db_structure.h"
#include "core/model/objs.h"

namespace qln {

void ResetModelForRead(TCustomDBStructure& aHolder, TExtractFromType aSource, TDatabaseType aDatabaseType) {
  std::string prefix = aHolder.db_prefix;
  aHolder.Clear();
  aHolder.db_prefix = std::move(prefix);
  aHolder.SetDatabaseType(aDatabaseType);
  // A holder without a model still gets its prefix and dialect back; only the source mark is left
  // out.
  if (TCustomObjs* model = aHolder.Objs()) model->ExtractFrom = aSource;
}

std::string ExtractFailureText(const TCustomExtract& aReader, std::string_view aComplaint) {
  std::string text(aReader.ClassName());
  text += reader_text::kExtract;
  text += aComplaint;
  return text;
}

}  // namespace qln
