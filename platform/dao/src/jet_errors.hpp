#pragma once
// Jet's error numbers and texts, in one place: every refusal of the data-access layer is raised
// through these helpers, so callers see Jet's numbers and descriptions, the raising DAO object the source.

#include <cstdint>
#include <string>

namespace dao::jet {

inline constexpr const char* kDatabase = "DAO.Database";
inline constexpr const char* kWorkspace = "DAO.Workspace";
inline constexpr const char* kConnection = "DAO.Connection";
inline constexpr const char* kTableDef = "DAO.TableDef";
inline constexpr const char* kField = "DAO.Field";
inline constexpr const char* kIndex = "DAO.Index";
inline constexpr const char* kRecordset = "DAO.Recordset";
inline constexpr const char* kFields = "DAO.Fields";

enum Number : int32_t {
    kReservedError = 3000,
    kTooManyTransactions = 3003,
    kTableExists = 3010,
    kObjectExists = 3012,
    kNoCurrentRecord = 3021,
    kDuplicateInIndex = 3022,
    kFileNotFound = 3024,
    kDiskFull = 3026,
    kReadOnly = 3027,
    kNotValidPassword = 3031,
    kNoTransaction = 3034,
    kDiskOrNetworkError = 3043,
    kInvalidPath = 3044,
    kCannotOpenFile = 3051,
    kNullInIndex = 3058,
    kTooFewParameters = 3061,
    kCannotExecuteSelect = 3065,
    kSyntaxInExpression = 3075,
    kInputTableNotFound = 3078,
    kUnknownInsertField = 3127,
    kInvalidSqlStatement = 3129,
    kSyntaxInInsert = 3134,
    kSyntaxInSelect = 3141,
    kCharactersAfterEnd = 3142,
    kSyntaxInUpdate = 3144,
    kOdbcCallFailed = 3146,
    kOdbcConnectionFailed = 3151,
    kFieldTooSmall = 3163,
    kFieldDefinedTwice = 3191,
    kDatabaseExists = 3204,
    kCouldNotUpdateLocked = 3218,
    kInvalidOperation = 3219,
    kNotSupportedForObject = 3251,
    kInvalidFieldType = 3259,
    kNoFieldDefined = 3264,
    kItemNotFound = 3265,
    kRequiredIsNull = 3314,
    kZeroLengthString = 3315,
    kValidationRule = 3317,
    kUnrecognizedFormat = 3343,
    kNumericOverflow = 3349,
    kObjectInvalid = 3420,
    kTypeMismatch = 3464,
};

// The description Jet gives for `number`, with `detail` (a table, field, file or name)
// where its text holds one.
std::string describe(int32_t number, const std::string& detail = "");

// Raises `number` with its Jet text.
[[noreturn]] void raise(int32_t number, const char* source, const std::string& detail = "");

// Raises what the file system's `error` (an errno value) on the file at `path` is in Jet's
// terms, its description naming the file and the cause: 3026 for a full disk (ENOSPC,
// EDQUOT), 3043 for an I/O error (EIO), else `otherwise` with the system's text appended.
[[noreturn]] void raiseFileError(int error, const char* source, const std::string& path, int32_t otherwise);
// The causes those descriptions give, for the engine's own reports of the same failures.
std::string diskFullCause(const std::string& path);
std::string ioErrorCause(const std::string& path, int error);

}  // namespace dao::jet
