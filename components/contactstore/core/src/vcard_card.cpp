#include "contactstore/vcard_card.hpp"

#include <algorithm>
#include <charconv>
#include <optional>

#include "vb/ascii.hpp"
#include "vb/strings.hpp"
#include "vb/utf8.hpp"

namespace contactstore::vcard {
namespace {

constexpr std::string_view kNewCardVersion = "3.0";
constexpr std::string_view kProductId = "-//Tessaline//Contact Store//EN";

using vb::ascii::isBlank;
using vb::ascii::trimBlanks;

// True for the bytes a content line cannot carry: control characters other than tab and line
// feed (carriage return among them). A text without them is one plainText gives back unchanged.
constexpr std::array<bool, 256> kControl = [] {
    std::array<bool, 256> control{};
    for (int c = 0; c < 0x20; ++c) control[static_cast<std::size_t>(c)] = c != '\t' && c != '\n';
    control[0x7F] = true;
    return control;
}();

// Line feeds for every line end; the other bytes of kControl dropped.
std::string plainText(std::string_view v) {
    std::string out;
    out.reserve(v.size());
    for (std::size_t i = 0; i < v.size(); ++i) {
        const char c = v[i];
        if (c == '\r') {
            out += '\n';
            if (i + 1 < v.size() && v[i + 1] == '\n') ++i;
        } else if (!kControl[static_cast<unsigned char>(c)]) {
            out += c;
        }
    }
    return out;
}

bool hasControl(std::string_view v) {
    return std::any_of(v.begin(), v.end(), [](char c) { return kControl[static_cast<unsigned char>(c)]; });
}

// The entries of a category text between commas, blanks and line feeds trimmed, empty ones
// left out; each is a view into `text`.
template <class F>
void forEachCategoryEntry(std::string_view text, F&& use) {
    std::size_t start = 0;
    for (std::size_t i = 0; i <= text.size(); ++i) {
        if (i == text.size() || text[i] == ',') {
            std::string_view e = text.substr(start, i - start);
            while (!e.empty() && (isBlank(e.front()) || e.front() == '\n')) e.remove_prefix(1);
            while (!e.empty() && (isBlank(e.back()) || e.back() == '\n')) e.remove_suffix(1);
            if (!e.empty()) use(e);
            start = i + 1;
        }
    }
}

// The entries of a category text joined by `separator`.
std::string joinedCategories(std::string_view text, std::string_view separator) {
    std::string out;
    out.reserve(text.size());
    forEachCategoryEntry(text, [&](std::string_view e) {
        if (!out.empty()) out += separator;
        out += e;
    });
    return out;
}

// The standard form of `value` for property `info`: a view into `value` when the form is a
// part of it, as it is for nearly every value, else into `storage`, which then holds it.
std::string_view standardFormOf(const PropertyInfo& info, std::string_view value, std::string& storage) {
    std::string_view text = value;
    if (hasControl(value)) {
        storage = plainText(value);
        text = storage;
    }
    switch (info.kind) {
        case PropertyKind::Phone: return trimBlanks(text);
        case PropertyKind::Categories:
            storage = joinedCategories(text, ",");
            return storage;
        default: return text;
    }
}

// The value a standard form reads back as.
std::string fromStandardForm(Property p, std::string_view standard) {
    const PropertyInfo& info = propertyInfo(p);
    switch (info.kind) {
        case PropertyKind::Lines: {
            std::string out;
            out.reserve(standard.size() + 8);
            for (std::size_t i = 0; i < standard.size(); ++i) {
                if (standard[i] == '\n' && (i == 0 || standard[i - 1] != '\r')) out += '\r';
                out += standard[i];
            }
            return out;
        }
        case PropertyKind::Categories: return joinedCategories(standard, ", ");
        default: return std::string(standard);
    }
}

std::optional<std::string> decodePrivate(const ContentLine& line) {
    // A line without parameters (as the store writes text) has no ENCODING to look for.
    const std::vector<std::string> encodings =
        line.params.empty() ? std::vector<std::string>() : line.paramValues("ENCODING");
    const bool base64 = std::any_of(encodings.begin(), encodings.end(), [](const std::string& e) {
        return vb::ascii::equalsIgnoringCase(e, "B") || vb::ascii::equalsIgnoringCase(e, "BASE64");
    });
    std::optional<std::string> value = base64 ? decodeBase64(line.value) : unescapeText(line.value);
    if (value && !vb::utf8::isValid(*value)) return std::nullopt;
    return value;
}

ContentLine makeLine(std::string_view name, std::string_view params, std::string value) {
    ContentLine line{.name = std::string(name), .params = std::string(params), .value = std::move(value)};
    std::string& logical = line.physical;
    logical.reserve(line.name.size() + line.params.size() + 1 + line.value.size());
    logical.append(line.name).append(line.params).append(1, ':').append(line.value);
    if (logical.size() > kMaxLineOctets) logical = foldLine(logical);
    return line;
}

// Private values travel as escaped text unless they hold characters a content line cannot.
ContentLine privateLine(const PropertyInfo& info, std::string_view value) {
    if (hasControl(value)) return makeLine(info.privateName, ";ENCODING=b", encodeBase64(value));
    std::string escaped;
    escaped.reserve(value.size());  // most values need no escape; a short one stays in place
    appendEscapedText(escaped, value);
    return makeLine(info.privateName, "", std::move(escaped));
}

// Which standard line a content line is, if any; grouped lines are never claimed.
std::optional<VCardField> classify(const ContentLine& line) {
    if (!line.group.empty()) return std::nullopt;
    const std::string& n = line.name;
    if (n == "FN") return VCardField::FN;
    if (n == "N") return VCardField::N;
    if (n == "ORG") return VCardField::ORG;
    if (n == "EMAIL") return VCardField::EMAIL;
    if (n == "URL") return VCardField::URL;
    if (n == "CATEGORIES") return VCardField::CATEGORIES;
    if (n == "NOTE") return VCardField::NOTE;
    if (n != "TEL" && n != "ADR") return std::nullopt;
    const std::vector<std::string> types = line.types();
    const auto has = [&](std::string_view t) { return std::find(types.begin(), types.end(), t) != types.end(); };
    const bool other = has("OTHER") || has("X-OTHER");
    if (n == "TEL") {
        constexpr std::string_view kUnmappedTypes[] = {"PAGER", "CAR", "ISDN", "MODEM", "BBS",
                                                       "VIDEO", "MSG", "PCS", "TEXT", "TEXTPHONE"};
        if (std::any_of(std::begin(kUnmappedTypes), std::end(kUnmappedTypes), has)) return std::nullopt;
        if (has("FAX")) {
            if (has("HOME") || other) return std::nullopt;
            return VCardField::TelFax;
        }
        if (has("CELL")) return VCardField::TelMobile;
        if (has("WORK")) return VCardField::TelBusiness;
        if (has("HOME")) return VCardField::TelHome;
        if (other) return VCardField::TelOther;
        return std::nullopt;
    }
    if (n == "ADR") {
        if (has("WORK")) return VCardField::AdrBusiness;
        if (has("HOME")) return VCardField::AdrHome;
        if (other) return VCardField::AdrOther;
    }
    return std::nullopt;
}

// The unescaped parts of a standard line: one for Text, the ';' parts for Structured, the ',' entries for List.
std::vector<std::string> partsOf(const ContentLine& line, FieldShape shape) {
    if (shape == FieldShape::Text) return {unescapeText(line.value)};
    std::vector<std::string> parts = splitUnescaped(line.value, shape == FieldShape::List ? ',' : ';');
    for (std::string& p : parts) p = unescapeText(p);
    return parts;
}

// The standard text that the parts of a standard line hold for property `info`: a view into
// `parts`, or into `storage`, which then holds it.
std::string_view standardPartOf(const std::vector<std::string>& parts, const PropertyInfo& info,
                                std::string& storage) {
    if (fieldInfo(info.field).shape == FieldShape::List) {
        std::string formStorage;
        storage = standardFormOf(info, vb::Join(parts, ","), formStorage);
        return storage;
    }
    return info.part < parts.size() ? std::string_view(parts[info.part]) : std::string_view();
}

// The escaped parts joined by the field's separator: the value of a standard line.
std::string renderStandardValue(FieldShape shape, const std::vector<std::string_view>& parts) {
    std::size_t size = parts.size();
    for (const std::string_view p : parts) size += p.size();
    std::string out;
    out.reserve(size);
    const char separator = shape == FieldShape::List ? ',' : ';';
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i) out += separator;
        appendEscapedText(out, parts[i]);
    }
    return out;
}

