// The event types through which components report progress, log lines, errors
// and statements, and ask their owner to load scripts or accept objects.
// A parameter the handler may change is a reference.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "core/vocabulary/types.h"
#include "rtl/object.h"

namespace qln {

class TStatement;  // a statement of the update-script list
class TDbObj;      // a model object
class TParam;      // a query parameter of the access layer

using TProgressUpdateEvent = std::function<void(TObject* Sender, int Value, int MaxValue)>;
using TProgressUpdateExEvent =
    std::function<void(TObject* Sender, bool Detailed, const std::string& aText, int Value, int MaxValue)>;
using TLogNextLineEvent = std::function<void(TObject* Sender, const std::string& LogText)>;
using TErrorMessageEvent = std::function<void(TObject* Sender, const std::string& ErrText)>;
using TLoadScriptEvent = std::function<void(TObject* Sender, const std::string& FileName,
                                            std::vector<std::string>& aScript, bool& Loaded)>;
using TAddStatementEvent = std::function<void(
    TObject* Sender, const std::string& aText, TStatType aTyp, const std::string& aObjName,
    TDbObject aObjType, TDbOperation aOperation, const std::string& aOwnName, TObject*& Statement)>;
using TStatementExecuteEvent = std::function<void(TObject* Sender, int index)>;
using TStatementCreateEvent = std::function<void(TObject* Sender, TStatement*& Statement)>;
using TStatementAddEvent = std::function<void(TStatement* st, bool& Accept)>;
using TGetParamValueEvent = std::function<void(TObject* Sender, TParam* Param)>;
using TAcceptObjEvent =
    std::function<void(TObject* Sender, const std::string& aObjName, TDbObject aObjType, bool& Accept)>;
using TAccept_ObjEvent = std::function<void(TObject* Sender, TDbObj* aObj, bool& Accept)>;
// A plain notification: before and after events of the engine and the connection.
using TNotifyEvent = std::function<void(TObject* Sender)>;

}  // namespace qln
