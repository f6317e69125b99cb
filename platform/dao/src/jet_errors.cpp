/*
 * Turns Jet error numbers into Jet's descriptions and raises them through the VB error mechanism,
 * with the DAO object that refused as the source. describe builds the text, fitting the detail in
 * where the message has a place for it. raise pairs that text with the number. raiseFileError maps
 * an errno from the file system to the Jet number and adds a cause built by diskFullCause or
 * ioErrorCause.
 */
#include "jet_errors.hpp"

#include <cerrno>
#include <cstring>

#include "files/open.hpp"
#include "vb/error.hpp"

namespace dao::jet {

// Where a message has no place for the detail, the detail is dropped. For example, (kTableExists,
// "Orders") gives "Table 'Orders' already exists.", while kNoCurrentRecord ignores the detail.
std::string describe(int32_t number, const std::string& detail) {
    switch (number) {
        case kTooManyTransactions: return "Could not start transaction; too many transactions already nested.";
        case kTableExists: return "Table '" + detail + "' already exists.";
        case kObjectExists: return "Object '" + detail + "' already exists.";
        case kNoCurrentRecord: return "No current record.";
        case kDuplicateInIndex:
            return "The changes you requested to the table were not successful because they would create "
                   "duplicate values in the index, primary key, or relationship.  Change the data in the field "
                   "or fields that contain duplicate data, remove the index, or redefine the index to allow "
                   "duplicate entries and try again.";
        case kFileNotFound: return "Could not find file '" + detail + "'.";
        // The cause, such as diskFullCause's text, follows after a space only when given, so an
        // empty detail leaves the bare message.
        case kDiskFull: return detail.empty() ? "Not enough space on disk." : "Not enough space on disk. " + detail;
        case kReadOnly: return "Cannot update.  Database or object is read-only.";
        case kNotValidPassword: return "Not a valid password.";
        case kNoTransaction: return "You tried to commit or rollback a transaction without first beginning a transaction.";
        case kDiskOrNetworkError: return detail.empty() ? "Disk or network error." : "Disk or network error. " + detail;
        case kInvalidPath: return "'" + detail + "' is not a valid path.  Make sure that the path name is spelled correctly and that you are connected to the server on which the file resides.";
        case kCannotOpenFile:
            return "The Microsoft Jet database engine cannot open the file '" + detail +
                   "'.  It is already opened exclusively by another user, or you need permission to view its data.";
        case kNullInIndex: return "Index or primary key cannot contain a Null value.";
        case kTooFewParameters: return "Too few parameters. Expected 1.";
        case kCannotExecuteSelect: return "Cannot execute a select query.";
        case kSyntaxInExpression: return "Syntax error (missing operator) in query expression '" + detail + "'.";
        case kInputTableNotFound:
            return "The Microsoft Jet database engine cannot find the input table or query '" + detail +
                   "'.  Make sure it exists and that its name is spelled correctly.";
        case kUnknownInsertField:
            return "The INSERT INTO statement contains the following unknown field name: '" + detail +
                   "'.  Make sure you have typed the name correctly, and try the operation again.";
        case kInvalidSqlStatement:
            return "Invalid SQL statement; expected 'DELETE', 'INSERT', 'PROCEDURE', 'SELECT', or 'UPDATE'.";
        case kSyntaxInInsert: return "Syntax error in INSERT INTO statement.";
        case kSyntaxInSelect:
            return "The SELECT statement includes a reserved word or an argument name that is misspelled or "
                   "missing, or the punctuation is incorrect.";
        case kCharactersAfterEnd: return "Characters found after end of SQL statement.";
        case kSyntaxInUpdate: return "Syntax error in UPDATE statement.";
        case kOdbcCallFailed: return detail.empty() ? "ODBC--call failed." : "ODBC--call failed. " + detail;
        case kOdbcConnectionFailed: return "ODBC--connection to '" + detail + "' failed.";
        case kFieldTooSmall:
            return "The field is too small to accept the amount of data you attempted to add.  Try inserting or "
                   "pasting less data.";
        case kFieldDefinedTwice: return "Cannot define field more than once.";
        case kDatabaseExists: return "Database already exists.";
        case kCouldNotUpdateLocked: return "Could not update; currently locked.";
        case kInvalidOperation: return "Invalid operation.";
        case kNotSupportedForObject: return "Operation is not supported for this type of object.";
        case kInvalidFieldType: return "Invalid field data type.";
        case kNoFieldDefined: return "No field defined--cannot append TableDef or Index.";
        case kItemNotFound: return "Item not found in this collection.";
        case kRequiredIsNull:
            return "The field '" + detail +
                   "' cannot contain a Null value because the Required property for this field is set to True.  "
                   "Enter a value in this field.";
        case kZeroLengthString: return "Field '" + detail + "' cannot be a zero-length string.";
        // The description is the detail itself, so whatever validation text the caller passes is
        // what the user sees; an empty detail gives an empty description.
        case kValidationRule: return detail;
        case kUnrecognizedFormat: return "Unrecognized database format '" + detail + "'.";
        case kNumericOverflow: return "Numeric field overflow.";
        case kObjectInvalid: return "Object invalid or no longer set.";
        case kTypeMismatch: return "Data type mismatch in criteria expression.";
        // Any number without a case, including kReservedError, gets this text with the detail in
        // parentheses.
        default: return "Reserved error (" + detail + "); there is no message for this error.";
    }
}

void raise(int32_t number, const char* source, const std::string& detail) {
    // The source is one of the DAO object names declared in jet_errors.hpp, such as "DAO.Field".
    vb::RaiseError(number, source, describe(number, detail));
}

std::string diskFullCause(const std::string& path) { return "The disk is full: '" + path + "' could not be written."; }

std::string ioErrorCause(const std::string& path, int error) {
    // An error of 0 leaves out the system text. For example, ("a.mdb", EIO) gives "I/O error on
    // 'a.mdb': " followed by strerror's text and a period.
    return "I/O error on '" + path + "'" + (error != 0 ? std::string(": ") + std::strerror(error) : std::string()) + ".";
}

void raiseFileError(int error, const char* source, const std::string& path, int32_t otherwise) {
    // The checks run in order and each raise leaves the function, so EDQUOT counts as a full disk
    // like ENOSPC. Only an errno matching neither check reaches the fallback.
    if (error == ENOSPC || error == EDQUOT) raise(kDiskFull, source, diskFullCause(path));
    if (error == EIO) raise(kDiskOrNetworkError, source, ioErrorCause(path, error));
    // The fallback describes `otherwise` with the path as its detail, then appends the system's
    // text in parentheses. For example, kFileNotFound gives "Could not find file 'a.mdb'. (...)".
    vb::RaiseError(otherwise, source, describe(otherwise, path) + " (" + files::errorText(error) + ")");
}

}  // namespace dao::jet
