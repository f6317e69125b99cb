#include "vb/variant.hpp"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <utility>

#include "com/unknown.hpp"
#include "vb/ascii.hpp"
#include "vb/error.hpp"

namespace vb {

ObjectRef::ObjectRef(com::IDispatch* p) : p_(p) {
    // A null pointer is held as Nothing without counting.
    if (p_) p_->AddRef();
}
ObjectRef::ObjectRef(const ObjectRef& o) : p_(o.p_) {
    if (p_) p_->AddRef();
}
ObjectRef::~ObjectRef() {
    if (p_) p_->Release();
}

namespace {

// Days from 1899-12-30 using the proleptic Gregorian calendar (civil-from-days algorithm).
int64_t daysFromCivil(int64_t y, unsigned m, unsigned d) {
    // The result counts days from 1970-01-01; fromParts adds kEpochShift, so 1970-01-01 gives 0
    // and serial 25569. Years are shifted to start in March so the leap day ends each year, and an
    // era is 400 years of 146097 days.
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<int64_t>(doe) - 719468;
}
constexpr int64_t kEpochShift = 25569;  // 1970-01-01 is serial 25569

void civilFromDays(int64_t z, int& y, int& m, int& d) {
    // The inverse of daysFromCivil. z counts from 1970-01-01, so toParts subtracts kEpochShift
    // first.
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t yy = static_cast<int64_t>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    y = static_cast<int>(yy + (m <= 2));
}

}  // namespace

Date Date::fromParts(int year, int month, int day, int hour, int minute, int second) {
    const double days = static_cast<double>(daysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) + kEpochShift);
    // The time is a fraction of a day; 06:00 is 0.25, so 1899-12-29 06:00 is day -1 and serial
    // -1.25.
    const double time = (hour * 3600.0 + minute * 60.0 + second) / 86400.0;
    // The runtime keeps times before 1899-12-30 as a negative day with a positive fraction.
    return Date{days >= 0 ? days + time : days - time};
}

bool Date::inCalendar() const noexcept {
    // Negative serials carry their time of day away from zero, so the first day's times lie
    // between kFirstDay - 1 and kFirstDay.
    return serial > kFirstDay - 1 && serial < kLastDay + 1;
}

void Date::toParts(int& year, int& month, int& day, int& hour, int& minute, int& second) const {
    // Beyond the calendar the whole days would not even fit an integer.
    if (!inCalendar()) raise(err::Overflow);
    const double whole = std::trunc(serial);
    // The fraction is taken by its size, so -1.25 gives 21600 seconds (06:00) of day -1,
    // 1899-12-29. Rounding to whole seconds can reach 86400, which moves one day further from
    // zero.
    int64_t seconds = std::llround(std::fabs(serial - whole) * 86400.0);
    int64_t days = static_cast<int64_t>(whole);
    if (seconds >= 86400) {
        seconds -= 86400;
        days += serial >= 0 ? 1 : -1;
    }
    civilFromDays(days - kEpochShift, year, month, day);
    hour = static_cast<int>(seconds / 3600);
    minute = static_cast<int>(seconds / 60 % 60);
    second = static_cast<int>(seconds % 60);
}

bool Variant::isNumber() const noexcept {
    const VarType t = type();
    return t == VarType::Integer || t == VarType::Long || t == VarType::Double;
}

const std::string& Variant::str() const {
    if (const auto* s = std::get_if<std::string>(&v_)) return *s;
    raise(err::TypeMismatch);
}

com::IDispatch* Variant::object() const {
    if (const auto* o = std::get_if<ObjectRef>(&v_)) return o->get();
    raise(err::TypeMismatch);
}

std::string formatNumber(double d) {
    if (d == 0) return "0";  // negative zero too
    // %G drops the fraction's trailing zeros and writes E+15, E-05 style exponents (at least two
    // digits), as the runtime does; below 1e15 a whole number is written without an exponent.
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.15G", d);
    return buf;
}

double roundHalfEven(double d) noexcept {
    return std::nearbyint(d);  // the default rounding mode rounds halves to even
}

