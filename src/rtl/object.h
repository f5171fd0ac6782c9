// The root of every class that is passed around as a "sender" or as the object a
// message refers to. ClassName gives the name that user-visible texts print, such
// as the "(TExcData)" of a drop comment, so it is part of the output, not debug aid.
#pragma once

#include <string_view>

namespace qln {

class TObject {
 public:
  TObject() = default;
  TObject(const TObject&) = default;
  TObject& operator=(const TObject&) = default;
  virtual ~TObject();

  virtual std::string_view ClassName() const;
};

}  // namespace qln