// The standard form of every value of a card being written, worked out once for all the lines that need it. The forms
// are views into the values or into `storage`, so the object stays where it was filled.
struct StandardForms {
    std::array<std::string_view, kPropertyCount> form{};  // "" for a property without a standard line
    std::array<std::string, kPropertyCount> storage;       // forms that are not a part of their value

    explicit StandardForms(const PropertyValues& values) {
        for (const PropertyInfo& info : allProperties()) {
            const std::size_t i = indexOf(info.id);
            if (info.field != VCardField::None) form[i] = standardFormOf(info, values[i], storage[i]);
        }
    }
    StandardForms(const StandardForms&) = delete;
    StandardForms& operator=(const StandardForms&) = delete;

    std::string_view operator[](std::size_t i) const { return form[i]; }
};

// Which property the store keeps in each part of each standard line (-1 for none), and the
// property of each list line, from the property table.
struct FieldOwners {
    static constexpr std::size_t kMaxParts = 8;
    std::array<std::array<int, kMaxParts>, kVCardFieldCount> part;
    std::array<int, kVCardFieldCount> list;
};

const FieldOwners& fieldOwners() {
    static const FieldOwners owners = [] {
        FieldOwners o;
        for (auto& row : o.part) row.fill(-1);
        o.list.fill(-1);
        for (const PropertyInfo& info : allProperties()) {
            if (info.field == VCardField::None) continue;
            const std::size_t f = static_cast<std::size_t>(info.field);
            if (fieldInfo(info.field).shape == FieldShape::List) o.list[f] = static_cast<int>(indexOf(info.id));
            else o.part[f][info.part] = static_cast<int>(indexOf(info.id));
        }
        return o;
    }();
    return owners;
}

