// The symbols of the SQL Server keyword table (core/keywords/mssql_keywords.h)
// by name, for the T-SQL parser's switches, and the symbols its scanner builds
// itself. Sybase ASE's table is the same with one word more, so both members
// of the family switch on these. Synonyms share a symbol.
#pragma once

#include "parsers/framework/symbols.h"

namespace qln::tsql_sy {

// ScanWord puts the result of FindResWord into Sy as it is, so a word's number here must equal its
// number in the keyword table. If the two drift apart, the switches take one word for another and
// nothing fails to compile.
inline constexpr TSymbol kAdd = 30;
inline constexpr TSymbol kAll = 31;
inline constexpr TSymbol kAlter = 32;
inline constexpr TSymbol kAnd = 33;
inline constexpr TSymbol kAs = 35;
// ReadColumnList turns this into sort 1 and kDesc into sort 2. With neither word the sort stays 0
// and no TFldData is made for the column.
inline constexpr TSymbol kAsc = 36;
inline constexpr TSymbol kAuthorization = 37;
inline constexpr TSymbol kBackup = 38;
inline constexpr TSymbol kBegin = 39;
inline constexpr TSymbol kBreak = 41;
inline constexpr TSymbol kBulk = 43;
inline constexpr TSymbol kCascade = 45;
inline constexpr TSymbol kCase = 46;
inline constexpr TSymbol kCheck = 47;
inline constexpr TSymbol kCheckpoint = 48;
inline constexpr TSymbol kClose = 49;
inline constexpr TSymbol kClustered = 50;
inline constexpr TSymbol kCoalesce = 51;
inline constexpr TSymbol kCollate = 52;
inline constexpr TSymbol kColumn = 53;
inline constexpr TSymbol kCommit = 54;
inline constexpr TSymbol kConstraint = 56;
inline constexpr TSymbol kContinue = 59;
// Some function names are keywords and do not arrive as kSyIdent: CONVERT, COALESCE, NULLIF and
// LEFT. A reader of calls that tests for kSyIdent alone would miss them.
inline constexpr TSymbol kConvert = 60;
inline constexpr TSymbol kCreate = 61;
inline constexpr TSymbol kCurrentDate = 64;
inline constexpr TSymbol kCurrentTime = 65;
inline constexpr TSymbol kCurrentTimestamp = 66;
inline constexpr TSymbol kCurrentUser = 67;
inline constexpr TSymbol kCursor = 68;
inline constexpr TSymbol kDatabase = 69;
inline constexpr TSymbol kDbcc = 70;
inline constexpr TSymbol kDeallocate = 71;
inline constexpr TSymbol kDeclare = 72;
inline constexpr TSymbol kDefault = 73;
inline constexpr TSymbol kDelete = 74;
inline constexpr TSymbol kDeny = 75;
inline constexpr TSymbol kDesc = 76;
inline constexpr TSymbol kDisk = 77;
// The scanner does not join DOUBLE PRECISION: it comes as this symbol and then kPrecision.
inline constexpr TSymbol kDouble = 80;
inline constexpr TSymbol kDrop = 81;
inline constexpr TSymbol kDump = 82;
// The numbers do not follow the alphabet throughout: NONCLUSTERED is 84, between ELSE (83) and
// ESCAPE (86), and END is 126. Take a number from the keyword table, not from its neighbours.
inline constexpr TSymbol kNonclustered = 84;
inline constexpr TSymbol kExec = 88;  // EXEC, EXECUTE
inline constexpr TSymbol kExists = 89;
inline constexpr TSymbol kFetch = 91;
inline constexpr TSymbol kFillFactor = 93;
inline constexpr TSymbol kFor = 94;
inline constexpr TSymbol kForeign = 95;
inline constexpr TSymbol kFrom = 98;
inline constexpr TSymbol kFunction = 100;
// GOTO at the start of a line does not end the batch: AtBatchWord wants a blank, a line break or
// the end of the text after GO, and finds a T.
inline constexpr TSymbol kGoto = 101;
inline constexpr TSymbol kGrant = 102;
inline constexpr TSymbol kIdentity = 106;
inline constexpr TSymbol kIdentityInsert = 108;
inline constexpr TSymbol kIf = 109;
inline constexpr TSymbol kIndex = 111;
inline constexpr TSymbol kInsert = 113;
inline constexpr TSymbol kJoin = 117;
// ScanBracketedName sets kSyIdent without a keyword lookup, so [KEY] is a name while the bare KEY
// is this symbol.
inline constexpr TSymbol kKey = 118;
inline constexpr TSymbol kLeft = 120;
inline constexpr TSymbol kNoCheck = 125;
// AfterSymbol looks past blanks and comments behind END and replaces this symbol by
// kEndConversation when CONVERSATION follows as a whole word. END CONVERSATIONS keeps kEnd,
// because the S continues the name.
inline constexpr TSymbol kEnd = 126;
inline constexpr TSymbol kNot = 127;
inline constexpr TSymbol kNull = 128;
// ReadIdent takes the longest run of name characters before the lookup, so NULLIF is found whole
// and is not split into NULL and IF.
inline constexpr TSymbol kNullIf = 129;
inline constexpr TSymbol kOff = 131;
inline constexpr TSymbol kOn = 133;
inline constexpr TSymbol kOf = 130;
inline constexpr TSymbol kOpen = 134;
inline constexpr TSymbol kOption = 139;
inline constexpr TSymbol kOr = 140;
inline constexpr TSymbol kPrecision = 146;
inline constexpr TSymbol kPrimary = 147;
inline constexpr TSymbol kPrint = 148;
inline constexpr TSymbol kProc = 149;  // PROC, PROCEDURE
inline constexpr TSymbol kRaiserror = 158;
inline constexpr TSymbol kRead = 159;
inline constexpr TSymbol kReadText = 160;
inline constexpr TSymbol kReconfigure = 161;
// The words resume here, right after the operator block 150 to 156; kProc at 149 is the last one
// before it.
inline constexpr TSymbol kPublic = 157;
inline constexpr TSymbol kReferences = 162;
inline constexpr TSymbol kReplication = 163;
inline constexpr TSymbol kRestore = 164;
inline constexpr TSymbol kReturn = 166;
inline constexpr TSymbol kRevoke = 167;
inline constexpr TSymbol kRight = 168;
inline constexpr TSymbol kRollback = 169;
inline constexpr TSymbol kRowCount = 170;
inline constexpr TSymbol kRowGuidCol = 171;
inline constexpr TSymbol kRule = 172;
inline constexpr TSymbol kSave = 173;
inline constexpr TSymbol kSchema = 174;
inline constexpr TSymbol kSelect = 175;
inline constexpr TSymbol kSessionUser = 176;
inline constexpr TSymbol kSet = 177;
inline constexpr TSymbol kSetUser = 178;
inline constexpr TSymbol kShutdown = 179;
inline constexpr TSymbol kStatistics = 181;
inline constexpr TSymbol kSystemUser = 182;
inline constexpr TSymbol kTable = 183;
inline constexpr TSymbol kTextSize = 184;
inline constexpr TSymbol kTo = 186;
inline constexpr TSymbol kTran = 188;  // TRAN, TRANSACTION
inline constexpr TSymbol kTrigger = 189;
inline constexpr TSymbol kTruncate = 190;
inline constexpr TSymbol kUnique = 193;
inline constexpr TSymbol kUpdate = 194;
inline constexpr TSymbol kUpdateText = 195;
inline constexpr TSymbol kUse = 196;
inline constexpr TSymbol kUser = 197;
inline constexpr TSymbol kVarying = 199;
inline constexpr TSymbol kView = 200;
inline constexpr TSymbol kWaitFor = 201;
inline constexpr TSymbol kWhere = 203;
inline constexpr TSymbol kWhile = 204;
inline constexpr TSymbol kWith = 205;

// Words of the query and statement grammar.
inline constexpr TSymbol kAny = 34;
inline constexpr TSymbol kBetween = 40;
inline constexpr TSymbol kBrowse = 42;
inline constexpr TSymbol kBy = 44;
inline constexpr TSymbol kCompute = 55;
inline constexpr TSymbol kContains = 57;
inline constexpr TSymbol kContainsTable = 58;
inline constexpr TSymbol kCross = 62;
inline constexpr TSymbol kCurrent = 63;
inline constexpr TSymbol kDistinct = 78;
inline constexpr TSymbol kDistributed = 79;
inline constexpr TSymbol kElse = 83;
inline constexpr TSymbol kEscape = 86;
inline constexpr TSymbol kExcept = 87;
inline constexpr TSymbol kFile = 92;
inline constexpr TSymbol kFreeText = 96;
inline constexpr TSymbol kFreeTextTable = 97;
inline constexpr TSymbol kFull = 99;
inline constexpr TSymbol kGroup = 103;
inline constexpr TSymbol kHaving = 104;
inline constexpr TSymbol kHoldlock = 105;
inline constexpr TSymbol kIdentityCol = 107;
inline constexpr TSymbol kIn = 110;
inline constexpr TSymbol kInner = 112;
inline constexpr TSymbol kIntersect = 114;
inline constexpr TSymbol kInto = 115;
inline constexpr TSymbol kIs = 116;
inline constexpr TSymbol kKill = 119;
inline constexpr TSymbol kLike = 121;
inline constexpr TSymbol kOpenDataSource = 135;
inline constexpr TSymbol kOpenQuery = 136;
inline constexpr TSymbol kOpenRowset = 137;
inline constexpr TSymbol kOpenXml = 138;
inline constexpr TSymbol kOrder = 141;
inline constexpr TSymbol kOuter = 142;
inline constexpr TSymbol kOver = 143;
inline constexpr TSymbol kPercent = 144;
inline constexpr TSymbol kPlan = 145;
inline constexpr TSymbol kSome = 180;
inline constexpr TSymbol kThen = 185;
inline constexpr TSymbol kTop = 187;
inline constexpr TSymbol kUnion = 192;
inline constexpr TSymbol kValues = 198;
inline constexpr TSymbol kWhen = 202;
// The highest word named here. IsKeyword accepts numbers up to 207, so a longer keyword table
// would run into kLabel at 208.
inline constexpr TSymbol kWriteText = 206;

// Built by the scanner, not looked up.
inline constexpr TSymbol kBar = 150;              // |
inline constexpr TSymbol kCaret = 151;            // ^
inline constexpr TSymbol kTilde = 152;            // ~
// ScanBang allows blanks between the two characters, so "! <" gives the same symbol as "!<".
inline constexpr TSymbol kNotLess = 153;          // !<
inline constexpr TSymbol kNotGreater = 154;       // !>
// After "=" the scanner looks past blanks for "*" before it tries a second "=". When neither
// follows, the blanks stay unread and Sy is kSyEqual.
inline constexpr TSymbol kEqualStar = 155;        // =*
// The scanner does not judge the meaning: the outer join a *= b and the assignment @x *= 2 give
// the same symbol. It is also the upper bound of the operator block in IsKeyword.
inline constexpr TSymbol kStarEqual = 156;        // *=
// AfterSymbol makes this of an identifier when a single colon follows, even after blanks or
// comments, and consumes the colon; Ident keeps the name. Before "::" the identifier stays
// kSyIdent. The test comes before the one for GO, so "GO:" is a label.
inline constexpr TSymbol kLabel = 208;            // lbl:
inline constexpr TSymbol kDoubleColon = 209;      // ::
inline constexpr TSymbol kLBrace = 210;           // {
inline constexpr TSymbol kRBrace = 211;           // }
// One symbol for two words, so a switch can tell it from the END of a block without looking ahead.
inline constexpr TSymbol kEndConversation = 212;  // END CONVERSATION

// A word of the keyword table; the scanner's own symbols (operators, labels)
// are numbered among them.
inline bool IsKeyword(TSymbol sy) {
  // For example, 149 (PROC) and 157 (PUBLIC) pass the last two tests, 153 (!<) fails the middle
  // one and 208 (a label) the last. A new scanner symbol must be numbered inside 150 to 156 or
  // from 208 up, or it counts as a word.
  return sy >= kSyFirstKeyword && !(sy >= kBar && sy <= kStarEqual) && sy < kLabel;
}

}  // namespace qln::tsql_sy
