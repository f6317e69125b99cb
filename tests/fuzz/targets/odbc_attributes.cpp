// The ODBC installer's attribute lists as the drivers' setup library reads them
// (components/odbcdrivers: the DATAFILE= and SourceDB= lists ConfigDSN parses), and the lists the
// program builds around a company file's path (program/modules/datasource).
//
// Input: the first byte chooses what the rest is (its value modulo 4): 0 a raw list for
// "MYOB ODBC", 1 a raw list for the FoxPro driver, 2 a company file's path, 3 a client
// database's path; for a raw list the second byte chooses the request (modulo 3: add, configure,
// remove) and the rest, ended by two NULs, is the list.
//
// Properties:
// - a list is read or refused with ConfigError, nothing else;
// - splitting and joining a list give back its entries up to the first empty one;
// - a request read from a list holds a valid data source name, a description without control
//   characters, and, when adding, a database path that is absolute, short enough and free of
//   ";", control characters and surrounding blanks; reading the list rebuilt from the request
//   gives the same request;
// - a list the program builds around any path names the data source "MYOB" and no other, or is
//   refused: no path adds or repeats an attribute; without a NUL in the path the description
//   is the program's, and without a ";" the data source names the path as given (the MYOB list
//   trims its blanks).

#include <optional>
#include <string>
#include <vector>

#include <filesystem>

#include "datasource/attribute_lists.hpp"
#include "fuzz_support.hpp"
#include "odbcdrivers/attribute_list.hpp"
#include "odbcdrivers/config_error.hpp"
#include "odbcdrivers/data_source_request.hpp"
#include "vb/strings.hpp"

namespace {

using namespace odbcdrivers;

bool hasControlCharacter(std::string_view text) {
    for (const char c : text)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return true;
    return false;
}

bool isBlank(char c) { return c == ' ' || c == '\t'; }

std::optional<DataSourceRequest> read(StandInDriver driver, const std::string& list, Purpose purpose) {
    try {
        return readDataSourceRequest(driver, list.c_str(), purpose);
    } catch (const ConfigError&) {
        return std::nullopt;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "unexpected exception: %s\n", e.what());
        fuzz::require(false, "a list was refused with something other than ConfigError");
    }
    return std::nullopt;
}

void checkRequest(const DataSourceRequest& request, StandInDriver driver, Purpose purpose) {
    fuzz::require(request.driver == driver, "the request names another driver");
    fuzz::require(!request.dsn.empty() && !hasControlCharacter(request.dsn), "an invalid data source name passed");
    if (request.description)
        fuzz::require(!hasControlCharacter(*request.description), "a description with a control character passed");
    if (purpose == Purpose::Add) fuzz::require(request.databasePath.has_value(), "an added data source has no path");
    if (request.databasePath) {
        const std::string& path = *request.databasePath;
        fuzz::require(!path.empty() && path.front() == '/', "a database path is not absolute");
        fuzz::require(path.size() <= kMaxDatabasePathLength, "a database path is too long");
        fuzz::require(path.find(';') == std::string::npos, "a database path holds \";\"");
        fuzz::require(!hasControlCharacter(path), "a database path holds a control character");
        fuzz::require(!isBlank(path.front()) && !isBlank(path.back()), "a database path has surrounding blanks");
    }
}

// The list a request stands for, as its driver takes it.
std::string listOf(const DataSourceRequest& request) {
    std::vector<std::string> entries{"DSN=" + request.dsn};
    if (request.description) entries.push_back("DESCRIPTION=" + *request.description);
    if (request.databasePath)
        entries.push_back((request.driver == StandInDriver::Myob ? "DATAFILE=" : "SourceDB=") + *request.databasePath);
    return joinAttributeList(entries);
}

void checkRawList(StandInDriver driver, Purpose purpose, std::string_view payload) {
    std::string list(payload);
    list.append(2, '\0');

    const std::vector<std::string> entries = splitAttributeList(list.c_str());
    const std::string joined = joinAttributeList(entries);
    fuzz::require(list.compare(0, joined.size(), joined) == 0, "joining the entries does not give the list back");
    fuzz::require(splitAttributeList(joined.c_str()) == entries, "splitting a joined list changed its entries");

    const std::optional<DataSourceRequest> request = read(driver, list, purpose);
    if (!request) return;
    checkRequest(*request, driver, purpose);
    const std::optional<DataSourceRequest> again = read(driver, listOf(*request), purpose);
    fuzz::require(again.has_value(), "the list rebuilt from a request is refused");
    fuzz::require(again->dsn == request->dsn && again->description == request->description &&
                      again->databasePath == request->databasePath,
                  "the list rebuilt from a request reads otherwise");
}

void checkProgramList(StandInDriver driver, std::string_view path) {
    const bool myob = driver == StandInDriver::Myob;
    const std::string list = myob ? datasource::MyobAttributeList(path) : datasource::AOAttributeList(path);
    const std::optional<DataSourceRequest> request = read(driver, list, Purpose::Add);
    if (!request) return;
    checkRequest(*request, driver, Purpose::Add);
    fuzz::require(request->dsn == "MYOB", "a path named another data source");
    // A NUL ends the path's entry; a second one ends the list there, so the entries after it
    // are not read. The program never builds such a list: a name holding a NUL names no file,
    // which its file check finds first.
    const std::string given = myob ? vb::Trim(path) : std::string(path);
    if (given.find('\0') != std::string::npos) return;
    fuzz::require(request->description == std::optional<std::string>(myob ? "Varnholt Tessalink" : "Tessaline"),
                  "a path changed the description");
    if (given.find(';') != std::string::npos) return;
    std::error_code ec;
    const std::string expected = std::filesystem::absolute(given, ec).lexically_normal().string();
    fuzz::require(!ec && request->databasePath == expected, "the data source does not name the path given");
}

}  // namespace

void fuzz::run(std::string_view input) {
    if (input.size() < 2) return;
    const auto choice = static_cast<unsigned char>(input[0]) % 4;
    switch (choice) {
        case 0:
        case 1: {
            const Purpose purposes[] = {Purpose::Add, Purpose::Configure, Purpose::Remove};
            const Purpose purpose = purposes[static_cast<unsigned char>(input[1]) % 3];
            checkRawList(choice == 0 ? StandInDriver::Myob : StandInDriver::FoxPro, purpose, input.substr(2));
            return;
        }
        default: checkProgramList(choice == 2 ? StandInDriver::Myob : StandInDriver::FoxPro, input.substr(1)); return;
    }
}