// What the standard line of field `f` should hold for the values (`standard`: their standard forms), starting from the
// parts of the line as it stands (`existing`, unescaped; null for a new line) so that parts the store does not own
// (name prefix, P.O. box ...) stay. `parts` receives the parts, as views into `existing` and `standard`; the result
// says whether the line is to be written at all.
bool planField(VCardField f, const std::vector<std::string>* existing, const StandardForms& standard,
               std::vector<std::string_view>& parts) {
    const VCardFieldInfo& fi = fieldInfo(f);
    const FieldOwners& owners = fieldOwners();
    const std::size_t fIndex = static_cast<std::size_t>(f);
    parts.clear();
    if (fi.shape == FieldShape::List) {
        if (owners.list[fIndex] >= 0) {
            forEachCategoryEntry(standard[static_cast<std::size_t>(owners.list[fIndex])],
                                 [&](std::string_view e) { parts.push_back(e); });
        }
        return !parts.empty();
    }
    const std::size_t held = existing ? existing->size() : 0;
    const std::size_t count = std::max(fi.parts, held);
    for (std::size_t i = 0; i < count; ++i) parts.push_back(i < held ? std::string_view((*existing)[i]) : std::string_view());
    for (std::size_t i = 0; i < fi.parts && i < FieldOwners::kMaxParts; ++i) {
        if (owners.part[fIndex][i] >= 0) parts[i] = standard[static_cast<std::size_t>(owners.part[fIndex][i])];
    }
    bool present = fi.required;
    for (const std::string_view p : parts) present = present || !p.empty();
    return present;
}

