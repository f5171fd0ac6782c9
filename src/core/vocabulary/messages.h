// The message list that every parser, reader, executor and the comparison run
// owns. Expected failures (bad input, missing files, refused statements) end up
// here as entries instead of exceptions; the owner clears it at the start of a run.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "core/vocabulary/types.h"
#include "rtl/object.h"

namespace qln {

// One message: its text and type, and where it points to (a script position,
// an object, or both).
class TMsgData {
 public:
  std::string Msg;
  TMsgType MsgType = TMsgType::mt_Inf;
  std::string FileName;          // script the message refers to; may be empty
  int PosX = 0;                  // column, as the caller gave it
  int PosY = 0;                  // line, as the caller gave it
  const TObject* Obj = nullptr;  // not owned: the model object (or other object) concerned

  // Copies all six fields; Obj is shared, the object is not copied.
  void Assign(const TMsgData& src);
};

class TMsgManager {
 public:
  // Type masks for CountOf: bit n is the TMsgType of ordinal n.
  static constexpr unsigned kInfMask = 1u << static_cast<unsigned>(TMsgType::mt_Inf);
  static constexpr unsigned kWrnMask = 1u << static_cast<unsigned>(TMsgType::mt_Wrn);
  static constexpr unsigned kErrMask = 1u << static_cast<unsigned>(TMsgType::mt_Err);
  static constexpr unsigned kAllMask = kInfMask | kWrnMask | kErrMask;

  void Clear();

  // FileName empty, PosX and PosY 0.
  void AddMsg(std::string_view aMsg, TMsgType aMsgType, const TObject* aObj = nullptr);
  // Obj null.
  void AddScriptMsg(std::string_view aMsg, std::string_view aFileName, int aPosX, int aPosY,
                    TMsgType aMsgType);
  // FileName empty.
  void AddObjMsg(std::string_view aMsg, const TObject* aObj, int aPosX, int aPosY, TMsgType aMsgType);

  bool IsErr() const { return ErrCount() > 0; }
  bool IsWrn() const { return WrnCount() > 0; }
  bool IsInf() const { return InfCount() > 0; }
  bool IsMsg() const { return !messages_.empty(); }

  // Number of messages whose type lies in the mask.
  int CountOf(unsigned aTypeMask) const;
  int MsgCount() const { return CountOf(kAllMask); }
  int ErrCount() const { return CountOf(kErrMask); }
  int WrnCount() const { return CountOf(kWrnMask); }
  int InfCount() const { return CountOf(kInfMask); }

  // Appends a copy of every message of aMsgMngr, in its order; null does nothing.
  // Copying a list into itself appends each of its messages once.
  void CopyFrom(const TMsgManager* aMsgMngr);

  // The texts of all error messages in order, joined by CR LF; empty when none.
  std::string ErrSummary() const;

  // Read-only access, in the order the messages were added.
  std::size_t Count() const { return messages_.size(); }
  const TMsgData& Messages(std::size_t index) const { return messages_.at(index); }
  const std::vector<TMsgData>& Messages() const { return messages_; }

 private:
  void Add(TMsgData&& m);

  std::vector<TMsgData> messages_;
  // Messages of each type, kept as they are added: a parser asks whether an
  // error came before each error it reports, and a hostile script has
  // hundreds of thousands of them.
  std::array<int, kMsgTypeCount> counts_{};
};

}  // namespace qln
