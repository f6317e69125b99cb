// companyfile: makes stand-in source files for the transfer, and says what it made. --cp1252-names
// writes names with letters outside ASCII in Windows-1252, as older company files hold them.
//
//   companyfile myob OUT [--cards N] [--seed S] [--company NAME] [--country CC] [--cp1252-names] [--force]
//   companyfile ao OUT [--clients N] [--seed S] [--force]

#include "companyfile/generate.hpp"

#include <charconv>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Printed alone for --help and after the message of every UsageError.
constexpr std::string_view kUsage =
    "usage: companyfile myob OUT [--cards N] [--seed S] [--company NAME] [--country CC] [--cp1252-names] [--force]\n"
    "       companyfile ao OUT [--clients N] [--seed S] [--force]\n";

// Thrown for bad command lines; main reports it with the usage text and exit status 2, apart from
// generation failures, which exit with 1.
struct UsageError {
    std::string message;
};

template <typename T>
T parseNumber(std::string_view option, std::string_view text)
{
    T value{};
    // from_chars takes no leading plus or whitespace, and for these unsigned types no minus, so
    // "-1", "+5", an empty value and out-of-range numbers all fail, and the end check rejects
    // trailing text such as "10k".
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size())
        throw UsageError{std::string(option) + " expects a whole number, not \"" + std::string(text) + "\""};
    return value;
}

int run(const std::vector<std::string_view>& args)
{
    // Help is recognised only as the sole argument; anywhere else it is rejected as an option.
    if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
        std::cout << kUsage;
        return 0;
    }
    if (args.size() < 2)
        throw UsageError{"missing arguments"};
    const std::string_view kind = args[0];
    if (kind != "myob" && kind != "ao")
        throw UsageError{"unknown kind \"" + std::string(kind) + "\" (myob or ao)"};
    const std::string out(args[1]);

    companyfile::MyobOptions myob;
    companyfile::AoOptions ao;
    // Options start after the kind and OUT, may repeat with the last value winning, and all but
    // --force and --cp1252-names take the next argument as their value.
    for (std::size_t i = 2; i < args.size(); ++i) {
        const std::string_view option = args[i];
        if (option == "--force") {
            myob.overwrite = ao.overwrite = true;
            continue;
        }
        // For ao this flag falls through and is rejected below as an option without a value or
        // meaning.
        if (option == "--cp1252-names" && kind == "myob") {
            myob.windows1252Names = true;
            continue;
        }
        if (i + 1 >= args.size())
            throw UsageError{"unknown option or missing value: " + std::string(option)};
        const std::string_view value = args[++i];
        // The one seed goes to both option sets, so whichever generator runs uses it.
        if (option == "--seed")
            myob.seed = ao.seed = parseNumber<std::uint64_t>(option, value);
        else if (option == "--cards" && kind == "myob")
            myob.cards = parseNumber<std::uint32_t>(option, value);
        else if (option == "--company" && kind == "myob")
            myob.companyName = value;
        else if (option == "--country" && kind == "myob")
            myob.country = value;
        else if (option == "--clients" && kind == "ao")
            ao.clients = parseNumber<std::uint32_t>(option, value);
        else
            throw UsageError{"unknown option for " + std::string(kind) + ": " + std::string(option)};
    }

    // Said in full, so that the user can type or browse the file's path in the program.
    const std::string made = std::filesystem::absolute(out).lexically_normal().string();
    // Options not given keep the values MyobOptions and AoOptions start with, and the message
    // reports those values.
    if (kind == "myob") {
        companyfile::generateMyob(out, myob);
        std::cout << "companyfile: made " << made << ", a MYOB company file of \"" << myob.companyName << "\" ("
                  << myob.country << ") with " << myob.cards << (myob.cards == 1 ? " card" : " cards") << "\n";
    } else {
        companyfile::generateAo(out, ao);
        std::cout << "companyfile: made " << made << ", an Accountants Office client database with " << ao.clients
                  << (ao.clients == 1 ? " client" : " clients") << "\n";
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    // argv[0], the program's name, is left out so that args[0] is the kind.
    const std::vector<std::string_view> args(argv + 1, argv + argc);
    try {
        return run(args);
    } catch (const UsageError& e) {
        std::cerr << "companyfile: " << e.message << "\n" << kUsage;
        return 2;
    } catch (const companyfile::GenerationError& e) {
        std::cerr << "companyfile: " << e.what() << "\n";
        // Matches the start of the error's message text, so the hint only appears while that
        // wording begins the message.
        if (std::string_view(e.what()).starts_with("refusing to overwrite"))
            std::cerr << "companyfile: pass --force to replace it\n";
        return 1;
    } catch (const std::exception& e) {
        std::cerr << "companyfile: " << e.what() << "\n";
        return 1;
    }
}