// True when a line with these parts (unescaped) already holds the standard form of every
// value the store owns in field `f`.
bool lineMatches(const std::vector<std::string>& parts, VCardField f, const StandardForms& standard) {
    for (const PropertyInfo& info : allProperties()) {
        if (info.field != f) continue;
        std::string textStorage;
        std::string formStorage;
        const std::string_view text = standardPartOf(parts, info, textStorage);
        if (standardFormOf(info, text, formStorage) != standard[indexOf(info.id)]) return false;
    }
    return true;
}

// Whether property `info` needs its X-TESSALINE line for `value`, whose standard form is
// `standard` (unused for a property without a standard line).
bool needsPrivate(const PropertyInfo& info, const std::string& value, std::string_view standard) {
    if (info.field == VCardField::None) return info.kind == PropertyKind::Number ? value != "0" : !value.empty();
    // A standard form reads back as itself unless it is a list, or lines that hold a line feed.
    const bool readsAsItself =
        info.kind != PropertyKind::Categories && (info.kind != PropertyKind::Lines || standard.find('\n') == standard.npos);
    if (readsAsItself) return standard != value;
    return fromStandardForm(info.id, standard) != value;
}

bool hasUnclaimedOfField(const CardDocument& doc, VCardField f) {
    return std::any_of(doc.lines.begin(), doc.lines.end(),
                       [&](const CardLine& cl) { return cl.role == LineRole::Unknown && classify(cl.line) == f; });
}

// A line as read: its physical lines joined by CR LF, and, when it was folded, the logical
// line they unfold to (an unfolded line is its own logical line, held once).
struct LogicalLine {
    std::string physical;
    std::string unfolded;
    bool folded = false;
    std::string_view text() const { return folded ? std::string_view(unfolded) : std::string_view(physical); }
};

std::vector<LogicalLine> unfold(std::string_view text, std::string& reason) {
    std::vector<LogicalLine> lines;
    std::size_t pos = 0;
    std::size_t number = 0;
    while (pos < text.size()) {
        std::size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        std::string_view physical = text.substr(pos, end - pos);
        pos = end + 1;
        ++number;
        if (!physical.empty() && physical.back() == '\r') physical.remove_suffix(1);
        if (!physical.empty() && isBlank(physical.front())) {
            // A continuation made only of blanks is the tail of a padded value (folding cut
            // it there), not an empty line: dropping it would shorten the value.
            if (lines.empty() && trimBlanks(physical).empty()) continue;
            if (lines.empty()) {
                reason = "line " + std::to_string(number) + " continues no line";
                return {};
            }
            LogicalLine& last = lines.back();
            if (!last.folded) last.unfolded = last.physical;
            last.folded = true;
            last.unfolded.append(physical.substr(1));
            last.physical.append("\r\n").append(physical);
            continue;
        }
        if (physical.empty()) continue;
        lines.push_back({std::string(physical), std::string(), false});
    }
    return lines;
}

bool isMarker(std::string_view logical, std::string_view marker) {
    return vb::ascii::equalsIgnoringCase(trimBlanks(logical), marker);
}

std::string_view defaultValue(const PropertyInfo& info) { return info.kind == PropertyKind::Number ? "0" : ""; }

// The logical lines of a text that holds exactly one vCard of UTF-8, BEGIN:VCARD first and
// END:VCARD last, or why it does not.
std::variant<std::vector<LogicalLine>, InvalidCard> oneCardLines(std::string_view text) {
    if (!vb::utf8::isValid(text)) return InvalidCard{"not UTF-8 text"};
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    std::string reason;
    std::vector<LogicalLine> logical = unfold(text, reason);
    if (!reason.empty()) return InvalidCard{reason};
    if (logical.empty()) return InvalidCard{"empty file", true};
    if (!isMarker(logical.front().text(), "BEGIN:VCARD")) return InvalidCard{"does not begin with BEGIN:VCARD"};
    std::size_t endAt = 0;
    for (std::size_t i = 1; i < logical.size() && endAt == 0; ++i) {
        if (isMarker(logical[i].text(), "BEGIN:VCARD")) return InvalidCard{"holds a vCard inside a vCard"};
        if (isMarker(logical[i].text(), "END:VCARD")) endAt = i;
    }
    if (endAt == 0) return InvalidCard{"has no END:VCARD", true};
    if (endAt + 1 != logical.size()) return InvalidCard{"holds more than one vCard or text after END:VCARD"};
    return logical;
}