bool isNumericText(std::string_view t) noexcept {
    size_t i = 0, n = t.size();
    while (i < n && ascii::isBlank(t[i])) ++i;
    while (n > i && ascii::isBlank(t[n - 1])) --n;
    if (i < n && (t[i] == '+' || t[i] == '-')) ++i;
    size_t digits = 0;
    bool point = false;
    for (; i < n; ++i) {
        const char c = t[i];
        if (c >= '0' && c <= '9') {
            ++digits;
        } else if (c == '.' && !point) {
            point = true;
        } else {
            // A second point or any other character ends the mantissa, and the checks below then
            // decide. So "1.2.3" fails the final i == n test.
            break;
        }
    }
    // "." and "+" fail here, since a point or a sign alone is no number.
    if (digits == 0) return false;
    if (i < n && (t[i] == 'E' || t[i] == 'e' || t[i] == 'D' || t[i] == 'd')) {
        ++i;
        if (i < n && (t[i] == '+' || t[i] == '-')) ++i;
        size_t expDigits = 0;
        while (i < n && t[i] >= '0' && t[i] <= '9') {
            ++i;
            ++expDigits;
        }
        // An exponent mark must be followed by a digit, so "1e" and "1e+" fail.
        if (expDigits == 0) return false;
    }
    return i == n;
}

namespace {

double parseNumericText(std::string_view t) {
    if (!isNumericText(t)) raise(err::TypeMismatch);
    std::string s(t);
    for (char& c : s) {
        // strtod does not read D as an exponent mark, so it becomes E; "1D3" gives 1000.
        if (c == 'D' || c == 'd') c = 'E';
    }
    errno = 0;
    const double d = std::strtod(s.c_str(), nullptr);
    // Only overflow to infinity raises 6. A value too small to hold is returned as strtod gives
    // it.
    if (errno == ERANGE && std::isinf(d)) raise(err::Overflow);
    return d;
}

// Date text in the two forms the system meets: ISO "yyyy-mm-dd[ hh:mm[:ss]]" (what the
// database layers hand over) and the en-US "m/d/yyyy[ h:mm:ss AM]" that toString writes.
bool parseDateText(std::string_view t, Date& out) {
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
    char ampm[3] = {};
    std::string text(t);
    int consumed = 0;
    // %n records where the date ended so the time is read from there. The time's own result is not
    // checked, so a missing or partial time leaves the unread fields 0.
    if (std::sscanf(text.c_str(), " %4d-%2d-%2d%n", &y, &mo, &d, &consumed) == 3) {
        std::sscanf(text.c_str() + consumed, "%*[ T]%2d:%2d:%2d", &h, &mi, &s);
    } else if (std::sscanf(text.c_str(), " %2d/%2d/%4d%n", &mo, &d, &y, &consumed) == 3) {
        // The 12-hour form is adjusted only when all three time fields and the AM/PM mark are
        // read. For example, 12:30:00 AM becomes 00:30 and 1:00:00 PM becomes 13:00.
        if (std::sscanf(text.c_str() + consumed, " %2d:%2d:%2d %2s", &h, &mi, &s, ampm) == 4) {
            if ((ampm[0] == 'P' || ampm[0] == 'p') && h < 12) h += 12;
            if ((ampm[0] == 'A' || ampm[0] == 'a') && h == 12) h = 0;
        }
    } else {
        return false;
    }
    // Fields outside these ranges make the text no date, so toDate falls back to reading it as a
    // number, which raises 13.
    if (mo < 1 || mo > 12 || d < 1 || d > 31 || h > 23 || mi > 59 || s > 59) return false;
    out = Date::fromParts(y, mo, d, h, mi, s);
    return true;
}

}  // namespace

std::string Variant::toString() && {
    // Only a String's text is moved out; every other type is formatted by the const overload.
    if (auto* s = std::get_if<std::string>(&v_)) return std::move(*s);
    return std::as_const(*this).toString();
}

std::string Variant::toString() const& {
    switch (type()) {
        case VarType::Empty: return "";
        case VarType::Null: raise(err::InvalidUseOfNull);
        case VarType::Integer: return std::to_string(std::get<int16_t>(v_));
        case VarType::Long: return std::to_string(std::get<int32_t>(v_));
        case VarType::Double: return formatNumber(std::get<double>(v_));
        case VarType::String: return std::get<std::string>(v_);
        case VarType::Boolean: return std::get<Bool>(v_).value ? "True" : "False";
        case VarType::Date: {
            int y, mo, d, h, mi, s;
            std::get<Date>(v_).toParts(y, mo, d, h, mi, s);
            char buf[64];
            const double serial = std::get<Date>(v_).serial;
            // A whole serial prints only the date: 0 gives "12/30/1899". A serial with a fraction
            // and a size below 1 prints only the time: 0.5 gives "12:00:00 PM".
            if (serial == std::trunc(serial)) {
                std::snprintf(buf, sizeof buf, "%d/%d/%d", mo, d, y);
            } else {
                // Hours 0 and 12 both print as 12.
                const int h12 = h % 12 == 0 ? 12 : h % 12;
                if (std::fabs(serial) < 1) {
                    std::snprintf(buf, sizeof buf, "%d:%02d:%02d %s", h12, mi, s, h < 12 ? "AM" : "PM");
                } else {
                    std::snprintf(buf, sizeof buf, "%d/%d/%d %d:%02d:%02d %s", mo, d, y, h12, mi, s, h < 12 ? "AM" : "PM");
                }
            }
            return buf;
        }
        case VarType::Object:
        case VarType::Missing: raise(err::TypeMismatch);
    }
    raise(err::TypeMismatch);
}

