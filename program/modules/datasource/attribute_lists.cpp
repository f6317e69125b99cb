/*
 * Builds the NUL-separated lists: nulList joins the entries, the two builders choose them per
 * driver, and the schema section is a fixed literal.
 */
#include "datasource/attribute_lists.hpp"

#include <initializer_list>

#include "vb/strings.hpp"

namespace datasource {

namespace {

using namespace std::string_view_literals;

std::string nulList(std::initializer_list<std::string_view> entries) {
    std::string list;
    for (std::string_view entry : entries) {
        list.append(entry);
        list.push_back('\0');
    }
    // The final NUL ends the list, so {"A", "B"} gives "A\0B\0\0", and no entries gives a single
    // NUL.
    list.push_back('\0');
    return list;
}

}  // namespace

std::string MyobAttributeList(std::string_view companyFile) {
    const std::string dataFile = "DATAFILE=" + vb::Trim(companyFile);
    return nulList({"DSN=MYOB", "DATABASE=MYOB", dataFile, "DESCRIBEPARAM=n", "DESCRIPTION=Varnholt Tessalink",
                    "PASSWORD=", "REGNUMBER=", "UNLOCKKEY=", "USERNAME="});
}

std::string AOAttributeList(std::string_view sourceDB) {
    std::string options = "UID=;";
    options.append("SourceDB=").append(sourceDB);
    options.append(";SourceType=DBC;Exclusive=No;BackgroundFetch=Yes;Collate=Machine;");
    options.append("Null=Yes;Deleted=Yes;");
    return nulList({"DSN=MYOB", "DESCRIPTION= Tessaline", options});
}

std::string_view SchemaSectionEntries() {
    // The sv literal keeps its embedded NULs in the view's length, where a plain C string would
    // end at the first one.
    static constexpr std::string_view kEntries = "TYPE=MYOB\0CONNECT_STRING=\0SCHEMA_PATH=\0REMARKS=\0\0"sv;
    return kEntries;
}

}  // namespace datasource