// Parses the lines between the markers (`logical` as oneCardLines gives them) into `doc`, each
// taking its physical text along; nothing, or the first line that is not a content line.
std::optional<InvalidCard> parseBody(std::vector<LogicalLine>& logical, CardDocument& doc) {
    const std::size_t endAt = logical.size() - 1;
    doc.lines.reserve(endAt - 1);
    for (std::size_t i = 1; i < endAt; ++i) {
        // Parsed from the logical text, which may be the physical text itself: that is moved
        // into the line only afterwards.
        std::optional<ContentLine> parsed = parseContentLine(logical[i].text(), std::string());
        if (!parsed) {
            return InvalidCard{"line \"" + std::string(logical[i].text().substr(0, 40)) +
                               "\" is not a vCard content line"};
        }
        parsed->physical = std::move(logical[i].physical);
        doc.lines.push_back({std::move(*parsed)});
    }
    return std::nullopt;
}

// What the lines of a card hold, gathered as each line takes its role: the first line of a
// kind holds its value, a later one of the same kind none.
struct LineValues {
    std::optional<std::string> version;
    std::array<bool, kVCardFieldCount> hasStandard{};
    std::array<std::vector<std::string>, kVCardFieldCount> standardParts;  // unescaped
    std::array<std::optional<std::string>, kPropertyCount> privateValue;   // decoded
};

// Gives an X-TESSALINE line its role when it reads as a value of its property: Private for the
// first such line of the property, Stale for any later one. Other lines stay Unknown.
void claimPrivateLine(CardLine& cl, LineValues& held) {
    const ContentLine& line = cl.line;
    for (const PropertyInfo& info : allProperties()) {
        if (info.privateName != line.name) continue;
        std::optional<std::string> v = decodePrivate(line);
        if (v && info.kind == PropertyKind::Number) v = canonicalNumber(*v);
        if (!v) return;
        std::optional<std::string>& value = held.privateValue[indexOf(info.id)];
        cl.role = value ? LineRole::Stale : LineRole::Private;
        cl.property = info.id;
        if (!value) value = std::move(v);
        return;
    }
}

// Gives one line of a card its role, and gathers the value it holds into `held` (vcard_card.hpp).
void claimLine(CardLine& cl, CardDocument& doc, LineValues& held) {
    const ContentLine& line = cl.line;
    if (!line.group.empty()) return;
    if (line.name == "VERSION" && !held.version) {
        cl.role = LineRole::Version;
        held.version = std::string(trimBlanks(line.value));
    } else if (line.name == "UID" && doc.uid.empty()) {
        cl.role = LineRole::Uid;
        doc.uid = unescapeText(trimBlanks(line.value));
    } else if (std::optional<VCardField> f = classify(line); f && !held.hasStandard[static_cast<std::size_t>(*f)]) {
        const std::size_t field = static_cast<std::size_t>(*f);
        cl.role = LineRole::Standard;
        cl.field = *f;
        held.hasStandard[field] = true;
        held.standardParts[field] = partsOf(line, fieldInfo(*f).shape);
    } else if (line.name.starts_with("X-TESSALINE-")) {
        claimPrivateLine(cl, held);
    }
}

std::optional<InvalidCard> unsupportedVersion(const std::optional<std::string>& version) {
    if (!version) return InvalidCard{"has no VERSION"};
    if (*version != "3.0" && *version != "4.0") return InvalidCard{"vCard version " + *version + " is not supported"};
    return std::nullopt;
}