std::string Variant::text() const& { return isNull() ? std::string() : toString(); }
std::string Variant::text() && { return isNull() ? std::string() : std::move(*this).toString(); }

double Variant::toDouble() const {
    switch (type()) {
        case VarType::Empty: return 0;
        case VarType::Null: raise(err::InvalidUseOfNull);
        case VarType::Integer: return std::get<int16_t>(v_);
        case VarType::Long: return std::get<int32_t>(v_);
        case VarType::Double: return std::get<double>(v_);
        case VarType::Date: return std::get<Date>(v_).serial;
        case VarType::Boolean: return std::get<Bool>(v_).value ? -1 : 0;
        case VarType::String: {
            const std::string& s = std::get<std::string>(v_);
            // Only these three spellings count as Boolean text. "tRue" goes on to the number
            // parser and raises 13.
            if (s == "True" || s == "true" || s == "TRUE") return -1;
            if (s == "False" || s == "false" || s == "FALSE") return 0;
            return parseNumericText(s);
        }
        case VarType::Object:
        case VarType::Missing: raise(err::TypeMismatch);
    }
    raise(err::TypeMismatch);
}

int32_t Variant::toLong() const {
    if (type() == VarType::Long) return std::get<int32_t>(v_);
    // Rounding comes before the range test, so 2.5 gives 2 and 3.5 gives 4. A NaN fails both
    // comparisons and raises 6.
    const double r = roundHalfEven(toDouble());
    if (!(r >= std::numeric_limits<int32_t>::min() && r <= std::numeric_limits<int32_t>::max())) raise(err::Overflow);
    return static_cast<int32_t>(r);
}

int16_t Variant::toInteger() const {
    if (type() == VarType::Integer) return std::get<int16_t>(v_);
    const double r = roundHalfEven(toDouble());
    // Works as toLong does, within the Integer range: 32767.4 gives 32767, while 32767.5 rounds to
    // 32768 and raises 6.
    if (!(r >= std::numeric_limits<int16_t>::min() && r <= std::numeric_limits<int16_t>::max())) raise(err::Overflow);
    return static_cast<int16_t>(r);
}

bool Variant::toBool() const {
    if (type() == VarType::Boolean) return std::get<Bool>(v_).value;
    return toDouble() != 0;
}

namespace {

Date inCalendar(Date d) {
    if (!d.inCalendar()) raise(err::Overflow);
    return d;
}

}  // namespace

Date Variant::toDate() const {
    switch (type()) {
        // A Date can be made from any number directly; it is checked as any conversion is.
        case VarType::Date: return inCalendar(std::get<Date>(v_));
        case VarType::Null: raise(err::InvalidUseOfNull);
        case VarType::String: {
            Date d;
            // Date text is tried first and then the text as a serial number, so "45000" is read as
            // serial 45000.
            if (parseDateText(std::get<std::string>(v_), d)) return inCalendar(d);
            return inCalendar(Date{parseNumericText(std::get<std::string>(v_))});
        }
        default: return inCalendar(Date{toDouble()});
    }
}

bool isEmptyValue(const Variant& v) noexcept {
    switch (v.type()) {
        case VarType::Empty:
        case VarType::Null: return true;
        // str() cannot raise here, because the type is String.
        case VarType::String: return v.str().empty();
        default: return false;
    }
}

bool isNumeric(const Variant& v) noexcept {
    switch (v.type()) {
        case VarType::Empty:
        case VarType::Integer:
        case VarType::Long:
        case VarType::Double:
        case VarType::Boolean: return true;
        case VarType::String: return isNumericText(v.str());
        default: return false;
    }
}

}  // namespace vb
