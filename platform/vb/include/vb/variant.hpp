#pragma once
// vb::Variant: the runtime's universal value. Holds Empty, Null, Boolean (True = -1), Integer
// (16-bit), Long (32-bit), Double, Date, String (UTF-8), Object (a counted IDispatch reference) or
// Missing (an optional argument that was not passed). Conversions follow the runtime: numbers print
// invariantly ("." decimal point), CLng/CInt round halves to even and raise 6 "Overflow" out of
// range, text that is not a number raises 13 "Type mismatch", Null raises 94 "Invalid use of Null"
// where a value is needed.

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string>
#include <string_view>
#include <variant>

namespace com {
struct IDispatch;
}

namespace vb {

enum class VarType : int16_t {
    Empty = 0,
    Null = 1,
    Integer = 2,
    Long = 3,
    Double = 5,
    Date = 7,
    String = 8,
    Object = 9,
    Missing = 10,  // vbError holding DISP_E_PARAMNOTFOUND, as an omitted optional argument
    Boolean = 11,
};

struct NullValue {
    bool operator==(const NullValue&) const = default;
};
inline constexpr NullValue Null{};

struct MissingValue {
    bool operator==(const MissingValue&) const = default;
};
inline constexpr MissingValue Missing{};

// A date as the runtime keeps it: days since 30 December 1899, the fraction the time of day.
// The runtime's calendar runs from 1 January 100 (serial kFirstDay) to 31 December 9999
// (serial kLastDay), any time of those days; a serial outside it is no date.
struct Date {
    static constexpr double kFirstDay = -657434;
    static constexpr double kLastDay = 2958465;

    double serial = 0;
    bool operator==(const Date&) const = default;
    // True when the serial is a time of a day of the calendar (never for NaN or infinity).
    bool inCalendar() const noexcept;
    static Date fromParts(int year, int month, int day, int hour = 0, int minute = 0, int second = 0);
    // Raises 6 "Overflow" for a serial outside the calendar.
    void toParts(int& year, int& month, int& day, int& hour, int& minute, int& second) const;
};

// A counted reference to an object; the one place a Variant touches the component runtime.
class ObjectRef {
public:
    ObjectRef() = default;
    explicit ObjectRef(com::IDispatch* p);  // takes a new reference (AddRef)
    ObjectRef(const ObjectRef& o);
    ObjectRef(ObjectRef&& o) noexcept : p_(o.p_) { o.p_ = nullptr; }
    ObjectRef& operator=(ObjectRef o) noexcept {
        std::swap(p_, o.p_);
        return *this;
    }
    ~ObjectRef();
    com::IDispatch* get() const noexcept { return p_; }
    bool operator==(const ObjectRef& o) const noexcept { return p_ == o.p_; }

private:
    com::IDispatch* p_ = nullptr;
};

class Variant {
public:
    Variant() = default;
    Variant(NullValue) : v_(NullValue{}) {}
    Variant(MissingValue) : v_(MissingValue{}) {}
    Variant(bool b) : v_(Bool{b}) {}
    Variant(int16_t i) : v_(i) {}
    Variant(int32_t l) : v_(l) {}
    Variant(double d) : v_(d) {}
    Variant(Date d) : v_(d) {}
    Variant(std::string s) : v_(std::move(s)) {}
    Variant(std::string_view s) : v_(std::string(s)) {}
    Variant(const char* s) : v_(std::string(s)) {}
    Variant(com::IDispatch* object) : v_(ObjectRef(object)) {}
    Variant(ObjectRef object) : v_(std::move(object)) {}

    // Inline: every value test and conversion asks it, many times per record.
    VarType type() const noexcept {
        // In the order of v_'s alternatives; a value left without one (valueless) reads as the last.
        constexpr VarType kTypes[] = {VarType::Empty,  VarType::Null,   VarType::Integer, VarType::Long,
                                      VarType::Double, VarType::Date,   VarType::String,  VarType::Object,
                                      VarType::Missing};
        const size_t at = v_.index();
        return at < std::size(kTypes) ? kTypes[at] : VarType::Boolean;
    }
    bool isEmpty() const noexcept { return type() == VarType::Empty; }
    bool isNull() const noexcept { return type() == VarType::Null; }
    bool isMissing() const noexcept { return type() == VarType::Missing; }
    bool isObject() const noexcept { return type() == VarType::Object; }
    bool isString() const noexcept { return type() == VarType::String; }
    bool isNumber() const noexcept;  // Integer, Long, Double (not Boolean, not Date)

    // Direct access; the caller checked the type. Wrong type raises 13.
    const std::string& str() const;
    com::IDispatch* object() const;  // Nothing (null) for an Object holding Nothing; 13 otherwise

    // Runtime conversions.
    // CStr: Empty -> "", Null -> 94, Boolean -> "True"/"False". A value about to go (the
    // result of a call, a property read) hands its text over rather than a copy.
    std::string toString() const&;
    std::string toString() &&;
    int32_t toLong() const;        // CLng
    int16_t toInteger() const;     // CInt
    double toDouble() const;       // CDbl
    bool toBool() const;           // CBool
    Date toDate() const;           // CDate (number or "yyyy-mm-dd[ hh:mm:ss]" / "m/d/yyyy");
                                   // 6 "Overflow" for a date outside the calendar

    // The text form that `&` concatenation gives: like toString, but Null gives "".
    std::string text() const&;
    std::string text() &&;

    bool operator==(const Variant& o) const = default;

private:
    struct Bool {
        bool value;
        bool operator==(const Bool&) const = default;
    };
    std::variant<std::monostate, NullValue, int16_t, int32_t, double, Date, std::string, ObjectRef, MissingValue, Bool> v_;
};

// True for Empty, Null or the empty text: the "empty" test used throughout the system.
bool isEmptyValue(const Variant& v) noexcept;

// The strict numeric test: Empty, any number, a Boolean, or text made of optional blanks, an
// optional sign, digits with at most one decimal point (at least one digit), an optional
// exponent (E or D, optional sign, digits) and optional blanks. No currency signs, group
// separators, parentheses or hexadecimal. Null, "" and Dates fail.
bool isNumeric(const Variant& v) noexcept;
bool isNumericText(std::string_view text) noexcept;

// A number's text as the runtime prints it, invariantly: whole numbers as digits, others
// with up to 15 significant digits, "E+nn" exponents as the runtime writes them.
std::string formatNumber(double d);

// Rounds halves to even, as CLng and CInt do.
double roundHalfEven(double d) noexcept;

}  // namespace vb