// The value of property `info` on a card read, by the rule of vcard_card.hpp ("Reading").
std::string valueRead(const PropertyInfo& info, const LineValues& held) {
    const std::optional<std::string>& exact = held.privateValue[indexOf(info.id)];
    if (info.field == VCardField::None) return exact ? *exact : std::string(defaultValue(info));
    std::string textStorage;
    std::string formStorage;
    const std::string_view text =
        standardPartOf(held.standardParts[static_cast<std::size_t>(info.field)], info, textStorage);
    const std::string_view standard = standardFormOf(info, text, formStorage);
    if (exact) {
        std::string exactStorage;
        if (standardFormOf(info, *exact, exactStorage) == standard) return *exact;
    }
    return fromStandardForm(info.id, standard);
}

// Writes the lines of a card in order into `doc`, remembering which standard lines and
// exact copies it has written, so that each is written once.
class CardWriter {
public:
    CardWriter(const PropertyValues& values, std::string_view uid, CardDocument& doc)
        : values_(values), standard_(values), uid_(uid), doc_(doc) {
        parts_.reserve(16);
        doc_.uid = std::string(uid);
    }

    // VERSION, PRODID and UID, the lines a card never written begins with.
    void writeNewCardHead() {
        emit(makeLine("VERSION", "", std::string(kNewCardVersion)), LineRole::Version);
        emit(makeLine("PRODID", "", std::string(kProductId)), LineRole::Unknown);
        emit(makeLine("UID", "", escapeText(uid_)), LineRole::Uid);
        hasUid_ = true;
    }

    // The lines of the card as last read or written, in their places: kept while they still say what
    // the values say, rewritten when not, left out when they have nothing left to say.
    void rewritePreviousLines(const CardDocument& previous) {
        for (const CardLine& cl : previous.lines) {
            switch (cl.role) {
                case LineRole::Unknown:
                case LineRole::Version: emit(cl.line, cl.role); break;
                case LineRole::Uid: rewriteUidLine(cl, previous); break;
                case LineRole::Standard: rewriteStandardLine(cl, previous); break;
                case LineRole::Stale: break;
                case LineRole::Private: rewritePrivateLine(cl); break;
            }
        }
    }

    // A card that had no UID line gains one after its other lines, so it reads back with the UID.
    void addMissingUid() {
        if (!hasUid_ && !uid_.empty()) emit(makeLine("UID", "", escapeText(uid_)), LineRole::Uid);
    }

    // The standard lines the card did not have and the values now fill.
    void addNewStandardLines() {
        for (std::size_t f = 0; f < kVCardFieldCount; ++f) {
            if (fieldWritten_[f]) continue;
            const VCardField field = static_cast<VCardField>(f);
            if (!planField(field, nullptr, standard_, parts_)) continue;
            const VCardFieldInfo& fi = fieldInfo(field);
            emit(makeLine(fi.vcardName, fi.writeParams, renderStandardValue(fi.shape, parts_)), LineRole::Standard,
                 field);
        }
    }

    // The exact copies the card did not have and the values now need.
    void addNewPrivateLines() {
        for (const PropertyInfo& info : allProperties()) {
            const std::string& value = values_[indexOf(info.id)];
            if (privateWritten_[indexOf(info.id)] || !needsPrivate(info, value, standard_[indexOf(info.id)])) continue;
            emit(privateLine(info, value), LineRole::Private, VCardField::None, info.id);
        }
    }

private:
    void emit(ContentLine line, LineRole role, VCardField field = VCardField::None,
              Property property = Property::FullName) {
        doc_.lines.push_back(CardLine{std::move(line), role, field, property});
    }

    void rewriteUidLine(const CardLine& cl, const CardDocument& previous) {
        // An empty UID line names no card: the first takes the UID given, in its place.
        if (!hasUid_ && previous.uid.empty() && !uid_.empty()) {
            emit(makeLine(cl.line.name, cl.line.params, escapeText(uid_)), cl.role);
        } else {
            emit(cl.line, cl.role);
        }
        hasUid_ = true;
    }

    void rewriteStandardLine(const CardLine& cl, const CardDocument& previous) {
        const FieldShape shape = fieldInfo(cl.field).shape;
        const std::vector<std::string> existing = partsOf(cl.line, shape);
        const bool present = planField(cl.field, &existing, standard_, parts_);
        fieldWritten_[static_cast<std::size_t>(cl.field)] = true;
        // An emptied line goes, unless another line of its kind would then be read in its
        // place (a second EMAIL): it stays, empty, so the value reads back empty.
        if (!present && !hasUnclaimedOfField(previous, cl.field)) return;
        if (lineMatches(existing, cl.field, standard_)) {
            emit(cl.line, cl.role, cl.field);
        } else {
            emit(makeLine(cl.line.name, cl.line.params, renderStandardValue(shape, parts_)), cl.role, cl.field);
        }
    }

    void rewritePrivateLine(const CardLine& cl) {
        const PropertyInfo& info = propertyInfo(cl.property);
        const std::string& value = values_[indexOf(cl.property)];
        privateWritten_[indexOf(cl.property)] = true;
        if (!needsPrivate(info, value, standard_[indexOf(cl.property)])) return;
        if (decodePrivate(cl.line) == value) {
            emit(cl.line, cl.role, VCardField::None, cl.property);
        } else {
            emit(privateLine(info, value), cl.role, VCardField::None, cl.property);
        }
    }

    const PropertyValues& values_;
    const StandardForms standard_;
    std::string_view uid_;
    CardDocument& doc_;
    std::vector<std::string_view> parts_;  // of the standard line in hand
    bool hasUid_ = false;
    std::array<bool, kVCardFieldCount> fieldWritten_{};
    std::array<bool, kPropertyCount> privateWritten_{};
};

// The file text of a card: its lines between the markers, CR LF after each.
std::string cardText(const CardDocument& doc) {
    std::size_t size = 32;
    for (const CardLine& cl : doc.lines) size += cl.line.physical.size() + 2;
    std::string text;
    text.reserve(size);
    text += "BEGIN:VCARD\r\n";
    for (const CardLine& cl : doc.lines) text.append(cl.line.physical).append("\r\n");
    text += "END:VCARD\r\n";
    return text;
}

}  // namespace

std::optional<std::string> canonicalNumber(std::string_view text) {
    text = trimBlanks(text);
    int32_t n = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return std::to_string(n);
}

PropertyValues defaultValues() {
    PropertyValues values;
    for (const PropertyInfo& info : allProperties()) {
        // Only numbers differ from the empty string each value starts as.
        if (const std::string_view value = defaultValue(info); !value.empty()) values[indexOf(info.id)] = value;
    }
    return values;
}

std::variant<ReadCard, InvalidCard> readCard(std::string_view text) {
    std::variant<std::vector<LogicalLine>, InvalidCard> lines = oneCardLines(text);
    if (InvalidCard* invalid = std::get_if<InvalidCard>(&lines)) return std::move(*invalid);
    ReadCard card;
    if (std::optional<InvalidCard> invalid = parseBody(std::get<std::vector<LogicalLine>>(lines), card.document)) {
        return std::move(*invalid);
    }
    LineValues held;
    for (CardLine& cl : card.document.lines) claimLine(cl, card.document, held);
    if (std::optional<InvalidCard> invalid = unsupportedVersion(held.version)) return std::move(*invalid);
    for (const PropertyInfo& info : allProperties()) card.values[indexOf(info.id)] = valueRead(info, held);
    return card;
}

WrittenCard writeCard(const CardDocument& previous, const PropertyValues& values, std::string_view uid) {
    WrittenCard out;
    // Room for every line the writer may add (the head, a new standard line per field, an
    // exact copy per property), so that no line is moved while the card is written.
    out.document.lines.reserve(previous.lines.size() + 3 + kVCardFieldCount + kPropertyCount);
    CardWriter writer(values, uid, out.document);
    if (previous.lines.empty()) writer.writeNewCardHead();
    writer.rewritePreviousLines(previous);
    writer.addMissingUid();
    writer.addNewStandardLines();
    writer.addNewPrivateLines();
    out.text = cardText(out.document);
    return out;
}

}  // namespace contactstore::vcard
